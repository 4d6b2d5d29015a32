#include "ai/screens/VideoQueueViewLogic.h"

#include "common/ImageHelpers.h"
#include "common/PngEncoding.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace video_queue_view {

Arrangement arrangement(int screenHeight, int heightWithoutList, int rowHeight)
{
    return screenHeight - heightWithoutList >= listRowsInView * rowHeight ? Arrangement::column
                                                                          : Arrangement::listBesideControls;
}

QImage preparedImage(const QImage& image, double limit)
{
    if (image.isNull())
        return {};
    return scaledDown(image, limit);
}

std::optional<VideoQueueItem> makeQueueItem(const QImage& image)
{
    const QImage thumbnail = preparedImage(image, thumbnailLimit);
    const QImage full = preparedImage(image, fullImageLimit);
    if (thumbnail.isNull() || full.isNull())
        return std::nullopt;
    return VideoQueueItem::make(pngBytes(full), pngBytes(thumbnail));
}

QList<int> displayOrder(const QList<VideoQueueItem>& queue)
{
    QList<int> order(queue.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&queue](int a, int b) { return queue[a].importDate > queue[b].importDate; });
    return order;
}

bool startEnabled(bool isProcessing, qsizetype queueLength) { return !isProcessing && queueLength > 0; }

QString startTitle(bool isProcessing)
{
    return isProcessing ? QStringLiteral("Processing...") : QStringLiteral("Start Processing");
}

QColor statusColor(ProcessingStatus status)
{
    switch (status) {
    case ProcessingStatus::pending:
        return QColor(142, 142, 147);
    case ProcessingStatus::processing:
        return QColor(255, 214, 10);
    case ProcessingStatus::completed:
        return QColor(48, 209, 88);
    case ProcessingStatus::failed:
        return QColor(255, 69, 58);
    }
    return QColor(142, 142, 147);
}

double glowLevel(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double period = 2 * glowSwingSeconds;
    const double t = std::fmod(seconds, period);
    const double progress = t <= glowSwingSeconds ? t / glowSwingSeconds : (period - t) / glowSwingSeconds;
    static const QEasingCurve easing(QEasingCurve::InOutQuad);
    return std::clamp(easing.valueForProgress(progress), 0.0, 1.0);
}

} // namespace video_queue_view
