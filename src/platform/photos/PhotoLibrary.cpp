#include "platform/photos/PhotoLibrary.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/FileLock.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QDateTime>
#include <QUuid>

namespace platform {

namespace {

std::unique_ptr<PhotoLibrary>& instance()
{
    static std::unique_ptr<PhotoLibrary> library;
    return library;
}

constexpr qint64 maximumIndexBytes = 64LL * 1024 * 1024;
// How long an add or the sweep waits for another running copy to let go of
// the index.
constexpr std::chrono::milliseconds indexLockWait(10000);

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
        asset.originalFileName = plainFileName(object.value(QStringLiteral("original")).toString());
        for (const QJsonValue& entry : object.value(QStringLiteral("resources")).toArray()) {
            const QJsonObject resource = entry.toObject();
            const QString type = resource.value(QStringLiteral("type")).toString();
            const QString file = plainFileName(resource.value(QStringLiteral("file")).toString());
            if (!file.isEmpty() && (type == QLatin1String("photo") || type == QLatin1String("pairedVideo")))
                asset.resources.append({type == QLatin1String("photo") ? PhotoAssetResource::Type::photo
                                                                        : PhotoAssetResource::Type::pairedVideo,
                                        file});
        }
        asset.favorite = object.value(QStringLiteral("favorite")).toBool();
        const QJsonValue location = object.value(QStringLiteral("location"));
        if (location.isObject()) {
            const QJsonValue latitude = location.toObject().value(QStringLiteral("latitude"));
            const QJsonValue longitude = location.toObject().value(QStringLiteral("longitude"));
            if (latitude.isDouble() && longitude.isDouble())
                asset.location = PhotoLocation{latitude.toDouble(), longitude.toDouble()};
        }
        const QString kind = object.value(QStringLiteral("kind")).toString();
        if (kind == QLatin1String("standard"))
            asset.kind = PhotoAssetKind::standard;
        else if (kind == QLatin1String("depthEffect"))
            asset.kind = PhotoAssetKind::depthEffect;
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
    if (!instance()) {
        instance() = std::make_unique<PhotoLibrary>(Services::current().folders().photoLibrary());
        instance()->sweep();
    }
    return *instance();
}

void PhotoLibrary::resetShared() { instance().reset(); }

PhotoLibrary::PhotoLibrary(QString folder) : folder_(std::move(folder)) {}

namespace {

// The index entry of an asset.
QJsonObject entryOf(const PhotoAsset& asset)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), asset.identifier);
    object.insert(QStringLiteral("file"), asset.fileName);
    object.insert(QStringLiteral("type"), asset.mediaType);
    object.insert(QStringLiteral("created"), asset.creationDate.toString(Qt::ISODateWithMs));
    if (!asset.originalFileName.isEmpty())
        object.insert(QStringLiteral("original"), asset.originalFileName);
    if (!asset.resources.isEmpty()) {
        QJsonArray resources;
        for (const PhotoAssetResource& resource : asset.resources)
            resources.append(QJsonObject{
                {QStringLiteral("type"), resource.type == PhotoAssetResource::Type::photo ? QStringLiteral("photo")
                                                                                          : QStringLiteral("pairedVideo")},
                {QStringLiteral("file"), resource.fileName}});
        object.insert(QStringLiteral("resources"), resources);
    }
    if (asset.favorite)
        object.insert(QStringLiteral("favorite"), true);
    if (asset.location && asset.location->isValid())
        object.insert(QStringLiteral("location"), QJsonObject{{QStringLiteral("latitude"), asset.location->latitude},
                                                               {QStringLiteral("longitude"), asset.location->longitude}});
    if (asset.kind != PhotoAssetKind::unknown)
        object.insert(QStringLiteral("kind"), asset.kind == PhotoAssetKind::depthEffect ? QStringLiteral("depthEffect")
                                                                                       : QStringLiteral("standard"));
    return object;
}

