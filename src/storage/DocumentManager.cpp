#include "storage/DocumentManager.h"

#include "common/ImageHelpers.h"
#include "model/OEImageProperties.h"
#include "platform/Services.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::unique_ptr<DocumentManager>& instance()
{
    static std::unique_ptr<DocumentManager> manager;
    return manager;
}

QString newUuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool newerFirst(const std::shared_ptr<PDLEntry>& a, const std::shared_ptr<PDLEntry>& b)
{
    const QDateTime da = a->version ? a->version->modificationDate : QDateTime();
    const QDateTime db = b->version ? b->version->modificationDate : QDateTime();
    return da > db;
}

// Gives the package folder at `path` back the modification date it had, so
// that a repair does not move the project to the front of the list.
void restoreModificationDate(const QString& path, const QDateTime& date)
{
    if (!date.isValid())
        return;
    const qint64 ms = date.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000L;
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        platform::debugLog(QStringLiteral("Cannot keep the date of %1").arg(path));
}

} // namespace

DocumentManager::LoadedEntry DocumentManager::readForList(const QString& path) const
{
    LoadedEntry loaded;
    std::unique_ptr<PDLDocument> document = makeDocument(path);
    if (!document->open()) {
        platform::debugLog(QStringLiteral("Failed to open %1").arg(path));
        return loaded;
    }
    loaded.url = document->fileURL();
    loaded.metadata = document->metadata();
    loaded.state = document->documentState();
    loaded.version = PDLFileVersion::current(path);
    // A folder holding neither record is no project.
    const QDir package(path);
    loaded.listed = loaded.metadata || package.exists(QStringLiteral("photo.metadata"))
                    || package.exists(QStringLiteral("photo.data"));
    if (!loaded.listed)
        return loaded;
    // A list record that cannot be read, or lacks its thumbnail, would hide
    // the project. The heavy record holds what it is made from: the photo
    // for the thumbnail, the image properties for the prompt.
    if (!loaded.metadata || loaded.metadata->thumbnail.isNull()) {
        const std::shared_ptr<PDLData> data = document->data();
        const QString prompt = loaded.metadata ? loaded.metadata->prompt : QString();
        const QString video = loaded.metadata ? loaded.metadata->videoFilename : QString();
        if (data && !data->photo.isNull()) {
            QString recorded = prompt;
            if (!loaded.metadata && data->ipData) {
                if (const std::optional<OEImageProperties> ip = OEImageProperties::fromBinaryPlist(*data->ipData))
                    recorded = ip->prompt;
            }
            loaded.metadata = std::make_shared<PDLMetadata>(projectThumbnail(data->photo, 0), recorded, video);
            loaded.rebuiltFrom = data;
            platform::debugLog(QStringLiteral("Rebuilt the list record of %1").arg(path));
        } else {
            // Neither record shows the project: it is listed with the
            // document picture, and opening it says it cannot be opened.
            loaded.metadata = std::make_shared<PDLMetadata>(QImage(), prompt, video);
            loaded.unreadable = true;
            platform::debugLog(QStringLiteral("Cannot read the project %1").arg(path));
        }
    }
    if (!document->close())
        platform::debugLog(QStringLiteral("Failed to close %1").arg(path));
    return loaded;
}

void DocumentManager::listLoaded(LoadedEntry loaded)
{
    if (loaded.unreadable) {
        QImage picture = platform::Resources::shared().image(QStringLiteral("documentIcon.png"));
        if (picture.isNull()) {
            picture = QImage(64, 64, QImage::Format_RGB32);
            picture.fill(QColor(90, 90, 90));
        }
        loaded.metadata->thumbnail = picture;
    }
    // The rebuilt list record goes into the package, unless a save has
    // changed the package since it was read.
    if (loaded.rebuiltFrom && loaded.version && PDLFileVersion::current(loaded.url) == loaded.version) {
        std::unique_ptr<PDLDocument> document = makeDocument(loaded.url);
        document->setData(loaded.rebuiltFrom);
        document->setMetadata(loaded.metadata);
        if (document->save(PDLDocument::SaveOperation::forOverwriting))
            restoreModificationDate(loaded.url, loaded.version->modificationDate);
        else
            platform::debugLog(QStringLiteral("Cannot write the rebuilt list record of %1").arg(loaded.url));
        loaded.version = PDLFileVersion::current(loaded.url);
    }
    addOrUpdateEntryWithURL(loaded.url, loaded.metadata, loaded.state, loaded.version);
}

