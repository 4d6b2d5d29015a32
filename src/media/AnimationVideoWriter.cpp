#include "media/AnimationVideoWriter.h"

#include "media/AnimationFrameOrder.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/media/VideoWriter.h"

#include <QPainter>

#include <memory>

namespace media {

QList<QImage> AnimationVideoWriter::crossFades(const QList<QImage>& frames, int crossFadeLength)
{
    QList<QImage> blends;
    const int n = int(frames.size());
    const int c = qBound(0, crossFadeLength, n);
    for (int i = 0; i < c; ++i) {
        QImage blend = frames[i].convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (blend.isNull())
            continue;
        QPainter painter(&blend);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(double(float(c - i) / float(c)));
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(blend.size())), frames[n - c + i]);
        painter.end();
        blends.append(std::move(blend));
    }
    return blends;
}

QRectF AnimationVideoWriter::fittedRect(QSizeF image, QSizeF output)
{
    if (image.width() <= 0 || image.height() <= 0)
        return QRectF();
    // A frame one pixel over an even size fills the even size: fitted, it
    // would leave a pixel-wide bar at both sides.
    const double overWidth = image.width() - output.width();
    const double overHeight = image.height() - output.height();
    if (overWidth >= 0 && overWidth < 2 && overHeight >= 0 && overHeight < 2)
        return QRectF(QPointF(0, 0), output);
    const double s = qMin(output.width() / image.width(), output.height() / image.height());
    const QSizeF drawn = image * s;
    const double x = drawn.width() < output.width() ? (output.width() - drawn.width()) / 2 : 0;
    const double y = drawn.height() < output.height() ? (output.height() - drawn.height()) / 2 : 0;
    return QRectF(QPointF(x, y), drawn);
}

namespace {

struct WriteJob {
    QList<QImage> frames;
    QList<QImage> blends;
    AnimationSettings settings;
    QString path;
};

// Puts `image` into the writer's frame buffer (or hands it over directly when
// it already has the output size and layout) and encodes it at `pts`.
bool writeFrame(platform::media::VideoWriter& writer, const QImage& image, qint64 pts)
{
    QImage& canvas = writer.canvas();
    if (image.size() == canvas.size() &&
        (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32))
        return writer.append(image, pts);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(AnimationVideoWriter::fittedRect(QSizeF(image.size()), QSizeF(canvas.size())), image);
    painter.end();
    return writer.appendCanvas(pts);
}

void runWrite(WriteJob& job, const AnimationVideoWriter::Completion& completion)
{
    using Outcome = AnimationVideoWriter::Outcome;
    const QSize size = AnimationVideoWriter::outputSize(job.frames.first().size());
    platform::media::VideoWriter writer;
    if (size.isEmpty() || !writer.open(job.path, size.width(), size.height(), job.settings.frameRate)) {
        const QString error = size.isEmpty() ? QStringLiteral("frames too small for a video") : writer.errorString();
        platform::debugLog(QStringLiteral("AVAssetWriter error ") + error);
        completion(Outcome::failed, QString(), error);
        return;
    }
    const int n = int(job.frames.size());
    AnimationFrameOrder order(n, job.settings.repetitions, job.settings.boomerang, job.settings.crossFadeLength);
    int released = 0;
    int written = 0;
    while (!order.atEnd()) {
        const AnimationFrameOrder::Pick pick = order.next();
        const QImage& image = pick.source == AnimationFrameOrder::Source::frame ? job.frames[pick.index]
                                                                                : job.blends[pick.index];
        const bool ok = writeFrame(writer, image, AnimationFrameOrder::presentationTime(written));
        // Frames the machine has removed are never read again.
        for (; released < order.removed(); ++released)
            job.frames[released] = QImage();
        if (!ok) {
            platform::debugLog(QStringLiteral("Cannot write: ") + writer.errorString());
            break;
        }
        ++written;
    }
    job.frames.clear();
    job.blends.clear();
    if (written == 0 || !writer.finish()) {
        const QString error = writer.errorString();
        writer.cancel();
        completion(Outcome::failed, QString(), error);
        return;
    }
    completion(Outcome::written, job.path, QString());
}

std::shared_ptr<WriteJob> prepare(QList<QImage>&& frames, const AnimationSettings& settings, const QString& path)
{
    auto job = std::make_shared<WriteJob>();
    job->settings = settings;
    job->path = path;
    if (AnimationFrameOrder::usesCrossFades(settings.repetitions, settings.boomerang))
        job->blends = AnimationVideoWriter::crossFades(frames, settings.crossFadeLength);
    job->frames = std::move(frames);
    return job;
}

} // namespace

void AnimationVideoWriter::buildVideoFromImageArray(QList<QImage>&& frames, const AnimationSettings& settings,
                                                    const QString& outputPath, Completion completion)
{
    if (frames.isEmpty()) {
        completion(Outcome::noFrames, QString(), QString());
        return;
    }
    std::shared_ptr<WriteJob> job = prepare(std::move(frames), settings, outputPath);
    auto queue = std::make_shared<platform::SerialQueue>(QStringLiteral("mediaInputQueue"));
    queue->async([queue, job, completion = std::move(completion)]() mutable {
        runWrite(*job, completion);
        job.reset();
    });
}

} // namespace media
