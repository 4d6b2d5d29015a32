#include "platform/photos/PhotoLibrary.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

QList<PhotoAsset> readIndex(const QString& folder)
{
    QList<PhotoAsset> assets;
    QFile file(indexPath(folder));
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumIndexBytes)
        return assets;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray array = document.object().value(QStringLiteral("assets")).toArray();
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
    QList<PhotoAsset> assets = readIndex(folder_);
    assets.append(asset);
    QJsonArray array;
    for (const PhotoAsset& entry : assets) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), entry.identifier);
        object.insert(QStringLiteral("file"), entry.fileName);
        object.insert(QStringLiteral("type"), entry.mediaType);
        object.insert(QStringLiteral("created"), entry.creationDate.toString(Qt::ISODateWithMs));
        array.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("assets"), array);
    if (!writeFileAtomically(indexPath(folder_), QJsonDocument(root).toJson(), &error)) {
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
    return readIndex(folder_);
}

} // namespace platform
