#include "model/SessionManager.h"

#include "common/VersionTracker.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

const QString kSessionAvailableKey = QStringLiteral("SessionAvailableKey");
const QString kDepthMapAvailableKey = QStringLiteral("SessionDepthMapAvailableKey");
const QString kImageFormatKey = QStringLiteral("SessionDefaultImageFormat");
const QString kImageSizeKey = QStringLiteral("SessionDefaultImageSize");
const QString kProjectFilenameKey = QStringLiteral("SESSION_PROJECT_FILENAME");
const QString kPlaySoundsKey = QStringLiteral("SESSION_DEFAULT_PLAY_SOUNDS");
const QString kAutosaveKey = QStringLiteral("SESSION_DEFAULT_AUTOSAVE");
const QString kAutosaveProjectKey = QStringLiteral("SESSION_DEFAULT_AUTOSAVE_PROJECT");
const QString kElementsKey = QStringLiteral("SessionEffectLayersKey");
const QString kImagePropertiesKey = QStringLiteral("SessionImagePropertiesKey");
const QString kImageCacheName = QStringLiteral("SessionImageCache.png");
const QString kMaskCacheName = QStringLiteral("SessionMaskCache.png");

// The cache images are our own files, but they are still read with a bound.
constexpr qint64 kMaxCacheImageBytes = 512LL * 1024 * 1024;

std::unique_ptr<SessionManager>& sharedSession()
{
    static std::unique_ptr<SessionManager> session;
    return session;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

QString trueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// A null image when the file is missing, too large or not an image.
QImage readCacheImage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxCacheImageBytes)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

SessionManager& SessionManager::shared()
{
    if (!sharedSession()) {
        platform::Services& services = platform::Services::current();
        sharedSession() = std::make_unique<SessionManager>(services.defaults(), services.folders().documents(),
                                                           VersionTracker::shared());
    }
    return *sharedSession();
}

void SessionManager::resetShared()
{
    sharedSession().reset();
}

SessionManager::SessionManager(platform::UserDefaults& defaults, QString documentsFolder,
                               const VersionTracker& versions)
    : imageProperties(std::make_shared<OEImageProperties>())
    , defaults_(defaults)
    , documentsFolder_(std::move(documentsFolder))
    , versions_(versions)
{
}

SessionManager::~SessionManager() = default;

bool SessionManager::isKeyPresentInUserDefaults(const QString& key)
{
    return platform::UserDefaults::shared().isPresent(key);
}