DocumentManager& DocumentManager::sharedDocumentManager()
{
    if (!instance()) {
        platform::Services& services = platform::Services::current();
        instance() = std::make_unique<DocumentManager>(services.folders().documents(), services.defaults());
    }
    return *instance();
}

void DocumentManager::resetShared() { instance().reset(); }

DocumentManager::DocumentManager(QString documentsFolder, platform::UserDefaults& defaults)
    : localRoot(std::move(documentsFolder)), defaults_(defaults), alive_(std::make_shared<bool>(true))
{
}

DocumentManager::~DocumentManager() { *alive_ = false; }

std::unique_ptr<PDLDocument> DocumentManager::makeDocument(const QString& path) const
{
    return std::make_unique<PDLDocument>(path);
}

bool DocumentManager::removeItemAtPath(const QString& path, QString* error) const
{
    QFileInfo info(path);
    if (info.isSymLink() || info.isFile()) {
        if (QFile::remove(path))
            return true;
    } else if (info.isDir()) {
        if (QDir(path).removeRecursively())
            return true;
    }
    if (error)
        *error = info.exists() || info.isSymLink() ? QStringLiteral("cannot remove the item")
                                                   : QStringLiteral("no such item");
    return false;
}

// Naming and lookup -------------------------------------------------------------

QString DocumentManager::getDocFilename2() const { return getDocFilename(QString::fromLatin1(productPrefix), false); }

QString DocumentManager::getDocFilename(const QString& prefix, bool) const
{
    return QStringLiteral("%1_%2.%3").arg(prefix, newUuidText(), QString::fromLatin1(packageExtension));
}

QString DocumentManager::getDocURL(const QString& fileName) const
{
    const QString plain = platform::plainFileName(fileName);
    if (plain.isEmpty() || localRoot.isEmpty())
        return {};
    return QDir(localRoot).filePath(plain);
}

std::optional<QString> DocumentManager::getCurrentDocumentURL() const
{
    if (!currentDocName)
        return std::nullopt;
    const QString url = getDocURL(*currentDocName);
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

bool DocumentManager::docNameExistsInObjects(const QString& fileName) const
{
    return getDocInObjects(fileName) != nullptr;
}

std::shared_ptr<PDLEntry> DocumentManager::getDocInObjects(const QString& fileName) const
{
    for (const auto& entry : objects) {
        if (entry->fileName() == fileName)
            return entry;
    }
    return nullptr;
}

int DocumentManager::indexOfEntryWithFileURL(const QString& fileURL) const
{
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i]->fileURL == fileURL)
            return i;
    }
    return -1;
}

QList<std::shared_ptr<PDLEntry>> DocumentManager::getSortedObjects() const
{
    QList<std::shared_ptr<PDLEntry>> sorted = objects;
    std::stable_sort(sorted.begin(), sorted.end(), newerFirst);
    return sorted;
}

QList<std::shared_ptr<PDLEntry>> DocumentManager::getTopSortedObjects() const
{
    return getSortedObjects().mid(0, 10);
}

// The list ------------------------------------------------------------------------

void DocumentManager::postUpdate() const
{
    platform::NotificationCenter::shared().post(QString::fromLatin1(updateNotification));
}

void DocumentManager::addOrUpdateEntryWithURL(const QString& url, std::shared_ptr<PDLMetadata> metadata,
                                              unsigned state, const std::optional<PDLFileVersion>& version)
{
    const int index = indexOfEntryWithFileURL(url);
    if (index >= 0) {
        const auto& entry = objects[index];
        entry->metadata = std::move(metadata);
        entry->state = state;
        entry->version = version;
    } else {
        objects.append(std::make_shared<PDLEntry>(url, std::move(metadata), state, version));
    }
    postUpdate();
}

void DocumentManager::removeEntryWithURL(const QString& url)
{
    const int index = indexOfEntryWithFileURL(url);
    if (index >= 0)
        objects.removeAt(index);
}

