#include "platform/media/VideoFrameImages.h"

#include "platform/log/Log.h"
#include "platform/media/VideoReader.h"

namespace platform::media {

std::optional<QImage> videoLastFrameImage(const QUrl& url)
{
    QString error;
    if (!url.isLocalFile()) {
        error = QStringLiteral("not a local file: ") + url.toString();
    } else {
        VideoReader reader;
        if (reader.open(url.toLocalFile())) {
            const MediaTime time = MediaTime::fromSeconds(reader.duration().seconds() - 0.001, 60);
            if (std::optional<QImage> frame = reader.frameAt(time, &error))
                return frame;
        } else {
            error = reader.errorString();
        }
    }
    platform::debugLog(QStringLiteral("Error: ") + error);
    return std::nullopt;
}

} // namespace platform::media