void SessionManager::initSession()
{
    localRoot.reset();
    if (!documentsFolder_.isEmpty() && QDir().mkpath(documentsFolder_))
        localRoot = documentsFolder_;
    projectFilename.reset();
    platform::debugLog(QStringLiteral("localRoot ") + localRoot.value_or(QStringLiteral("(none)")) +
                       QStringLiteral("   localRoot.absoluteString ") + localRoot.value_or(QString()));

    sessionAvailable = defaults_.boolValue(kSessionAvailableKey);
    depthMapAvailable = defaults_.boolValue(kDepthMapAvailableKey);
    platform::debugLog(QStringLiteral("initSession: sessionAvaible; ") + yesNo(sessionAvailable));

    platform::debugLog(QStringLiteral("******************** isFirstLaunchEver ") + trueFalse(versions_.isFirstLaunchEver()));
    platform::debugLog(QStringLiteral("******************** isFirstLaunchForVersion ") +
                       trueFalse(versions_.isFirstVersionLaunch()));
    platform::debugLog(QStringLiteral("******************** isFirstLaunchForBuild ") +
                       trueFalse(versions_.isFirstBuildLaunch()));
    platform::debugLog(QStringLiteral("******************** currentBuild ") + versions_.currentBuild());

    skippedForNewVersion_ = false;
    if (versions_.isFirstVersionLaunch()) {
        skippedForNewVersion_ = sessionAvailable;
        sessionAvailable = false;
        depthMapAvailable = false;
        platform::debugLog(QStringLiteral(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>> isFirstLaunchForVersion - clear session cache"));
    }
}

void SessionManager::loadSettings()
{
    if (const auto format = defaults_.integerIfPresent(kImageFormatKey))
        defaultImageFormat = *format;
    defaultImageSize = 1;
    if (const auto size = defaults_.integerIfPresent(kImageSizeKey))
        defaultImageSize = *size;
    if (const auto sounds = defaults_.boolIfPresent(kPlaySoundsKey))
        defaultPlaySounds = *sounds;
    if (const auto autosave = defaults_.boolIfPresent(kAutosaveKey))
        defaultAutosave = *autosave;
    if (const auto autosaveProject = defaults_.boolIfPresent(kAutosaveProjectKey))
        defaultAutosaveProject = *autosaveProject;
}

void SessionManager::loadSession()
{
    if (!sessionAvailable) {
        // A new version passes over the last picture and elements, but the
        // user's settings are theirs to keep: without this the next save would
        // write the initial values over them.
        if (skippedForNewVersion_)
            loadSettings();
        return;
    }
    loadSettings();
    if (defaults_.isPresent(kProjectFilenameKey))
        projectFilename = defaults_.stringIfPresent(kProjectFilenameKey);

    if (localRoot) {
        const QImage cached = readCacheImage(QDir(*localRoot).filePath(kImageCacheName));
        if (!cached.isNull()) {
            image = cached;
            imageStored = true;
            sessionAvailable = true;
            platform::debugLog(QStringLiteral("Session load: cached image loaded"));
        } else {
            imageStored = false;
            sessionAvailable = false;
            platform::debugLog(QStringLiteral("Session load: no image cached"));
        }
    }

    if (const auto data = defaults_.dataIfPresent(kElementsKey)) {
        QString error;
        if (std::optional<ElementStateSet> decoded = decodeElementStateSet(*data, &error))
            elements = std::move(*decoded);
        else
            platform::debugLog(QStringLiteral("Unable to decode Elements"));
    }
    platform::debugLog(QStringLiteral("session load elements.count %1").arg(elements.size()));

    maskStored = false;
    if (localRoot) {
        const QImage cached = readCacheImage(QDir(*localRoot).filePath(kMaskCacheName));
        if (!cached.isNull()) {
            maskImage = cached;
            maskStored = true;
            platform::debugLog(QStringLiteral("Session load: cached mask loaded"));
        } else {
            platform::debugLog(QStringLiteral("Session load: no mask cached"));
        }
    }

    if (const auto data = defaults_.dataIfPresent(kImagePropertiesKey)) {
        if (std::optional<OEImageProperties> decoded = OEImageProperties::fromBinaryPlist(*data))
            imageProperties = std::make_shared<OEImageProperties>(std::move(*decoded));
        else
            platform::debugLog(QStringLiteral("Unable to decode OEImageProperties"));
    } else {
        platform::debugLog(QStringLiteral("SESSION_IMAGE_PROPERTIES_KEY not found"));
    }
}

void SessionManager::saveImage()
{
    if (image.isNull() || documentsFolder_.isEmpty())
        return;
    const QByteArray png = pngBytes(image);
    if (!png.isEmpty()) {
        QString error;
        if (platform::writeFileAtomically(QDir(documentsFolder_).filePath(kImageCacheName), png, &error)) {
            imageStored = true;
            sessionAvailable = true;
            platform::debugLog(QStringLiteral("file saved"));
        } else {
            platform::debugLog(QStringLiteral("error saving file: ") + error);
            imageStored = false;
            sessionAvailable = false;
        }
    }
    defaults_.setBool(kSessionAvailableKey, sessionAvailable);
}

void SessionManager::saveMask()
{
    if (maskImage.isNull() || documentsFolder_.isEmpty())
        return;
    const QByteArray png = pngBytes(maskImage);
    if (png.isEmpty())
        return;
    QString error;
    if (platform::writeFileAtomically(QDir(documentsFolder_).filePath(kMaskCacheName), png, &error)) {
        maskStored = true;
        platform::debugLog(QStringLiteral("mask file saved"));
    } else {
        platform::debugLog(QStringLiteral("error saving mask file: ") + error);
        maskStored = false;
    }
}

void SessionManager::save()
{
    defaults_.setInteger(kImageFormatKey, defaultImageFormat);
    defaults_.setInteger(kImageSizeKey, defaultImageSize);
    defaults_.setBool(kPlaySoundsKey, defaultPlaySounds);
    defaults_.setBool(kAutosaveKey, defaultAutosave);
    defaults_.setBool(kAutosaveProjectKey, defaultAutosaveProject);
    if (projectFilename)
        defaults_.setString(kProjectFilenameKey, *projectFilename);
    QString error;
    const QByteArray data = encodeElementStateSet(elements, &error);
    if (data.isEmpty())
        platform::debugLog(QStringLiteral("Couldn't write SESSION_EFFECT_LAYERS_KEY"));
    else
        defaults_.setData(kElementsKey, data);
}

void SessionManager::saveImageProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    if (!base || !base->ip)
        return;
    imageProperties = base->ip;
    const QByteArray data = imageProperties->toBinaryPlist();
    if (data.isEmpty())
        platform::debugLog(QStringLiteral("Couldn't write SESSION_IMAGE_PROPERTIES_KEY"));
    else
        defaults_.setData(kImagePropertiesKey, data);
}
