/*
 * Keeps the editing session across launches: settings and image properties in user defaults,
 * picture and mask as PNG files, and the element set in a file of its own. initSession decides
 * whether a stored session may be used and must run before loadSession, which reads the parts
 * back. The element set is written in the background by a shared writer that keeps just the latest
 * set waiting; flushElements, also run by the destructor, writes what is left. An element set that
 * cannot be read is moved aside or protected from being overwritten, so its bytes survive later
 * saves.
 */
#include "model/SessionManager.h"

#include "common/PngEncoding.h"
#include "common/VersionTracker.h"
#include "model/OEImage.h"
#include "model/OEImageProperties.h"
#include "model/RenderCoreInterface.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/net/ImageDecoding.h"

#include "platform/dispatch/Dispatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>
#include <mutex>

namespace {

// These strings are the keys and file names under which data is already stored; changing one makes
// the data saved under it unreachable.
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

// A null image when the file is missing, too large or not an image.
QImage readCacheImage(const QString& path)
{
    // The type and size are checked before the reader opens the file, so an oversized file is
    // refused without decoding any of it.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxCacheImageBytes)
        return {};
    QImageReader reader(path);
    if (!platform::readerFormatIsReadable(reader))
        return {};
    reader.setAutoTransform(true);
    return reader.read();
}

// A free name "<path>.unreadable-<UTC timestamp>" for bytes that could not be read.
QString asidePath(const QString& path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unreadable-") + stamp;
    // The stamp has a resolution of one second, so a second file set aside within the same second
    // gets the suffix "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-") + stamp + QStringLiteral("-%1").arg(n);
    return aside;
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

// Unlike shared(), this does not create a session just to flush it; with none there is nothing
// waiting.
void SessionManager::flushShared()
{
    if (sharedSession())
        sharedSession()->flushElements();
}

// Destroying the session flushes its waiting element set and may touch user defaults, so this has
// to run while those still exist. A later shared() builds a new session.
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
    , writer_(std::make_shared<ElementsWriter>())
{
}

// The background writer of the element set. `pending` holds the latest set
// handed over and not yet taken; `writeMutex` is held for the whole of one
// write, so a flush waits for a write in progress and then writes what is
// left, and the writes land in the order the sets were handed over.
struct SessionManager::ElementsWriter {
    // Everything a write needs, held by value, so that the background task does not have to reach
    // into the session manager.
    struct Job {
        ElementStateSet set;
        QString folder;
        QString path;
    };

    // Guards `pending` and `scheduled` and is held only briefly. A save takes this lock and not
    // `writeMutex`, so it does not wait for a disk write in progress.
    std::mutex slotMutex;
    std::optional<Job> pending;
    // True while a background task is queued that has not started its write. Three saves before it
    // runs thus cost one task and one write, that of the third set.
    bool scheduled = false;
    std::atomic<bool> handedOver{false};
    // The latest write's outcome; read on the main thread to drop the legacy key.
    std::atomic<bool> lastWriteLanded{false};

    std::mutex writeMutex;

    std::optional<Job> take()
    {
        const std::lock_guard lock(slotMutex);
        std::optional<Job> job = std::move(pending);
        // Moving from an optional leaves it engaged with a moved-from value; without the reset the
        // next take would hand out a hollow job and write it over the good file.
        pending.reset();
        return job;
    }

    // Takes the waiting set, if any, and writes it; true when the file holds
    // the latest set handed over, or nothing was ever handed over.
    bool writeWaiting()
    {
        // Taken before the slot is emptied. If the set were taken first, one thread could take set
        // A, another take and write the newer B, and the first then write A over it.
        const std::lock_guard writing(writeMutex);
        const std::optional<Job> job = take();
        if (!job)
            return lastWriteLanded.load() || !handedOver.load();
        // With an empty slot the answer is the outcome of the latest write. Before the first save
        // `handedOver` is still false, and having nothing to write counts as success.
        const bool landed = write(job->set, job->folder, job->path);
        lastWriteLanded = landed;
        return landed;
    }

    static bool write(const ElementStateSet& set, const QString& folder, const QString& path)
    {
        QString error;
        const QByteArray data = encodeElementStateSet(set, &error);
        // loadElements refuses a file above this limit and moves it aside, so a larger set is
        // rejected here and the previous file stays in place.
        if (data.size() > maxElementsFileBytes)
            error = QStringLiteral("the element set takes %1 bytes, more than the %2 it can be read back with")
                        .arg(data.size())
                        .arg(maxElementsFileBytes);
        if (data.isEmpty() || data.size() > maxElementsFileBytes) {
            platform::debugLog(QStringLiteral("Couldn't write SESSION_EFFECT_LAYERS_KEY"));
            platform::platformLog(QStringLiteral("SessionManager: the element set is not saved: ") + error);
            return false;
        }
        // The atomic write replaces the file as a whole, so a failure part way leaves the earlier
        // set readable.
        if (folder.isEmpty() || !QDir().mkpath(folder) || !platform::writeFileAtomically(path, data, &error)) {
            platform::debugLog(QStringLiteral("Couldn't write SESSION_EFFECT_LAYERS_KEY"));
            platform::platformLog(QStringLiteral("SessionManager: cannot write %1: %2").arg(path, error));
            return false;
        }
        return true;
    }
};

SessionManager::~SessionManager()
{
    flushElements();
}

// Runs the write on the calling thread, after waiting for any background write in progress. A
// background task that starts later finds the slot empty and writes nothing.
bool SessionManager::flushElements()
{
    const bool landed = writer_->writeWaiting();
    dropLegacyElementsKey();
    return landed;
}

// The background task only records its outcome in an atomic flag; the defaults themselves are
// changed here, on the session's side. While the file is protected the key stays, since the file
// then does not hold the current set.
void SessionManager::dropLegacyElementsKey()
{
    // The file holds the set: a copy left in user defaults by an earlier
    // version would only weigh on every settings write.
    if (writer_->lastWriteLanded.load() && !protectElementsFile_ && defaults_.isPresent(kElementsKey))
        defaults_.remove(kElementsKey);
}

bool SessionManager::isKeyPresentInUserDefaults(const QString& key)
{
    return platform::UserDefaults::shared().isPresent(key);
}

void SessionManager::initSession()
{
    // Stays empty when the folder is unknown or cannot be created; loadSession then skips both
    // cached images.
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

    // Only the flags in memory are cleared. The cached files and the stored flags remain, and the
    // stored session flag changes when the next picture write is reported.
    if (versions_.isFirstVersionLaunch()) {
        sessionAvailable = false;
        depthMapAvailable = false;
        platform::debugLog(QStringLiteral(">>>>>>>>>>>>>>>>>>>>>>>>>>>>>> isFirstLaunchForVersion - clear session cache"));
    }
}

void SessionManager::loadSettings()
{
    if (const auto format = defaults_.integerIfPresent(kImageFormatKey))
        defaultImageFormat = *format;
    // The size goes back to 1 when nothing is stored, whereas the other settings keep the value
    // they have.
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
    // The settings are the user's whether or not a session picture is
    // stored (none yet, or passed over on the first launch of a new
    // version): left at their initial values, the next save would write
    // those over what the user chose.
    loadSettings();
    if (!sessionAvailable)
        return;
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
            // Only the picture is given up here; the elements, mask and image properties below are
            // still loaded.
            imageStored = false;
            sessionAvailable = false;
            platform::debugLog(QStringLiteral("Session load: no image cached"));
        }
    }