// Start and refresh -----------------------------------------------------------------

void DocumentManager::setDefault(const QString& key, bool value)
{
    defaults_.setBool(key, value);
    defaults_.synchronize();
}

bool DocumentManager::iCloudOn()
{
    if (!defaults_.isPresent(QStringLiteral("iCloudOn")))
        setDefault(QStringLiteral("iCloudOn"), false);
    return defaults_.boolValue(QStringLiteral("iCloudOn"));
}

void DocumentManager::initDocumentManager()
{
    // Before anything can save here: what a killed save left beside the
    // packages goes (or, for a package moved aside, comes back).
    if (!localRoot.isEmpty())
        PDLDocument::sweepInterruptedSaves(localRoot);
    enabled = true;
    if (iCloudOn()) {
        setDefault(QStringLiteral("iCloudOn"), false);
        setDefault(QStringLiteral("iCloudWasOn"), true);
    }
    refresh();
}

void DocumentManager::initializeiCloudAccessWithCompletion(std::function<void(bool available)> completion)
{
    std::weak_ptr<bool> alive = alive_;
    platform::Dispatch::global([this, alive, completion = std::move(completion)] {
        // No ubiquity container exists on this platform.
        platform::Dispatch::main([this, alive, completion] {
            if (alive.expired() || !*alive.lock())
                return;
            iCloudRoot.reset();
            platform::debugLog(QStringLiteral("iCloud not available"));
            if (completion)
                completion(false);
        });
    });
}

void DocumentManager::refresh()
{
    if (!enabled)
        return;
    ++generation_;
    objects.clear();

    const bool on = iCloudOn();
    const bool wasOn = defaults_.boolValue(QStringLiteral("iCloudWasOn"));
    if (!on && !wasOn) {
        loadLocal();
        return;
    }
    const quint64 generation = generation_;
    initializeiCloudAccessWithCompletion([this, generation](bool available) {
        iCloudAvailable = available;
        if (!available) {
            setDefault(QStringLiteral("iCloudPrompted"), false);
            setDefault(QStringLiteral("iCloudOn"), false);
            setDefault(QStringLiteral("iCloudWasOn"), false);
        }
        if (!iCloudOn() && generation == generation_)
            loadLocal();
    });
}

void DocumentManager::loadLocal()
{
    const quint64 generation = generation_;
    const QString root = localRoot;
    std::weak_ptr<bool> alive = alive_;
    const DocumentManager* self = this;
    platform::Dispatch::global([self, root, generation, alive] {
        // The folder's packages, newest first by the file system's modification date.
        struct Item {
            QString path;
            QDateTime sortDate;
        };
        QList<Item> items;
        const QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QString& name : names) {
            const QFileInfo link(QDir(root).filePath(name));
            const QFileInfo info(link.isSymLink() ? link.symLinkTarget() : link.absoluteFilePath());
            if (info.suffix() != QLatin1String(packageExtension))
                continue;
            if (!info.exists())
                continue;  // attributes cannot be read: skip it, go on with the next
            items.append({info.absoluteFilePath(), info.lastModified().toUTC()});
        }
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.sortDate > b.sortDate; });
        if (items.size() > maximumListed)
            items.resize(maximumListed);

        for (const Item& item : items) {
            if (alive.expired() || !*alive.lock())
                return;
            if (!QFileInfo::exists(item.path)) {
                platform::debugLog(QStringLiteral("File doesn't exist: %1").arg(item.path));
                continue;
            }
            LoadedEntry loaded = self->readForList(item.path);
            if (!loaded.listed)
                continue;
            platform::Dispatch::main([self, alive, generation, loaded] {
                if (alive.expired() || !*alive.lock())
                    return;
                auto* manager = const_cast<DocumentManager*>(self);
                if (generation != manager->generation_)
                    return;  // a newer refresh has started
                // A package being deleted was listed before its removal got
                // to it, or is gone by now: its row stays out.
                const auto removal = manager->removalsInFlight_.find(loaded.url);
                if (removal != manager->removalsInFlight_.end()) {
                    removal->listingSkipped = true;
                    return;
                }
                if (!QFileInfo::exists(loaded.url))
                    return;
                manager->listLoaded(loaded);
            });
        }
    });
    postUpdate();
}

