/*
 * Works through a saved list of images one at a time, turning each into a video and recording how
 * that ended. processNextItem marks the first pending item as processing, waits, and hands a copy
 * to generate, which hops from a worker thread to the main thread and then through a chain of
 * callbacks. Each ending of that chain calls updateStatus, which calls processNextItem again, so
 * the loop drives itself until nothing is pending or processing is switched off. The status in the
 * list doubles as the lock that keeps two jobs from starting together. Callbacks hold the queue
 * through a QPointer and the item by id, since both can vanish while a job runs.
 */
#include "ai/video/VideoQueue.h"

#include "ai/video/QueuePersistence.h"
#include "media/VideoDownload.h"
#include "media/VideoSaving.h"
#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"
#include "platform/net/CallableClient.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDecoding.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>

#include <memory>

namespace {

// The holder is a static local and not the queue itself, so resetShared can destroy the queue and
// the next shared() call builds a new one that loads the file again.
std::unique_ptr<VideoQueue>& instance()
{
    static std::unique_ptr<VideoQueue> queue;
    return queue;
}

QString idText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

constexpr qsizetype kReasonLimit = 160;

} // namespace

// These texts are filled in during static initialization, in no fixed order against the statics of
// other source files. A queue made by such a static could read them before they hold their text.
const QString VideoQueue::unpreparedImage = QStringLiteral("The picture could not be prepared for the video service.");
const QString VideoQueue::noVideoInReply = QStringLiteral("The video service sent no video.");
const QString VideoQueue::downloadFailed = QStringLiteral("The finished video could not be downloaded.");
const QString VideoQueue::savingFailed = QStringLiteral("The video could not be saved.");
const QString VideoQueue::libraryRefused = QStringLiteral("The video could not be added to the photo library.");
const QString VideoQueue::interrupted = QStringLiteral("The program closed while this video was being made.");

QString VideoQueue::serviceFailure(const QString& message)
{
    // Line breaks and runs of spaces become single spaces, so the reason fits on one line. A
    // 200-character message is then cut to 159 characters plus the ellipsis, which makes exactly
    // 160.
    QString reason = message.simplified();
    if (reason.size() > kReasonLimit)
        reason = reason.left(kReasonLimit - 1) + QChar(0x2026);
    // The closing full stop is added below, so the message's own are dropped first: "Quota
    // exceeded.." ends as "The video service failed: Quota exceeded." A message of nothing but
    // dots becomes empty and gets the general sentence.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("The video service failed.")
                            : QStringLiteral("The video service failed: ") + reason + QLatin1Char('.');
}

VideoQueue& VideoQueue::shared()
{
    if (!instance())
        instance() = std::make_unique<VideoQueue>();
    return *instance();
}

// References obtained from shared() dangle after this. Jobs still under way see their QPointer
// turn null and record nothing.
void VideoQueue::resetShared() { instance().reset(); }

VideoQueue::VideoQueue(QObject* parent) : QObject(parent)
{
    // Loading does not start any work: isProcessing_ begins as false, so loaded pending items wait
    // until processing is switched on.
    queue_ = QueuePersistence::shared().load();
    // A job of an earlier run cannot report any more.
    bool changed = false;
    for (VideoQueueItem& item : queue_) {
        if (item.status == ProcessingStatus::processing) {
            item.status = ProcessingStatus::failed;
            item.processedDate = QDateTime::currentDateTimeUtc();
            item.failureReason = interrupted;
            changed = true;
        }
    }
    if (changed)
        save();
}

VideoQueue::~VideoQueue() = default;

void VideoQueue::save() { QueuePersistence::shared().save(queue_); }

void VideoQueue::setQueue(QList<VideoQueueItem> items)
{
    // A job already running is not stopped by a new list. When it ends, updateStatus looks for its
    // id, changes nothing if the item is gone, and moves on to the next one.
    queue_ = std::move(items);
    save();
    emit queueChanged();
}

void VideoQueue::setIsProcessing(bool processing)
{
    // Setting the same value again emits nothing. Switching on does not start an item by itself,
    // processNextItem has to follow; switching off only keeps further items from starting, and a
    // job under way still runs to its final status.
    if (isProcessing_ == processing)
        return;
    isProcessing_ = processing;
    emit isProcessingChanged(processing);
}

