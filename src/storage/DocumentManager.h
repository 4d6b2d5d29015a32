// The project library: names new project packages, creates, overwrites,
// copies, imports and deletes them in the Documents folder, keeps the list of
// rows the home and projects screens show (the newest 300 packages at each
// refresh, plus whatever is created or loaded later; a package whose list
// record is damaged stays listed, see readForList), remembers the project
// open in the editor and the image file last opened, and announces every
// change of the list with the notification "updateDocumentLibrary".
//
// Package URLs are local paths. The list, the current names and every
// notification belong to the main thread; package listing and opening, and
// removals, run on global queues and come back through the main queue.
//
// There is no cloud container on this platform: the container lookup always
// answers "unavailable", so a stored "iCloudOn" only resets the three
// migration defaults and no project is ever copied from a container.
#pragma once

#include "storage/PDLEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PDLData;
class PDLDocument;
class PDLMetadata;

namespace platform {
class UserDefaults;
}

class DocumentManager {
public:
    // The library over the current services' Documents folder and user defaults.
    static DocumentManager& sharedDocumentManager();
    static DocumentManager& shared() { return sharedDocumentManager(); }
    static void resetShared();

    DocumentManager(QString documentsFolder, platform::UserDefaults& defaults);
    virtual ~DocumentManager();
    DocumentManager(const DocumentManager&) = delete;
    DocumentManager& operator=(const DocumentManager&) = delete;

    // The name of the notification posted on every change of the list.
    static constexpr const char* updateNotification = "updateDocumentLibrary";
    // Packages opened per refresh, newest first.
    static constexpr int maximumListed = 300;
    static constexpr const char* productPrefix = "Vistaloom";
    static constexpr const char* packageExtension = "vlm";

    // Naming and lookup.
    QString getDocFilename2() const;
    QString getDocFilename(const QString& prefix, bool uniqueInObjects) const;
    // The Documents folder path with the name appended; the name is reduced to
    // one plain path component first (empty when nothing usable is left).
    QString getDocURL(const QString& fileName) const;
    std::optional<QString> getCurrentDocumentURL() const;
    bool docNameExistsInObjects(const QString& fileName) const;
    std::shared_ptr<PDLEntry> getDocInObjects(const QString& fileName) const;
    int indexOfEntryWithFileURL(const QString& fileURL) const;
    QList<std::shared_ptr<PDLEntry>> getSortedObjects() const;
    QList<std::shared_ptr<PDLEntry>> getTopSortedObjects() const;

    // Creating and saving. Each answers whether the package was written.
    bool createNewObjectWithData(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata);
    bool createNewObjectWithData2(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                  const QString& url, const QString& fileName);
    bool createNewObjectWithData3(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                                  const QString& url, const QString& fileName);
    bool copyNewObjectWithData(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata,
                               const std::optional<PDLFileVersion>& version);
    // Writes over the named project. A project that is not (yet) in the list
    // is looked up in the Documents folder, so a save reaches the package
    // while the list is being rebuilt or when it is older than the newest 300.
    bool updateObject(const QString& fileName, std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata);

    // Starts the library; first clears what interrupted saves left in the
    // Documents folder (see PDLDocument::sweepInterruptedSaves).
    void initDocumentManager();
    void refresh();
    // Opens the package, reads its metadata, state and version, and adds or
    // updates its row on the main queue.
    void loadDocAtURL(const QString& url);
    void addOrUpdateEntryWithURL(const QString& url, std::shared_ptr<PDLMetadata> metadata, unsigned state,
                                 const std::optional<PDLFileVersion>& version);
    void removeEntryWithURL(const QString& url);
    bool copyProject(const QString& url);
    bool importProject(const QString& url);
    // Removes the row at once and the package on a global queue; when the
    // removal fails the row comes back. Until the removal has finished, a
    // refresh that still finds the package leaves it out of the list.
    void deleteProject(const QString& url);

    // The container lookup: answers on the main queue whether a container exists.
    void initializeiCloudAccessWithCompletion(std::function<void(bool available)> completion);

    // Migration defaults ("iCloudOn" stores false when read while absent).
    bool iCloudOn();

    QString localRoot;
    std::optional<QString> iCloudRoot;
    bool iCloudAvailable = false;
    bool enabled = false;
    QList<std::shared_ptr<PDLEntry>> objects;
    std::optional<QString> currentDocName;
    std::optional<QString> imageName;

    // Refreshes started so far; a listing that finishes after a newer refresh
    // has started adds nothing.
    quint64 refreshGeneration() const { return generation_; }

protected:
    // One document per operation; tests replace it to make saves fail.
    virtual std::unique_ptr<PDLDocument> makeDocument(const QString& path) const;
    // Removes a package folder (runs on a global queue).
    virtual bool removeItemAtPath(const QString& path, QString* error) const;

private:
    // What reading one package for the list yields.
    struct LoadedEntry {
        QString url;
        std::shared_ptr<PDLMetadata> metadata;
        unsigned state = 0;
        std::optional<PDLFileVersion> version;
        // Whether the package could be read at all (an unreadable folder is
        // left out of the list).
        bool listed = false;
        // The list record was rebuilt from this heavy record; the package
        // gets the rebuilt record when it is listed.
        std::shared_ptr<PDLData> rebuiltFrom;
        // Neither record shows the project: it is listed with the document
        // picture and cannot be opened.
        bool unreadable = false;
    };
    // Reads a package for the list (any thread). A list record that is
    // missing, damaged or without a thumbnail is rebuilt from the photo and
    // image properties of the heavy record when that is whole.
    LoadedEntry readForList(const QString& path) const;
    // Adds the row of a package read for the list (main thread), first
    // writing a rebuilt list record into the package while the package is
    // as it was read; the package keeps its date, so its place in the list.
    void listLoaded(LoadedEntry loaded);

    enum class CreateVariant { plain, setCurrent, keepCurrent };
    bool createNewObject(std::shared_ptr<PDLData> data, std::shared_ptr<PDLMetadata> metadata, const QString& url,
                         const QString& fileName, CreateVariant variant);
    void loadLocal();
    void postUpdate() const;
    void setDefault(const QString& key, bool value);

    platform::UserDefaults& defaults_;
    quint64 generation_ = 0;
    // Removals running on a global queue, per package (main thread only):
    // how many, and whether a refresh left the package out meanwhile.
    struct Removal {
        int count = 0;
        bool listingSkipped = false;
    };
    QHash<QString, Removal> removalsInFlight_;
    std::shared_ptr<bool> alive_;
};
