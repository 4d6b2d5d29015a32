/*
 * Both public calls pass through frameImage, which loads the asset, picks a time and asks a
 * generator for the turned picture. Whichever step fails leaves its reason in one shared error
 * text, logged once at the end.
 */
#include "platform/media/VideoFrameImages.h"

#include "platform/log/Log.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/VideoAsset.h"

namespace platform::media {

namespace {

enum class Which { first, last };

std::optional<QImage> frameImage(const QUrl& fileUrl, Which which)
{
    QString error;
    std::optional<QImage> image;
    if (!fileUrl.isLocalFile()) {
        error = QStringLiteral("%1 is not a local file").arg(fileUrl.toString());
    } else if (std::optional<VideoAsset> asset = VideoAsset::load(fileUrl.toLocalFile(), &error)) {
        const double seconds = which == Which::first ? 0.01 : asset->duration().seconds() - 0.001;
        AssetImageGenerator generator(*asset);
        generator.appliesPreferredTrackTransform = true;
        // Rounding to sixtieths moves both times: 0.01 s is 0.6 ticks and becomes tick 1, and
        // 9.999 s of a 10 s video becomes tick 600.
        image = generator.copyImage(MediaTime::fromSeconds(seconds, 60), &error);
    }
    if (!image)
        debugLog(QStringLiteral("Error: ") + error);
    return image;
}

} // namespace

std::optional<QImage> videoFirstFrameImage(const QUrl& fileUrl)
{
    return frameImage(fileUrl, Which::first);
}

std::optional<QImage> videoLastFrameImage(const QUrl& fileUrl)
{
    return frameImage(fileUrl, Which::last);
}

} // namespace platform::media
