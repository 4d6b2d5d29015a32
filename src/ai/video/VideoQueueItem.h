// One image of the batch video queue and the status it moves through:
// pending -> processing -> completed or failed; a failed item says why and
// may be put back to pending. Items are found by `id`.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

enum class ProcessingStatus { pending, processing, completed, failed };

// The status's text as the queue file stores it ("pending", ...).
QString rawValue(ProcessingStatus status);
// Only the four exact raw values give a status.
std::optional<ProcessingStatus> processingStatusFromRawValue(const QString& text);

struct VideoQueueItem {
    QUuid id;
    QByteArray fullImageData;  // PNG, longer side at most 1024; may be empty
    QByteArray thumbnailData;  // PNG, longer side at most 200; may be empty
    ProcessingStatus status = ProcessingStatus::pending;
    QDateTime importDate;
    std::optional<QDateTime> processedDate;
    // Why a failed item failed, in words for its row; empty otherwise.
    QString failureReason;

    // A new pending item with a fresh id, imported now.
    static VideoQueueItem make(QByteArray fullImageData, QByteArray thumbnailData);
};
