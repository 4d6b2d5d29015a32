#include "platform/photos/PhotoLibrary.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QUuid>

namespace platform {

namespace {

std::unique_ptr<PhotoLibrary>& instance()
{
    static std::unique_ptr<PhotoLibrary> library;
    return library;
}

constexpr qint64 maximumIndexBytes = 64LL * 1024 * 1024;

QString indexPath(const QString& folder) { return QDir(folder).filePath(QStringLiteral("index.json")); }

// The index file as it is on disk.
struct IndexFile {
    enum class State { absent, readable, unreadable } state = State::absent;
    // The whole document, entries we do not understand included.
    QJsonObject root;
    QString error;
};

IndexFile loadIndex(const QString& folder)
{
    IndexFile index;
    const QFileInfo info(indexPath(folder));
    if (!info.exists() && !info.isSymLink())
        return index;
    index.state = IndexFile::State::unreadable;
    // A pipe or device would block the open or never end.
    if (!info.isFile()) {
        index.error = QStringLiteral("not a regular file");
        return index;
    }
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        index.error = file.errorString();
        return index;
    }
    if (file.size() > maximumIndexBytes) {
        index.error = QStringLiteral("larger than %1 bytes").arg(maximumIndexBytes);
        return index;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        index.error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return index;
    }
    if (!document.isObject()) {
        index.error = QStringLiteral("not a JSON object");
        return index;
    }
    const QJsonValue assets = document.object().value(QStringLiteral("assets"));
    if (!assets.isUndefined() && !assets.isArray()) {
        index.error = QStringLiteral("\"assets\" is not an array");
        return index;
    }
    index.state = IndexFile::State::readable;
    index.root = document.object();
    return index;
}

QList<PhotoAsset> assetsOf(const IndexFile& index)
{
    QList<PhotoAsset> assets;
    const QJsonArray array = index.root.value(QStringLiteral("assets")).toArray();
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        PhotoAsset asset;
        asset.identifier = object.value(QStringLiteral("id")).toString();
        asset.fileName = plainFileName(object.value(QStringLiteral("file")).toString());
        asset.mediaType = object.value(QStringLiteral("type")).toString();
        asset.creationDate = QDateTime::fromString(object.value(QStringLiteral("created")).toString(), Qt::ISODateWithMs);
        if (!asset.identifier.isEmpty() && !asset.fileName.isEmpty())
            assets.append(asset);
    }
    return assets;
}

// Moves an unreadable index out of the way, keeping it beside the library
// under a name of its own; answers where it went, or an empty text when it
// could not be moved (then nothing may be written over it).
QString moveIndexAside(const QString& folder, const QString& reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = QDir(folder).filePath(QStringLiteral("index.unreadable-%1.json").arg(stamp));
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = QDir(folder).filePath(QStringLiteral("index.unreadable-%1-%2.json").arg(stamp).arg(n));
    if (!QFile::rename(indexPath(folder), aside)) {
        platformLog(QStringLiteral("PhotoLibrary: the index %1 cannot be read (%2) nor moved aside; keeping it")
                        .arg(indexPath(folder), reason));
        return {};
    }
    platformLog(QStringLiteral("PhotoLibrary: the index %1 cannot be read (%2); kept it as %3 and started a new one")
                    .arg(indexPath(folder), reason, aside));
    return aside;
}

} // namespace

PhotoLibrary& PhotoLibrary::shared()
{
    if (!instance())
        instance() = std::make_unique<PhotoLibrary>(Services::current().folders().photoLibrary());
    return *instance();
}

void PhotoLibrary::resetShared() { instance().reset(); }

PhotoLibrary::PhotoLibrary(QString folder) : folder_(std::move(folder)) {}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus(PhotoAccessLevel) const
{
    QMutexLocker lock(&mutex_);
    return status_;
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus status)
{
    QMutexLocker lock(&mutex_);
    status_ = status;
}

void PhotoLibrary::setRequestAnswer(PhotoAuthorizationStatus answer)
{
    QMutexLocker lock(&mutex_);
    requestAnswer_ = answer;
}

void PhotoLibrary::requestAuthorization(PhotoAccessLevel, std::function<void(PhotoAuthorizationStatus)> completion)
{
    PhotoAuthorizationStatus status;
    {
        QMutexLocker lock(&mutex_);
        if (status_ == PhotoAuthorizationStatus::notDetermined)
            status_ = requestAnswer_;
        status = status_;
    }
    Dispatch::global([completion = std::move(completion), status] {
        if (completion)
            completion(status);
    });
}

bool PhotoLibrary::addAsset(const QImage& image, PhotoAsset& asset, QString& error)
{
    if (image.isNull()) {
        error = QStringLiteral("no image");
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        error = QStringLiteral("cannot make the photo library folder");
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        error = QStringLiteral("cannot encode the image");
        return false;
    }
    asset.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    asset.fileName = asset.identifier + QStringLiteral(".png");
    asset.mediaType = QStringLiteral("image");
    asset.creationDate = QDateTime::currentDateTimeUtc();
    if (!writeFileAtomically(QDir(folder_).filePath(asset.fileName), png, &error))
        return false;

    QMutexLocker lock(&mutex_);
    // The index is only ever added to: every entry already there, also one
    // this version does not understand, is written back as it was read.
    IndexFile index = loadIndex(folder_);
    if (index.state == IndexFile::State::unreadable) {
        if (moveIndexAside(folder_, index.error).isEmpty()) {
            QFile::remove(QDir(folder_).filePath(asset.fileName));
            error = QStringLiteral("the photo library index cannot be read");
            return false;
        }
        index.root = QJsonObject();
    }
    QJsonArray array = index.root.value(QStringLiteral("assets")).toArray();
    QJsonObject object;
    object.insert(QStringLiteral("id"), asset.identifier);
    object.insert(QStringLiteral("file"), asset.fileName);
    object.insert(QStringLiteral("type"), asset.mediaType);
    object.insert(QStringLiteral("created"), asset.creationDate.toString(Qt::ISODateWithMs));
    array.append(object);
    index.root.insert(QStringLiteral("assets"), array);
    if (!writeFileAtomically(indexPath(folder_), QJsonDocument(index.root).toJson(), &error)) {
        QFile::remove(QDir(folder_).filePath(asset.fileName));
        return false;
    }
    return true;
}

void PhotoLibrary::performChangesCreatingAsset(
    const QImage& image, std::function<void(std::optional<PhotoAsset> asset, QString error)> completion)
{
    Dispatch::global([this, image, completion = std::move(completion)] {
        if (authorizationStatus() != PhotoAuthorizationStatus::authorized) {
            if (completion)
                completion(std::nullopt, QStringLiteral("The photo library may not be changed."));
            return;
        }
        PhotoAsset asset;
        QString error;
        const bool added = addAsset(image, asset, error);
        if (completion)
            completion(added ? std::optional<PhotoAsset>(asset) : std::nullopt, error);
    });
}

QList<PhotoAsset> PhotoLibrary::assets() const
{
    QMutexLocker lock(&mutex_);
    const IndexFile index = loadIndex(folder_);
    if (index.state == IndexFile::State::unreadable)
        platformLog(QStringLiteral("PhotoLibrary: the index %1 cannot be read (%2)").arg(indexPath(folder_), index.error));
    return assetsOf(index);
}

} // namespace platform