void VideoQueue::processNextItem()
{
    if (!isProcessing_)
        return;
    // One item marked as processing blocks the start, so calling this method again during a job is
    // harmless.
    for (const VideoQueueItem& item : std::as_const(queue_))
        if (item.status == ProcessingStatus::processing)
            return;
    const auto next = std::find_if(queue_.begin(), queue_.end(),
                                   [](const VideoQueueItem& item) { return item.status == ProcessingStatus::pending; });
    if (next == queue_.end()) {
        setIsProcessing(false);
        return;
    }
    next->status = ProcessingStatus::processing;
    // The id is copied before save and the signal: a slot connected to queueChanged may replace
    // the list, after which the iterator `next` must not be used.
    const QUuid id = next->id;
    save();
    emit queueChanged();
    platform::debugLog(QStringLiteral("Queue: starting process for ") + idText(id));

    QPointer<VideoQueue> self(this);
    platform::Dispatch::mainAfter(startDelaySeconds, [self, id] {
        if (!self)
            return;
        // The list may have changed during the delay, so the item is looked up again by id and no
        // iterator or pointer is carried across the wait.
        const auto item = std::find_if(self->queue_.cbegin(), self->queue_.cend(),
                                       [&id](const VideoQueueItem& candidate) { return candidate.id == id; });
        if (item == self->queue_.cend() || item->status != ProcessingStatus::processing) {
            // Removed (or changed) while it waited: nothing runs for it.
            self->processNextItem();
            return;
        }
        // The worker gets its own copy of the item, because the main thread may change the list
        // while the image is being decoded.
        platform::Dispatch::global([self, copy = *item] { generate(self, copy); });
    });
}

QJsonObject VideoQueue::request(const QByteArray& jpeg)
{
    // The picture travels inside the JSON as a data URL. Base64 turns 3 bytes into 4 characters,
    // so a 300,000-byte JPEG adds about 400,000 characters to the request.
    return QJsonObject{
        {QStringLiteral("image"), QStringLiteral("data:image/jpg;base64,") + QString::fromLatin1(jpeg.toBase64())},
        {QStringLiteral("prompt"), QStringLiteral("Slow motion")},
        {QStringLiteral("duration"), 5},
        {QStringLiteral("quality"), QStringLiteral("720p")},
        {QStringLiteral("effect"), QStringLiteral("None")},
    };
}

// Thin entry to the static generate, which the delayed start calls directly. It blocks its caller
// for the decoding and encoding, then returns while the rest goes on in callbacks.
void VideoQueue::generateVideo(const VideoQueueItem& item)
{
    generate(QPointer<VideoQueue>(this), item);
}

