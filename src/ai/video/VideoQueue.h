// The app-wide batch video queue: the list of queued images, the switch that
// has it worked through, and the worker that turns one pending image after
// another into a video with the pixverse image-to-video callable ("Slow
// motion", 5 s, 720p, no effect), saves it into Documents and the photo
// library, and records the item's final status.
//
// One job runs at a time. A started item is marked `processing` and saved;
// two seconds later its image is decoded, re-encoded as JPEG and Base64 on a
// global queue, and the callable and the download run from the main thread
// (the HTTP client lives there). The delayed start finds its item by `id`;
// when the item was removed meanwhile, nothing starts and the queue moves on.
// Every ending of a job records `completed` or `failed` with the date, so no
// item stays `processing` with nothing running: an image that does not
// encode, a reply without a usable address, a download that is refused or
// brings nothing, and a refused library save all record `failed`, each with
// its reason in words. Items loaded as `processing` belong to no job of this
// run and become `failed`. A failed item can be retried: it goes back to
// `pending` and the worker is switched on.
// Every change of the list is saved through QueuePersistence.
//
// All members run on the main thread, except where a comment says otherwise.
#pragma once

#include "ai/video/VideoQueueItem.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

class VideoQueue : public QObject {
    Q_OBJECT

public:
    // Made on first use over the services in force; loads the queue file.
    static VideoQueue& shared();
    static void resetShared();

    explicit VideoQueue(QObject* parent = nullptr);
    ~VideoQueue() override;

    const QList<VideoQueueItem>& queue() const { return queue_; }
    // Replaces the list (imports, removals, clearing) and saves it.
    void setQueue(QList<VideoQueueItem> items);

    bool isProcessing() const { return isProcessing_; }
    // "Start Processing" sets it and calls processNextItem; "Cancel Process" clears it.
    void setIsProcessing(bool processing);

    // Starts the next pending item when processing is on and no item is
    // processing; switches processing off when nothing is pending.
    void processNextItem();
    // Runs one item's job from its request to its final status. Any thread;
    // the caller is the delayed start, on a global queue.
    void generateVideo(const VideoQueueItem& item);
    // Records an item's final status and date, saves and moves on. An item
    // that is no longer in the queue changes nothing, but the queue still
    // moves on, since its job has ended.
    void updateStatus(const QUuid& itemId, ProcessingStatus status, const QString& failureReason = {});
    // Puts a failed item back to pending (its reason and date dropped) and
    // switches the worker on. Anything else is left as it is.
    void retryItem(const QUuid& itemId);

    // The reasons a failed item gives.
    static const QString unpreparedImage;
    static const QString noVideoInReply;
    static const QString downloadFailed;
    static const QString savingFailed;
    static const QString libraryRefused;
    static const QString interrupted;
    // The video service answered with an error: its message, cut to a line.
    static QString serviceFailure(const QString& message);

    // The request sent for an item whose image is `jpeg`.
    static QJsonObject request(const QByteArray& jpeg);
    static constexpr const char* callableName = "create_video_pixverse_replicate";
    static constexpr double startDelaySeconds = 2.0;

signals:
    void queueChanged();
    void isProcessingChanged(bool processing);

private:
    void save();
    static void generate(QPointer<VideoQueue> self, const VideoQueueItem& item);

    QList<VideoQueueItem> queue_;
    bool isProcessing_ = false;
};