bool isPictureSuffix(const QString& suffix)
{
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isVideoSuffix(const QString& suffix)
{
    return suffix == QLatin1String("mp4") || suffix == QLatin1String("m4v") || suffix == QLatin1String("mov");
}

// Entries for finished files no entry lists, grouped by identifier: a
// picture and a QuickTime movie of one identifier are a paired photo.
QList<PhotoAsset> assetsForUnlisted(const QList<QFileInfo>& files)
{
    QMap<QString, QList<QFileInfo>> byIdentifier;
    for (const QFileInfo& info : files)
        byIdentifier[info.completeBaseName()].append(info);
    QList<PhotoAsset> assets;
    for (auto it = byIdentifier.cbegin(); it != byIdentifier.cend(); ++it) {
        const QFileInfo* picture = nullptr;
        const QFileInfo* movie = nullptr;
        for (const QFileInfo& info : it.value()) {
            const QString suffix = info.suffix();
            if (isPictureSuffix(suffix) && !picture)
                picture = &info;
            else if (suffix == QLatin1String("mov") && !movie)
                movie = &info;
        }
        const auto make = [&](const QFileInfo& info, const QString& type) {
            PhotoAsset asset;
            asset.identifier = it.key();
            asset.fileName = info.fileName();
            asset.mediaType = type;
            asset.creationDate = info.lastModified().toUTC();
            return asset;
        };
        if (picture && movie) {
            PhotoAsset asset = make(*picture, QStringLiteral("livePhoto"));
            asset.resources = {{PhotoAssetResource::Type::photo, picture->fileName()},
                               {PhotoAssetResource::Type::pairedVideo, movie->fileName()}};
            assets.append(asset);
            continue;
        }
        // Several files under one identifier cannot all carry it: each
        // further one gets an identifier of its own.
        bool first = true;
        for (const QFileInfo& info : it.value()) {
            PhotoAsset asset = make(info, isPictureSuffix(info.suffix()) ? QStringLiteral("image") : QStringLiteral("video"));
            if (!first)
                asset.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            first = false;
            assets.append(asset);
        }
    }
    return assets;
}

} // namespace

void PhotoLibrary::sweep()
{
    QMutexLocker lock(&mutex_);
    // Another running copy may be adding: the index is read and written
    // under the same lock file an add takes.
    FileLock indexLock(indexPath(folder_) + QStringLiteral(".lock"));
    if (QFileInfo::exists(folder_) && indexLock.lock(indexLockWait) != FileLock::State::held)
        return;
    IndexFile index = loadIndex(folder_);
    if (index.state == IndexFile::State::unreadable)
        return;
    QSet<QString> listed;
    for (const QJsonValue& entry : index.root.value(QStringLiteral("assets")).toArray()) {
        const QJsonObject object = entry.toObject();
        listed.insert(object.value(QStringLiteral("file")).toString());
        for (const QJsonValue& resource : object.value(QStringLiteral("resources")).toArray())
            listed.insert(resource.toObject().value(QStringLiteral("file")).toString());
    }
    // The names the library gives: an upper-case identifier and a suffix.
    static const QRegularExpression ours(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.([a-z0-9]{1,5})(\\.part)?$"));
    const QDateTime oldEnough = QDateTime::currentDateTimeUtc().addSecs(-sweepAgeSeconds);
    const QDir dir(folder_);
    QList<QFileInfo> unlisted;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = info.fileName();
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch() || listed.contains(name) || info.lastModified().toUTC() > oldEnough)
            continue;
        // Only a ".part" copy is unfinished: a file under its final name was
        // written whole before it got that name, so it is a picture whose
        // entry was lost (a killed add, an index that could not be written)
        // and is taken back into the index, never removed.
        if (!match.captured(2).isEmpty()) {
            if (QFile::remove(info.absoluteFilePath()))
                platformLog(QStringLiteral("PhotoLibrary: removed %1, left by an add that did not finish").arg(name));
        } else if (isPictureSuffix(match.captured(1)) || isVideoSuffix(match.captured(1))) {
            unlisted.append(info);
        }
    }
    if (unlisted.isEmpty())
        return;
    QJsonArray array = index.root.value(QStringLiteral("assets")).toArray();
    const QList<PhotoAsset> recovered = assetsForUnlisted(unlisted);
    for (const PhotoAsset& asset : recovered)
        array.append(entryOf(asset));
    index.root.insert(QStringLiteral("assets"), array);
    QString error;
    if (!writeFileAtomically(indexPath(folder_), QJsonDocument(index.root).toJson(), &error)) {
        platformLog(QStringLiteral("PhotoLibrary: %1 files no entry lists are kept; the index cannot be written (%2)")
                        .arg(unlisted.size())
                        .arg(error));
        return;
    }
    for (const QFileInfo& info : unlisted)
        platformLog(QStringLiteral("PhotoLibrary: took %1 back into the index").arg(info.fileName()));
}