void VideoQueue::generate(QPointer<VideoQueue> self, const VideoQueueItem& item)
{
    // `self` is only dereferenced back on the main thread: the job itself
    // does not depend on the queue, only its final status does.
    const QUuid id = item.id;
    const QImage image = platform::decodeImage(item.fullImageData);
    QByteArray jpeg;
    if (!image.isNull()) {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A failed encode may leave some bytes behind. Clearing them lets the one isEmpty test
        // below cover both an undecodable image and a failed encode.
        if (!image.save(&buffer, "JPEG", 100))
            jpeg.clear();
    }
    if (jpeg.isEmpty()) {
        // updateStatus changes the list and emits signals, so even this early failure is reported
        // from the main thread.
        platform::Dispatch::main([self, id] {
            platform::debugLog(QStringLiteral("Queue: the image does not encode as JPEG."));
            if (self)
                self->updateStatus(id, ProcessingStatus::failed, unpreparedImage);
        });
        return;
    }
    // The body is built while the lambda is being created, so the Base64 work is done on the
    // worker thread and the main thread only sends the result.
    platform::Dispatch::main([self, id, body = request(jpeg)] {
        platform::Services::current().callables().call(
            QString::fromLatin1(callableName), body, [self, id](const platform::CallableResult& result) {
                auto failed = [self, id](const QString& reason) {
                    platform::debugLog(QStringLiteral("Queue: Unable to start video process."));
                    if (self)
                        self->updateStatus(id, ProcessingStatus::failed, reason);
                };
                if (!result.ok()) {
                    platform::debugLog(QStringLiteral("Queue: error ") + result.error->localizedDescription());
                    failed(serviceFailure(result.error->localizedDescription()));
                    return;
                }
                // Missing keys and wrong types need no checks on the way: toObject gives an empty
                // object for anything else, and the lookup then ends in an undefined value that
                // the isString test refuses.
                const QJsonValue output = result.data.toObject().value(QStringLiteral("response")).toObject().value(
                    QStringLiteral("output"));
                // Strict mode makes a malformed address invalid, where the tolerant default would
                // try to correct it.
                const QUrl address(output.toString(), QUrl::StrictMode);
                if (!result.data.isObject() || !output.isString() || !platform::HttpClient::isAllowedUrl(address)) {
                    failed(noVideoInReply);
                    return;
                }
                platform::debugLog(QStringLiteral("Queue: video_url ") + output.toString());
                media::downloadVideo(address, [self, id](const media::VideoDownloadResult& download) {
                    if (!download.accepted()) {
                        platform::debugLog(QStringLiteral("Queue: download refused: ") + download.reason);
                        if (self)
                            self->updateStatus(id, ProcessingStatus::failed, downloadFailed);
                        return;
                    }
                    // A fresh UUID names each file, so a retried item does not overwrite the video
                    // of an earlier attempt.
                    const QString name = idText(QUuid::createUuid()) + QStringLiteral(".mp4");
                    const std::optional<QUrl> file = media::saveVideoToDocuments(download.data, name);
                    if (!file) {
                        platform::debugLog(QStringLiteral("Queue: failed to save video to documents directory."));
                        if (self)
                            self->updateStatus(id, ProcessingStatus::failed, savingFailed);
                        return;
                    }
                    platform::debugLog(QStringLiteral("Queue: save pixverse video file: ") + file->toString());
                    // The callback's optional carries an error text: a value means refusal,
                    // nullopt means success. The outcome is logged before the queue is checked, so
                    // it shows up even when the queue is gone.
                    media::saveVideoToPhotoLibrary(*file, [self, id](const std::optional<QString>& error) {
                        if (error)
                            platform::debugLog(*error);
                        else
                            platform::debugLog(QStringLiteral("Create pixverse VIDEO Completed!"));
                        if (!self)
                            return;
                        if (error)
                            self->updateStatus(id, ProcessingStatus::failed, libraryRefused);
                        else
                            self->updateStatus(id, ProcessingStatus::completed);
                    });
                });
            });
    });
}

void VideoQueue::updateStatus(const QUuid& itemId, ProcessingStatus status, const QString& failureReason)
{
    const auto item = std::find_if(queue_.begin(), queue_.end(),
                                   [&itemId](const VideoQueueItem& candidate) { return candidate.id == itemId; });
    if (item != queue_.end()) {
        item->status = status;
        item->processedDate = QDateTime::currentDateTimeUtc();
        // A reason is kept only with the failed status, so one passed along with another status is
        // dropped.
        item->failureReason = status == ProcessingStatus::failed ? failureReason : QString();
        save();
        emit queueChanged();
    }
    // This stands outside the `if` on purpose: it is the step that keeps the queue going, also
    // when the finished item was removed meanwhile.
    processNextItem();
}

void VideoQueue::retryItem(const QUuid& itemId)
{
    const auto item = std::find_if(queue_.begin(), queue_.end(),
                                   [&itemId](const VideoQueueItem& candidate) { return candidate.id == itemId; });
    if (item == queue_.end() || item->status != ProcessingStatus::failed)
        return;
    // The item keeps its place in the list, and the first pending one is taken next. With A
    // failed, B pending and C running, retrying A makes it start before B once C ends.
    item->status = ProcessingStatus::pending;
    item->processedDate.reset();
    item->failureReason.clear();
    save();
    emit queueChanged();
    // The switch must come before processNextItem, which returns at once while processing is off.
    // If another item is running, the retried one simply waits its turn.
    setIsProcessing(true);
    processNextItem();
}
