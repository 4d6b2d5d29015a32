// The batch video queue's one file, "queue.json" in the top level of the
// Documents folder: a JSON array with one object per item, in queue order:
//   "id"             the UUID's upper-case text (8-4-4-4-12)
//   "fullImageData"  standard Base64 ("=" padded, no line breaks); "" when empty
//   "thumbnailData"  the same
//   "status"         "pending", "processing", "completed" or "failed"
//   "importDate"     seconds since 2001-01-01 00:00:00 UTC, with the fraction
//   "processedDate"  the same; left out when the item has none
//   "failureReason"  why a failed item failed, a text; left out when empty
// An empty queue is "[]". Reading accepts exactly this shape (unknown members
// are ignored, "processedDate" and "failureReason" may also be null, "\/" and "/" are the same
// character); any fault anywhere fails the whole file.
//
// Saving never blocks the main thread on the file: `save` keeps the newest
// snapshot and a serial queue encodes and writes it, atomically, so saves
// that come faster than the disk are coalesced and the last state always
// lands. Loading is synchronous and capped in size. A file that cannot be
// read is moved aside ("queue.unreadable-<UTC time>.json") before anything is
// saved, so the next save never destroys it; when it cannot be moved, saves
// leave it alone for the rest of the run.
#pragma once

#include "ai/video/VideoQueueItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QueuePersistence {
public:
    static QueuePersistence& shared();
    static void resetShared();

    QueuePersistence();
    ~QueuePersistence();
    QueuePersistence(const QueuePersistence&) = delete;
    QueuePersistence& operator=(const QueuePersistence&) = delete;

    const QString filename = QStringLiteral("queue.json");
    static constexpr qint64 maxFileBytes = 1024LL * 1024 * 1024;

    // Hands the whole list to the writer. Main thread.
    void save(const QList<VideoQueueItem>& items);
    // The stored list; empty when the file is missing or cannot be read.
    QList<VideoQueueItem> load();

    // Snapshots written to disk so far (each coalesced run counts once).
    int writeCount() const;
    // No snapshot waits for the writer and none is being written.
    bool isIdle() const;

    static QByteArray encode(const QList<VideoQueueItem>& items);
    static std::optional<QList<VideoQueueItem>> decode(const QByteArray& json, QString* error = nullptr);

    struct Writer;

private:
    QString path() const;

    std::shared_ptr<Writer> writer_;
};
