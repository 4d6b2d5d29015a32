/*
 * Turns what one VideoReader finds on opening a file into a plain value. The reader lives only
 * inside load, so an asset holds no open file; the limits are kept with it for later readers.
 */
#include "platform/media/VideoAsset.h"

namespace platform::media {

std::optional<VideoAsset> VideoAsset::load(const QString& path, QString* error, VideoReader::Limits limits)
{
    VideoReader reader(limits);
    if (!reader.open(path)) {
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    VideoAsset asset;
    asset.path_ = path;
    asset.duration_ = reader.duration();
    asset.naturalSize_ = reader.frameSize();
    asset.frameRate_ = reader.nominalFrameRate();
    asset.rotation_ = reader.rotation();
    asset.limits_ = limits;
    return asset;
}

QTransform VideoAsset::preferredTransform() const
{
    const qreal w = naturalSize_.width();
    const qreal h = naturalSize_.height();
    // Rows are (m11 m12) (m21 m22) (dx dy): a point p maps to p * M.
    switch (rotation_) {
    // With h = 1080, coded point (0, 1080) maps to (-1080 + 1080, 0), the origin: the bottom left
    // corner becomes the top left.
    case 90:
        return QTransform(0, 1, -1, 0, h, 0);
    case 180:
        return QTransform(-1, 0, 0, -1, w, h);
    case 270:
        return QTransform(0, -1, 1, 0, 0, w);
    default:
        return QTransform();
    }
}

QSize VideoAsset::presentationSize() const
{
    return rotation_ == 90 || rotation_ == 270 ? naturalSize_.transposed() : naturalSize_;
}

} // namespace platform::media
