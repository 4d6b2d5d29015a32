/*
 * Keeps the video queue as one JSON file in the documents folder, written in the background and
 * read back in one go. A save only replaces the pending snapshot and makes sure a writer run is
 * queued, so a burst of saves ends in few writes and the newest list wins. The writer state sits
 * behind a mutex and is shared with the queued run, which lets a write finish after the owner is
 * gone. Loading is all or nothing: one bad item rejects the file, which is then moved aside, or,
 * if that fails, shielded from later saves.
 */
#include "ai/video/QueuePersistence.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

#include <cctype>
#include <cmath>

namespace {

// Holds the shared object in a resettable pointer, so that resetShared can drop it and the next
// shared() call makes a new one.
std::unique_ptr<QueuePersistence>& instance()
{
    static std::unique_ptr<QueuePersistence> persistence;
    return persistence;
}

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceMs = 978307200000LL;

// Writes seconds since 2001 with millisecond precision and at least one decimal: 1500 ms past the
// reference gives "1.500", then "1.5", while 12 s gives "12.000", then "12.0".
QByteArray secondsText(const QDateTime& date)
{
    const double seconds = double(date.toMSecsSinceEpoch() - referenceMs) / 1000.0;
    QByteArray text = QByteArray::number(seconds, 'f', 3);
    // Keep the fraction, but not trailing zeros past its first digit.
    while (text.endsWith('0') && !text.endsWith(".0"))
        text.chop(1);
    return text;
}

// The inverse of secondsText. Rounding matters, because a decimal fraction times 1000 can land
// just below the whole millisecond and a plain cast would lose it.
QDateTime dateFromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(referenceMs + qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

// The length test refuses unpadded text such as "QQ" before decoding. Empty text passes and gives
// empty data, so an item without image bytes still loads.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// Checks the bare 36-character form, hex digits in either case. It is needed because
// QUuid::fromString reports malformed text only by returning a null id.
bool isUuidText(const QString& text)
{
    static const QString shape = QStringLiteral("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx");
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (shape.at(i) == QLatin1Char('-') ? c != QLatin1Char('-') : !isxdigit(c.toLatin1()))
            return false;
    }
    return true;
}

} // namespace

struct QueuePersistence::Writer {
    platform::SerialQueue queue{QStringLiteral("queue.json writer")};
    QMutex mutex;
    // The newest snapshot not yet taken by the writer, and where it goes.
    std::optional<QList<VideoQueueItem>> pending;
    QString pendingPath;
    // True from the moment a run is queued until it starts; save() queues no second run meanwhile.
    bool scheduled = false;
    bool writing = false;
    // An unreadable file sits there and could not be moved aside.
    bool protectFile = false;
    int writes = 0;

    // Takes the pending snapshot under the lock but encodes and writes without it, so save() never
    // waits for the disk. Since scheduled is cleared first, a save arriving during the write
    // queues another run. Three saves before a run give one write, of the third list.
    void writeNewest()
    {
        QList<VideoQueueItem> items;
        QString path;
        {
            QMutexLocker lock(&mutex);
            scheduled = false;
            if (!pending)
                return;
            items = std::move(*pending);
            pending.reset();
            path = pendingPath;
            if (protectFile) {
                platform::debugLog(QStringLiteral("Error saving queue: an unreadable queue file is kept at ") + path);
                return;
            }
            // Set in the same locked section that cleared scheduled, so isIdle() cannot see a gap
            // between the two.
            writing = true;
        }
        QString error;
        if (!platform::writeFileAtomically(path, encode(items), &error))
            platform::debugLog(QStringLiteral("Error saving queue: ") + error);
        QMutexLocker lock(&mutex);
        writing = false;
        // Counts attempts, including failed ones; a snapshot dropped because of protectFile is not
        // counted.
        ++writes;
    }
};

QueuePersistence& QueuePersistence::shared()
{
    if (!instance())
        instance() = std::make_unique<QueuePersistence>();
    return *instance();
}

// References obtained from shared() dangle after this. A queued write still runs, as it holds the
// writer state itself.
void QueuePersistence::resetShared() { instance().reset(); }