void DocumentManager::loadDocAtURL(const QString& url)
{
    if (!QFileInfo::exists(url)) {
        platform::debugLog(QStringLiteral("File doesn't exist: %1").arg(url));
        return;
    }
    LoadedEntry loaded = readForList(url);
    if (!loaded.listed)
        return;
    std::weak_ptr<bool> alive = alive_;
    platform::Dispatch::main([this, alive, loaded] {
        if (alive.expired() || !*alive.lock())
            return;
        listLoaded(loaded);
    });
}

// Creating and saving ------------------------------------------------------------------

bool DocumentManager::createNewObject(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                      const QString& url, const QString& fileName, CreateVariant variant)
{
    platform::debugLog(QStringLiteral("Want to create file with data at %1").arg(url));
    if (url.isEmpty()) {
        platform::debugLog(QStringLiteral("DocumentManager::createNewObjectWithData Failed to create URL"));
        return false;
    }
    std::unique_ptr<PDLDocument> document = makeDocument(url);
    document->setData(std::move(data));
    document->setMetadata(std::move(metadata));
    if (!document->save(PDLDocument::SaveOperation::forCreating)) {
        platform::debugLog(QStringLiteral("Failed to create file at %1").arg(url));
        return false;
    }
    platform::debugLog(QStringLiteral("New project file created at %1").arg(url));
    if (variant != CreateVariant::keepCurrent)
        currentDocName = fileName;
    addOrUpdateEntryWithURL(document->fileURL(), document->metadata(), document->documentState() & ~PDLDocument::closed,
                            PDLFileVersion::current(url));
    if (variant == CreateVariant::setCurrent)
        postUpdate();
    return true;
}

bool DocumentManager::createNewObjectWithData(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata)
{
    const QString name = getDocFilename(QString::fromLatin1(productPrefix), true);
    return createNewObject(std::move(data), std::move(metadata), getDocURL(name), name, CreateVariant::plain);
}

bool DocumentManager::createNewObjectWithData2(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                               const QString& url, const QString& fileName)
{
    return createNewObject(std::move(data), std::move(metadata), url, fileName, CreateVariant::setCurrent);
}

bool DocumentManager::createNewObjectWithData3(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                               const QString& url, const QString& fileName)
{
    return createNewObject(std::move(data), std::move(metadata), url, fileName, CreateVariant::keepCurrent);
}

bool DocumentManager::copyNewObjectWithData(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                            const std::optional<PDLFileVersion>& version)
{
    const QString url = getDocURL(getDocFilename(QString::fromLatin1(productPrefix), true));
    platform::debugLog(QStringLiteral("Want to create file with data at %1").arg(url));
    // The row appears at once, beside its source.
    addOrUpdateEntryWithURL(url, metadata, 0, version);
    std::unique_ptr<PDLDocument> document = makeDocument(url);
    document->setData(std::move(data));
    document->setMetadata(std::move(metadata));
    if (!document->save(PDLDocument::SaveOperation::forCreating)) {
        platform::debugLog(QStringLiteral("Failed to create file at %1").arg(url));
        // No package, no row.
        removeEntryWithURL(url);
        postUpdate();
        return false;
    }
    platform::debugLog(QStringLiteral("New project file created at %1").arg(url));
    return true;
}