    loadElements();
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

    // A missing or undecodable record leaves the current `imageProperties` in place. On success
    // the pointer is replaced, so holders of the old record do not see the loaded values.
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
    // Without this check the empty task would report false, and imageWriteLanded would mark the
    // stored session as unavailable although nothing had been attempted.
    if (image.isNull() || documentsFolder_.isEmpty())
        return;
    const std::function<bool()> write = imageWriteTask();
    imageWriteLanded(write());
}

// Splits the slow part, encoding and writing, from the bookkeeping. The returned task can run on
// another thread; its result then has to be passed to imageWriteLanded, which alone updates the
// flags and user defaults.
std::function<bool()> SessionManager::imageWriteTask() const
{
    if (image.isNull() || documentsFolder_.isEmpty())
        return [] { return false; };
    // The picture and the path are captured by value and `this` is not, so the task outlives the
    // session and is unaffected by a later change of `image`.
    return [picture = image, path = QDir(documentsFolder_).filePath(kImageCacheName)] {
        const QByteArray png = pngBytes(picture);
        if (png.isEmpty())
            return false;
        QString error;
        if (!platform::writeFileAtomically(path, png, &error)) {
            platform::debugLog(QStringLiteral("error saving file: ") + error);
            return false;
        }
        return true;
    };
}