QueuePersistence::QueuePersistence() : writer_(std::make_shared<Writer>()) {}

QueuePersistence::~QueuePersistence() = default;

QString QueuePersistence::path() const
{
    return QDir(platform::Services::current().folders().documents()).filePath(filename);
}

// Returns without touching the disk. The path is fixed here, with the snapshot, so the writer
// thread does not have to ask Services for it.
void QueuePersistence::save(const QList<VideoQueueItem>& items)
{
    bool schedule = false;
    {
        QMutexLocker lock(&writer_->mutex);
        writer_->pending = items;
        writer_->pendingPath = path();
        if (!writer_->scheduled)
            schedule = writer_->scheduled = true;
    }
    if (schedule) {
        // The writer state outlives this object, so a write in flight ends safely.
        std::shared_ptr<Writer> writer = writer_;
        writer->queue.async([writer] { writer->writeNewest(); });
    }
}

bool QueuePersistence::isIdle() const
{
    QMutexLocker lock(&writer_->mutex);
    return !writer_->scheduled && !writer_->writing;
}

int QueuePersistence::writeCount() const
{
    QMutexLocker lock(&writer_->mutex);
    return writer_->writes;
}

QList<VideoQueueItem> QueuePersistence::load()
{
    const QString file = path();
    const QFileInfo info(file);
    // exists() follows links and is false for a dangling one. The second test sends such a link on
    // to be treated as unreadable rather than as an absent queue.
    if (!info.exists() && !info.isSymLink())
        return {};
    QString error;
    std::optional<QList<VideoQueueItem>> items;
    if (!info.isFile()) {
        error = QStringLiteral("not a regular file");
    } else if (info.size() > maxFileBytes) {
        error = QStringLiteral("larger than %1 bytes").arg(maxFileBytes);
    } else {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            error = input.errorString();
        else
            items = decode(platform::readUpTo(input, maxFileBytes), &error);
    }
    // Tests that decoding succeeded, not that there are items: a file holding "[]" is a valid
    // empty queue and stays in place.
    if (items)
        return *items;
    platform::debugLog(QStringLiteral("Error loading queue: ") + error);

    // Keep what could not be read beside the queue instead of saving over it.
    QMutexLocker lock(&writer_->mutex);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir folder = info.absoluteDir();
    QString aside = folder.filePath(QStringLiteral("queue.unreadable-%1.json").arg(stamp));
    // Two unreadable files within one second share a stamp, so the name is counted on with -2, -3
    // and so forth.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = folder.filePath(QStringLiteral("queue.unreadable-%1-%2.json").arg(stamp).arg(n));
    // QFile::rename does not replace an existing file. If it fails, protectFile makes every later
    // write of this object give up, because nothing here clears it.
    if (!QFile::rename(file, aside)) {
        writer_->protectFile = true;
        platform::platformLog(
            QStringLiteral("The video queue file %1 cannot be read (%2) nor moved aside; it is kept as it is").arg(file, error));
    } else {
        platform::platformLog(
            QStringLiteral("The video queue file %1 cannot be read (%2); it was kept as %3").arg(file, error, aside));
    }
    return {};
}