namespace {

int levelIndex(PhotoAccessLevel level) { return level == PhotoAccessLevel::addOnly ? 0 : 1; }

// The image's pixels alone: a fresh image without the text entries a PNG
// writer would carry along.
QImage pixelsOnly(const QImage& image)
{
    const QImage argb = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return QImage(argb.constBits(), argb.width(), argb.height(), argb.bytesPerLine(), argb.format()).copy();
}

QString imageSuffix(const QByteArray& encoded)
{
    if (encoded.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (encoded.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    return {};
}

} // namespace

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus(PhotoAccessLevel level) const
{
    QMutexLocker lock(&mutex_);
    return status_[levelIndex(level)];
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus status)
{
    QMutexLocker lock(&mutex_);
    status_[0] = status_[1] = status;
}

void PhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus status, PhotoAccessLevel level)
{
    QMutexLocker lock(&mutex_);
    status_[levelIndex(level)] = status;
}

void PhotoLibrary::setRequestAnswer(PhotoAuthorizationStatus answer)
{
    QMutexLocker lock(&mutex_);
    requestAnswer_[0] = requestAnswer_[1] = answer;
}

void PhotoLibrary::setRequestAnswer(PhotoAuthorizationStatus answer, PhotoAccessLevel level)
{
    QMutexLocker lock(&mutex_);
    requestAnswer_[levelIndex(level)] = answer;
}

int PhotoLibrary::promptCount() const
{
    QMutexLocker lock(&mutex_);
    return prompts_;
}

void PhotoLibrary::requestAuthorization(PhotoAccessLevel level, std::function<void(PhotoAuthorizationStatus)> completion)
{
    PhotoAuthorizationStatus status;
    {
        QMutexLocker lock(&mutex_);
        const int i = levelIndex(level);
        if (status_[i] == PhotoAuthorizationStatus::notDetermined) {
            status_[i] = requestAnswer_[i];
            ++prompts_;
        }
        status = status_[i];
    }
    Dispatch::global([completion = std::move(completion), status] {
        if (completion)
            completion(status);
    });
}

bool PhotoLibrary::mayAdd() const
{
    QMutexLocker lock(&mutex_);
    return status_[0] == PhotoAuthorizationStatus::authorized || status_[1] == PhotoAuthorizationStatus::authorized;
}

namespace {

// Removes the files of an asset that could not be listed.
void removeFiles(const QString& folder, const PhotoAsset& asset)
{
    QFile::remove(QDir(folder).filePath(asset.fileName));
    for (const PhotoAssetResource& resource : asset.resources)
        QFile::remove(QDir(folder).filePath(resource.fileName));
}

} // namespace

bool PhotoLibrary::addFile(PhotoAsset& asset, const std::function<bool(const QString& path, QString& error)>& write,
                           QString& error)
{
    if (!QDir().mkpath(folder_)) {
        error = QStringLiteral("cannot make the photo library folder");
        return false;
    }
    if (!write(QDir(folder_).filePath(asset.fileName), error))
        return false;

    QMutexLocker lock(&mutex_);
    // Another running copy of the program may add at the same time: the
    // index is read, added to and written under a lock file, so neither
    // writes over an entry the other has just added.
    FileLock indexLock(indexPath(folder_) + QStringLiteral(".lock"));
    if (indexLock.lock(indexLockWait) != FileLock::State::held) {
        removeFiles(folder_, asset);
        error = QStringLiteral("the photo library index is kept busy by another program");
        return false;
    }
    // The index is only ever added to: every entry already there, also one
    // this version does not understand, is written back as it was read.
    IndexFile index = loadIndex(folder_);
    if (index.state == IndexFile::State::unreadable) {
        if (moveIndexAside(folder_, index.error).isEmpty()) {
            removeFiles(folder_, asset);
            error = QStringLiteral("the photo library index cannot be read");
            return false;
        }
        index.root = QJsonObject();
    }
    QJsonArray array = index.root.value(QStringLiteral("assets")).toArray();
    array.append(entryOf(asset));
    index.root.insert(QStringLiteral("assets"), array);
    if (!writeFileAtomically(indexPath(folder_), QJsonDocument(index.root).toJson(), &error)) {
        removeFiles(folder_, asset);
        return false;
    }
    return true;
}

namespace {

PhotoAsset newAsset(const QString& mediaType, const QString& suffix)
{
    PhotoAsset asset;
    asset.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    asset.fileName = asset.identifier + QLatin1Char('.') + suffix;
    asset.mediaType = mediaType;
    asset.creationDate = QDateTime::currentDateTimeUtc();
    return asset;
}

} // namespace

bool PhotoLibrary::addAsset(const QImage& image, PhotoAsset& asset, QString& error)
{
    if (image.isNull()) {
        error = QStringLiteral("no image");
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!pixelsOnly(image).save(&buffer, "PNG")) {
        error = QStringLiteral("cannot encode the image");
        return false;
    }
    asset = newAsset(QStringLiteral("image"), QStringLiteral("png"));
    return addFile(asset, [&png](const QString& path, QString& writeError) {
        return writeFileAtomically(path, png, &writeError);
    }, error);
}

void PhotoLibrary::performAdding(std::function<bool(PhotoAsset& asset, QString& error)> add, Completion completion)
{
    Dispatch::global([this, add = std::move(add), completion = std::move(completion)] {
        if (!mayAdd()) {
            if (completion)
                completion(std::nullopt, QStringLiteral("The photo library may not be changed."));
            return;
        }
        PhotoAsset asset;
        QString error;
        const bool added = add(asset, error);
        if (completion)
            completion(added ? std::optional<PhotoAsset>(asset) : std::nullopt, error);
    });
}

void PhotoLibrary::performChangesCreatingAsset(
    const QImage& image, std::function<void(std::optional<PhotoAsset> asset, QString error)> completion)
{
    performAdding([this, image](PhotoAsset& asset, QString& error) { return addAsset(image, asset, error); },
                  std::move(completion));
}

void PhotoLibrary::performChangesCreatingImageAsset(const QByteArray& encoded, const QString& originalFileName,
                                                    Completion completion)
{
    performChangesCreatingImageAsset(encoded, originalFileName, PhotoAssetTraits(), std::move(completion));
}

void PhotoLibrary::performChangesCreatingImageAsset(const QByteArray& encoded, const QString& originalFileName,
                                                    const PhotoAssetTraits& traits, Completion completion)
{
    performAdding(
        [this, encoded, originalFileName, traits](PhotoAsset& asset, QString& error) {
            const QString suffix = imageSuffix(encoded);
            if (suffix.isEmpty()) {
                error = QStringLiteral("not a PNG or JPEG picture");
                return false;
            }
            asset = newAsset(QStringLiteral("image"), suffix);
            asset.originalFileName = plainFileName(originalFileName);
            asset.favorite = traits.favorite;
            asset.kind = traits.kind;
            asset.location = exifLocation(encoded);
            return addFile(asset, [&encoded](const QString& path, QString& writeError) {
                return writeFileAtomically(path, encoded, &writeError);
            }, error);
        },
        std::move(completion));
}

void PhotoLibrary::performChangesCreatingVideoAsset(const QString& videoPath, Completion completion)
{
    performAdding(
        [this, videoPath](PhotoAsset& asset, QString& error) {
            const QFileInfo source(videoPath);
            const QString suffix = source.suffix().toLower();
            if (suffix != QLatin1String("mp4") && suffix != QLatin1String("m4v") && suffix != QLatin1String("mov")) {
                error = QStringLiteral("not an MP4, M4V or QuickTime file");
                return false;
            }
            // A pipe or device would block the copy or never end.
            if (!source.isFile()) {
                error = QStringLiteral("no video file at %1").arg(videoPath);
                return false;
            }
            asset = newAsset(QStringLiteral("video"), suffix);
            asset.originalFileName = plainFileName(source.fileName());
            return addFile(asset, [&source](const QString& path, QString& copyError) {
                // Copied beside its final name and renamed, so the library never
                // lists a half-copied video.
                const QString part = path + QStringLiteral(".part");
                QFile::remove(part);
                if (!QFile::copy(source.absoluteFilePath(), part) || !QFile::rename(part, path)) {
                    QFile::remove(part);
                    copyError = QStringLiteral("cannot copy %1 into the photo library").arg(source.fileName());
                    return false;
                }
                return true;
            }, error);
        },
        std::move(completion));
}

void PhotoLibrary::performChangesCreatingPairedAsset(const QList<ResourceSource>& sources, Completion completion)
{
    performAdding(
        [this, sources](PhotoAsset& asset, QString& error) {
            int photos = 0, videos = 0;
            for (const ResourceSource& source : sources)
                (source.type == PhotoAssetResource::Type::photo ? photos : videos) += 1;
            if (photos != 1 || videos != 1) {
                error = QStringLiteral("a paired photo needs one photo and one paired video");
                return false;
            }
            asset = newAsset(QStringLiteral("livePhoto"), QString());
            for (const ResourceSource& source : sources) {
                const QFileInfo info(source.path);
                if (!info.isFile()) {
                    error = QStringLiteral("no file at %1").arg(source.path);
                    return false;
                }
                const QString suffix = info.suffix().toLower();
                const bool photo = source.type == PhotoAssetResource::Type::photo;
                if (photo ? suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg")
                          : suffix != QLatin1String("mov")) {
                    error = QStringLiteral("%1 is not a %2").arg(info.fileName(), photo ? "JPEG" : "QuickTime movie");
                    return false;
                }
                const QString name = asset.identifier + (photo ? QStringLiteral(".jpg") : QStringLiteral(".mov"));
                asset.resources.append({source.type, name});
                if (photo)
                    asset.fileName = name;
            }
            // The files are copied in the resources' order; the index entry
            // is written last, so the library never lists a half-made pair.
            return addFile(asset, [this, sources, &asset](const QString&, QString& copyError) {
                QStringList copied;
                for (int i = 0; i < sources.size(); ++i) {
                    const QString path = QDir(folder_).filePath(asset.resources[i].fileName);
                    const QString part = path + QStringLiteral(".part");
                    QFile::remove(part);
                    if (!QFile::copy(sources[i].path, part) || !QFile::rename(part, path)) {
                        QFile::remove(part);
                        for (const QString& done : copied)
                            QFile::remove(done);
                        copyError = QStringLiteral("cannot copy %1 into the photo library")
                                        .arg(QFileInfo(sources[i].path).fileName());
                        return false;
                    }
                    copied.append(path);
                }
                return true;
            }, error);
        },
        std::move(completion));
}

void PhotoLibrary::saveImageToAlbum(const QImage& image)
{
    requestAuthorization(PhotoAccessLevel::addOnly, [this, image](PhotoAuthorizationStatus status) {
        if (status != PhotoAuthorizationStatus::authorized)
            return;
        PhotoAsset asset;
        QString error;
        if (!addAsset(image, asset, error))
            platformLog(QStringLiteral("PhotoLibrary: the picture could not be saved (%1)").arg(error));
    });
}

QString PhotoLibrary::filePath(const PhotoAsset& asset) const
{
    return QDir(folder_).filePath(plainFileName(asset.fileName));
}

QString PhotoLibrary::filePath(const PhotoAssetResource& resource) const
{
    return QDir(folder_).filePath(plainFileName(resource.fileName));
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