void SessionManager::imageWriteLanded(bool written)
{
    if (written)
        platform::debugLog(QStringLiteral("file saved"));
    // A failed write also clears the stored flag, so the next launch does not load a session, even
    // if an older cache file is still on disk.
    imageStored = written;
    sessionAvailable = written;
    defaults_.setBool(kSessionAvailableKey, sessionAvailable);
}

void SessionManager::saveMask()
{
    if (maskImage.isNull() || documentsFolder_.isEmpty())
        return;
    // Encoding and writing happen on the calling thread. If encoding yields nothing, `maskStored`
    // keeps its value; only an attempted write changes it.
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

// Stores the settings at once and hands the element set to the background writer. The picture, the
// mask and the image properties are not covered; each has its own save method.
void SessionManager::save()
{
    defaults_.setInteger(kImageFormatKey, defaultImageFormat);
    defaults_.setInteger(kImageSizeKey, defaultImageSize);
    defaults_.setBool(kPlaySoundsKey, defaultPlaySounds);
    defaults_.setBool(kAutosaveKey, defaultAutosave);
    defaults_.setBool(kAutosaveProjectKey, defaultAutosaveProject);
    if (projectFilename)
        defaults_.setString(kProjectFilenameKey, *projectFilename);
    // The settings above are stored even in this case; only the element set is held back, so that
    // the unreadable file is not overwritten.
    if (protectElementsFile_) {
        platform::debugLog(QStringLiteral("Couldn't write SESSION_EFFECT_LAYERS_KEY"));
        platform::platformLog(QStringLiteral("SessionManager: the element set is not saved: an unreadable set sits "
                                             "at %1")
                                  .arg(elementsPath()));
        return;
    }
    {
        const std::lock_guard lock(writer_->slotMutex);
        // Replaces a set still waiting, which is fine because each job carries the complete
        // element set rather than a change to it.
        writer_->pending = ElementsWriter::Job{elements, documentsFolder_, elementsPath()};
        writer_->handedOver = true;
        if (writer_->scheduled)
            return;
        writer_->scheduled = true;
    }
    // The task shares ownership of the writer instead of using `this`, so it can still run after
    // the session is destroyed.
    platform::Dispatch::global([writer = writer_] {
        {
            const std::lock_guard lock(writer->slotMutex);
            // Cleared before the write, not after: a save arriving during the write then queues a
            // new task. Cleared afterwards, that save would see a task as scheduled and its set
            // would wait with nobody to write it.
            writer->scheduled = false;
        }
        writer->writeWaiting();
    });
    // The write just queued has usually not finished, so this acts on the outcome of an earlier
    // one; otherwise the key waits for a later save or flush.
    dropLegacyElementsKey();
}

QString SessionManager::elementsPath() const
{
    return QDir(documentsFolder_).filePath(QString::fromLatin1(elementsFileName));
}

// Returns true only once the bytes are in the aside file, which is the caller's condition for
// deleting its own copy.
bool SessionManager::keepUnreadableElements(const QByteArray& bytes, const QString& reason)
{
    const QString aside = asidePath(elementsPath());
    QString error;
    if (!platform::writeFileAtomically(aside, bytes, &error)) {
        platform::platformLog(QStringLiteral("SessionManager: cannot keep the unreadable element set (%1) in %2: %3")
                                  .arg(reason, aside, error));
        return false;
    }
    platform::platformLog(
        QStringLiteral("SessionManager: the element set cannot be read (%1); kept it in %2").arg(reason, aside));
    return true;
}

void SessionManager::loadElements()
{
    // A set still waiting in the writer is newer than the file, so it is written first; otherwise
    // the load would bring back older elements.
    flushElements();
    const QString path = elementsPath();
    const QFileInfo info(path);
    if (!documentsFolder_.isEmpty() && info.exists()) {
        QString error;
        QByteArray bytes;
        QFile file(path);
        // Neither case is opened. `bytes` stays empty, `error` gets the reason, and control falls
        // through to the step that moves the file aside.
        if (!info.isFile() || info.size() > maxElementsFileBytes) {
            error = info.isFile() ? QStringLiteral("file is larger than %1 bytes").arg(maxElementsFileBytes)
                                  : QStringLiteral("not a regular file");
        } else if (!file.open(QIODevice::ReadOnly)) {
            // Perhaps only out of reach for now: leave it where it is.
            protectElementsFile_ = true;
            platform::debugLog(QStringLiteral("Unable to decode Elements"));
            platform::platformLog(QStringLiteral("SessionManager: cannot open %1: %2").arg(path, file.errorString()));
            return;
        } else {
            // The size was checked before opening and the file may have grown since, so the read
            // is bounded as well.
            bytes = platform::readUpTo(file, maxElementsFileBytes);
            file.close();
            if (std::optional<ElementStateSet> decoded = decodeElementStateSet(bytes, &error)) {
                elements = std::move(*decoded);
                return;
            }
        }
        platform::debugLog(QStringLiteral("Unable to decode Elements"));
        // Move the unreadable file out of the way of the next save, keeping its bytes.
        const QString aside = asidePath(path);
        // After a successful rename the path is free and saving goes on normally; the protection
        // is needed only when the file has to stay where it is.
        if (QFile::rename(path, aside))
            platform::platformLog(QStringLiteral("SessionManager: %1 cannot be read (%2); moved it to %3")
                                      .arg(path, error, aside));
        else {
            protectElementsFile_ = true;
            platform::platformLog(QStringLiteral("SessionManager: %1 cannot be read (%2) nor moved aside; "
                                                 "the element set is not saved over it")
                                      .arg(path, error));
        }
        // An existing file, even an unreadable one, ends the load here; the set in user defaults
        // is consulted only when there is no file.
        return;
    }

    // A set stored in user defaults by an earlier version: read it and move
    // it to the file (or, when unreadable, keep its bytes aside) so the
    // defaults file sheds it.
    const std::optional<QByteArray> data = defaults_.dataIfPresent(kElementsKey);
    if (!data)
        return;
    QString error;
    if (std::optional<ElementStateSet> decoded = decodeElementStateSet(*data, &error)) {
        elements = std::move(*decoded);
        QString writeError;
        // The stored bytes are written unchanged, not encoded again. The key is removed only after
        // the file has landed, so after a failure the set is still in the defaults for the next
        // load.
        if (!documentsFolder_.isEmpty() && QDir().mkpath(documentsFolder_)
            && platform::writeFileAtomically(path, *data, &writeError))
            defaults_.remove(kElementsKey);
        return;
    }
    platform::debugLog(QStringLiteral("Unable to decode Elements"));
    if (!documentsFolder_.isEmpty() && QDir().mkpath(documentsFolder_) && keepUnreadableElements(*data, error))
        defaults_.remove(kElementsKey);
}

// Stores the live record of the installed base photo. With no render core, photo or record it does
// nothing, and the properties stored earlier stay.
void SessionManager::saveImageProperties()
{
    RenderCoreInterface* core = RenderCoreInterface::shared();
    const std::shared_ptr<OEImage> base = core ? core->image() : nullptr;
    if (!base || !base->ip)
        return;
    // Shares the live record rather than copying it, so later edits to the photo's properties show
    // through this pointer, but they reach user defaults only at the next call.
    imageProperties = base->ip;
    const QByteArray data = imageProperties->toBinaryPlist();
    if (data.isEmpty())
        platform::debugLog(QStringLiteral("Couldn't write SESSION_IMAGE_PROPERTIES_KEY"));
    else
        defaults_.setData(kImagePropertiesKey, data);
}