bool DocumentManager::updateObject(const QString& fileName, std::shared_ptr<PDLData> data,
                                   std::shared_ptr<PDLMetadata> metadata)
{
    if (fileName.isEmpty()) {
        platform::debugLog(QStringLiteral("No filename!!!!!"));
        return false;
    }
    std::shared_ptr<PDLEntry> entry = getDocInObjects(fileName);
    QString url;
    if (entry) {
        url = entry->fileURL;
    } else {
        // Not listed (the list is being rebuilt, or the package is older than
        // the newest listed ones): the package on disk is still the project.
        const QString onDisk = getDocURL(fileName);
        if (onDisk.isEmpty() || !QFileInfo(onDisk).isDir()) {
            platform::debugLog(QStringLiteral("Expected doc %1 missing!!!!!").arg(fileName));
            return false;
        }
        url = onDisk;
    }
    platform::debugLog(QStringLiteral("SAVE updateObject at %1").arg(url));

    const std::shared_ptr<PDLMetadata> previousMetadata = entry ? entry->metadata : nullptr;
    const unsigned previousState = entry ? entry->state : 0;
    const std::optional<PDLFileVersion> previousVersion = entry ? entry->version : std::nullopt;
    addOrUpdateEntryWithURL(url, metadata, 0, PDLFileVersion::current(url));

    std::unique_ptr<PDLDocument> document = makeDocument(url);
    document->setData(std::move(data));
    document->setMetadata(std::move(metadata));
    const bool saved = document->save(PDLDocument::SaveOperation::forOverwriting);
    if (!saved) {
        platform::debugLog(QStringLiteral("SAVE updateObject error"));
        // The package keeps its old contents; so does its row.
        if (previousMetadata)
            addOrUpdateEntryWithURL(url, previousMetadata, previousState, previousVersion);
        else {
            removeEntryWithURL(url);
            postUpdate();
        }
    } else {
        const int index = indexOfEntryWithFileURL(url);
        if (index >= 0)
            objects[index]->version = PDLFileVersion::current(url);
    }
    if (!document->close())
        platform::debugLog(QStringLiteral("Failed to close %1").arg(url));
    return saved;
}

// Copy, import, delete --------------------------------------------------------------------

bool DocumentManager::copyProject(const QString& url)
{
    platform::debugLog(QStringLiteral("DocumentManager.copyProject"));
    std::unique_ptr<PDLDocument> source = makeDocument(url);
    if (!source->open()) {
        platform::debugLog(QStringLiteral("Failed to open %1").arg(url));
        return false;
    }
    const bool copied = copyNewObjectWithData(source->data(), source->metadata(), PDLFileVersion::current(url));
    if (!source->close())
        platform::debugLog(QStringLiteral("Failed to close %1").arg(url));
    return copied;
}

bool DocumentManager::importProject(const QString& url)
{
    std::unique_ptr<PDLDocument> source = makeDocument(url);
    if (!source->open()) {
        platform::debugLog(QStringLiteral("Failed to open %1").arg(url));
        return false;
    }
    std::shared_ptr<PDLData> data = source->data();
    std::shared_ptr<PDLMetadata> metadata = source->metadata();
    if (!source->close())
        platform::debugLog(QStringLiteral("Failed to close %1").arg(url));
    return createNewObjectWithData(std::move(data), std::move(metadata));
}

void DocumentManager::deleteProject(const QString& url)
{
    const int index = indexOfEntryWithFileURL(url);
    std::shared_ptr<PDLEntry> removed = index >= 0 ? objects[index] : nullptr;
    ++removalsInFlight_[url].count;
    std::weak_ptr<bool> alive = alive_;
    const DocumentManager* self = this;
    platform::Dispatch::global([self, alive, url, removed] {
        platform::debugLog(QStringLiteral("fileManager::shouldRemoveItemAtURL %1").arg(url));
        QString error;
        const bool gone = self->removeItemAtPath(url, &error);
        if (!gone) {
            platform::debugLog(QStringLiteral("fileManager::shouldProceedAfterError %1").arg(url));
            platform::debugLog(QStringLiteral("error fileManager %1 \n removeItemAtURL %2").arg(error, url));
        }
        platform::Dispatch::main([self, alive, url, removed, gone] {
            if (alive.expired() || !*alive.lock())
                return;
            auto* manager = const_cast<DocumentManager*>(self);
            Removal& removal = manager->removalsInFlight_[url];
            const bool listingSkipped = removal.listingSkipped;
            if (--removal.count <= 0)
                manager->removalsInFlight_.remove(url);
            if (gone || manager->indexOfEntryWithFileURL(url) >= 0)
                return;
            // The package is still there: so is its row. When a refresh
            // that ran meanwhile left it out, the package is read again.
            if (listingSkipped) {
                manager->loadDocAtURL(url);
            } else if (removed) {
                manager->objects.append(removed);
                manager->postUpdate();
            }
        });
    });
    removeEntryWithURL(url);
}