QByteArray QueuePersistence::encode(const QList<VideoQueueItem>& items)
{
    // Written by hand: the members are UUID, Base64 and status texts that
    // need no escaping, and the image data dominates, so the output is one
    // sized buffer filled in a single pass.
    qsizetype size = 2;
    // Base64 turns 3 bytes into 4, the 8 covers padding, and an escaped character takes up to 6
    // bytes. Images of 3000 and 300 bytes reserve 4400 + 208. A low estimate would only cost a
    // reallocation.
    for (const VideoQueueItem& item : items)
        size += 200 + (item.fullImageData.size() + item.thumbnailData.size()) * 4 / 3 + 8
            + item.failureReason.size() * 6;
    QByteArray json;
    json.reserve(size);
    json += '[';
    bool first = true;
    for (const VideoQueueItem& item : items) {
        if (!first)
            json += ',';
        first = false;
        json += "{\"id\":\"";
        json += item.id.toString(QUuid::WithoutBraces).toUpper().toLatin1();
        json += "\",\"fullImageData\":\"";
        json += item.fullImageData.toBase64();
        json += "\",\"thumbnailData\":\"";
        json += item.thumbnailData.toBase64();
        json += "\",\"status\":\"";
        json += rawValue(item.status).toLatin1();
        json += "\",\"importDate\":";
        json += secondsText(item.importDate);
        if (item.processedDate) {
            json += ",\"processedDate\":";
            json += secondsText(*item.processedDate);
        }
        if (!item.failureReason.isEmpty()) {
            // Words may need escaping: the one member written by the JSON writer.
            const QByteArray quoted = QJsonDocument(QJsonArray{item.failureReason}).toJson(QJsonDocument::Compact);
            json += ",\"failureReason\":";
            // The reason is wrapped in an array to get it quoted, then the brackets are cut off:
            // ["a"] has 5 bytes, and the middle 3 are "a" with its quotes.
            json += quoted.mid(1, quoted.size() - 2);
        }
        json += '}';
    }
    json += ']';
    return json;
}

// Returns the whole list or nothing, and sets the error text, if one is wanted, only on failure.
// Items are numbered from 0 there, so the second one is reported as "item 1".
std::optional<QList<VideoQueueItem>> QueuePersistence::decode(const QByteArray& json, QString* error)
{
    auto fail = [error](const QString& text) -> std::optional<QList<VideoQueueItem>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isArray())
        return fail(QStringLiteral("not a JSON array"));
    QList<VideoQueueItem> items;
    const QJsonArray array = document.array();
    items.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto itemFault = [&](const char* what) { return fail(QStringLiteral("item %1: %2").arg(i).arg(QLatin1String(what))); };
        if (!array.at(i).isObject())
            return itemFault("not an object");
        const QJsonObject object = array.at(i).toObject();
        VideoQueueItem item;
        const QJsonValue id = object.value(QStringLiteral("id"));
        if (!id.isString() || !isUuidText(id.toString()))
            return itemFault("\"id\" is not a UUID");
        item.id = QUuid::fromString(id.toString());
        const QJsonValue full = object.value(QStringLiteral("fullImageData"));
        const QJsonValue thumbnail = object.value(QStringLiteral("thumbnailData"));
        std::optional<QByteArray> fullData = full.isString() ? strictBase64(full.toString()) : std::nullopt;
        std::optional<QByteArray> thumbnailData = thumbnail.isString() ? strictBase64(thumbnail.toString()) : std::nullopt;
        if (!fullData || !thumbnailData)
            return itemFault("image data is not Base64");
        item.fullImageData = std::move(*fullData);
        item.thumbnailData = std::move(*thumbnailData);
        const QJsonValue status = object.value(QStringLiteral("status"));
        const std::optional<ProcessingStatus> parsed =
            status.isString() ? processingStatusFromRawValue(status.toString()) : std::nullopt;
        if (!parsed)
            return itemFault("\"status\" is not a status");
        item.status = *parsed;
        const QJsonValue imported = object.value(QStringLiteral("importDate"));
        if (!imported.isDouble())
            return itemFault("\"importDate\" is not a number");
        item.importDate = dateFromSeconds(imported.toDouble());
        // May be absent or null, which leaves the date unset; another type rejects the file.
        const QJsonValue processed = object.value(QStringLiteral("processedDate"));
        if (processed.isDouble())
            item.processedDate = dateFromSeconds(processed.toDouble());
        else if (!processed.isUndefined() && !processed.isNull())
            return itemFault("\"processedDate\" is not a number");
        // encode() leaves out an empty reason, so absence reads back as the empty text.
        const QJsonValue reason = object.value(QStringLiteral("failureReason"));
        if (reason.isString())
            item.failureReason = reason.toString();
        else if (!reason.isUndefined() && !reason.isNull())
            return itemFault("\"failureReason\" is not a text");
        items.append(std::move(item));
    }
    return items;
}
