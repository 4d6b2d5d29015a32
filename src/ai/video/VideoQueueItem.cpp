/*
 * Converts a status to its stored text and back, and builds new queue items.
 */
#include "ai/video/VideoQueueItem.h"

QString rawValue(ProcessingStatus status)
{
    switch (status) {
    case ProcessingStatus::pending:
        return QStringLiteral("pending");
    case ProcessingStatus::processing:
        return QStringLiteral("processing");
    case ProcessingStatus::completed:
        return QStringLiteral("completed");
    case ProcessingStatus::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return QString();
}

std::optional<ProcessingStatus> processingStatusFromRawValue(const QString& text)
{
    // Comparing with rawValue keeps reading and writing in step; "Pending" with a capital gives
    // nullopt. A new status must join this list, or its text will not read back.
    for (ProcessingStatus status : {ProcessingStatus::pending, ProcessingStatus::processing,
                                    ProcessingStatus::completed, ProcessingStatus::failed})
        if (text == rawValue(status))
            return status;
    return std::nullopt;
}

VideoQueueItem VideoQueueItem::make(QByteArray fullImageData, QByteArray thumbnailData)
{
    VideoQueueItem item;
    item.id = QUuid::createUuid();
    item.importDate = QDateTime::currentDateTimeUtc();
    item.fullImageData = std::move(fullImageData);
    item.thumbnailData = std::move(thumbnailData);
    return item;
}
