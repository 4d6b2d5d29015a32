// The video queue screen in its host, at the size of the generative
// screens' sheets, with an item of every status: two
// pending imports (the older one just started, so "processing" and the
// Start button saying "Processing..."), two completed and one failed, each
// with a thumbnail of a landscape.
#include "Fixtures.h"
#include "ScreenRegistry.h"

#include "ai/screens/VideoQueueViewHost.h"
#include "ai/screens/VideoQueueViewLogic.h"
#include "ai/video/QueuePersistence.h"
#include "ai/video/VideoQueue.h"

#include <QTimeZone>

#include <memory>

namespace screenshots {

namespace {

std::unique_ptr<QWidget> queueWithEveryStatus()
{
    QueuePersistence::resetShared();
    VideoQueue::resetShared();
    const ProcessingStatus statuses[] = {ProcessingStatus::completed, ProcessingStatus::failed,
                                         ProcessingStatus::completed, ProcessingStatus::pending,
                                         ProcessingStatus::pending};
    const QDateTime first = QDateTime(QDate(2026, 12, 16), QTime(18, 0), QTimeZone::utc());
    QList<VideoQueueItem> items;
    int seed = 3;
    for (ProcessingStatus status : statuses) {
        std::optional<VideoQueueItem> item = video_queue_view::makeQueueItem(scenePicture(1200, 800, seed++));
        if (!item)
            return nullptr;
        item->status = status;
        item->importDate = first.addSecs(90 * items.size());
        if (status != ProcessingStatus::pending)
            item->processedDate = item->importDate.addSecs(40);
        items.append(*item);
    }
    VideoQueue& queue = VideoQueue::shared();
    queue.setQueue(items);
    // The worker takes the oldest pending item; its job starts 2 s later.
    queue.setIsProcessing(true);
    queue.processNextItem();
    auto host = std::make_unique<VideoQueueViewHost>();
    host->loadViewIfNeeded();
    return host;
}

} // namespace

void registerVideoQueueScreens(ScreenRegistry& registry)
{
    registry.registerScreen(
        QStringLiteral("video-queue"), [](ScreenContext&) { return queueWithEveryStatus(); },
        QSize(1500, 1200), 1.0);
}

} // namespace screenshots
