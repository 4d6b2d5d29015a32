#include "platform/media/AssetImageGenerator.h"

#include <algorithm>

namespace platform::media {

namespace {

bool within(const std::optional<MediaTime>& tolerance, double distance)
{
    // A small slack absorbs the rounding of times to their timescales.
    return !tolerance || (tolerance->isValid() && distance <= tolerance->seconds() + 1e-9);
}

} // namespace

AssetImageGenerator::AssetImageGenerator(VideoAsset asset) : asset_(std::move(asset)) {}

AssetImageGenerator::~AssetImageGenerator() = default;

std::optional<QImage> AssetImageGenerator::copyImage(MediaTime time, QString* error)
{
    auto fail = [&](const QString& text) -> std::optional<QImage> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!time.isValid())
        return fail(QStringLiteral("invalid time"));
    // The nearest picture of a time before 0 is the first frame, shown from 0;
    // that of a time at or past the end is the last frame, shown from one
    // frame before the end.
    if (time.value < 0 && !within(requestedTimeToleranceAfter, -time.seconds()))
        return fail(QStringLiteral("%1 s lies before the start of %2").arg(time.seconds()).arg(asset_.path()));
    const MediaTime duration = asset_.duration();
    if (duration.isValid() && duration.value > 0 && time.seconds() >= duration.seconds()) {
        const double frameLength = asset_.nominalFrameRate() > 0 ? 1.0 / asset_.nominalFrameRate() : 0.0;
        const double lastFrameStart = std::max(0.0, duration.seconds() - frameLength);
        if (!within(requestedTimeToleranceBefore, time.seconds() - lastFrameStart))
            return fail(QStringLiteral("%1 s lies past the end of %2").arg(time.seconds()).arg(asset_.path()));
    }

    if (!reader_) {
        reader_ = std::make_unique<VideoReader>(asset_.limits());
        if (!reader_->open(asset_.path())) {
            const QString text = reader_->errorString();
            reader_.reset();
            return fail(text);
        }
    }
    std::optional<QImage> frame = reader_->frameAt(time, error);
    if (!frame)
        return std::nullopt;
    if (appliesPreferredTrackTransform && asset_.rotation() != 0)
        frame = frame->transformed(QTransform().rotate(asset_.rotation()));
    return frame;
}

} // namespace platform::media
