// The last editing session (base photo, painted mask, image properties,
// element set, open project's file name) and the session-wide settings
// (export image format, image size, UI sounds, the two autosave switches).
// Settings and the image properties live in user defaults; the two images
// are PNG files in the Documents folder. The element set, which carries the
// pictures of every element and can grow far beyond what the user-defaults
// file may hold, is a binary property list of its own beside them
// ("SessionEffectLayers.plist", written atomically); a set stored in user
// defaults by earlier versions is read from there once and moved to the file.
// The element set is written in the background: `save` hands the current set
// to a writer and returns; sets handed over while a write runs are coalesced
// to the latest. `flushElements` (run at quit, on destruction and before the
// set is read back) writes what is still waiting and waits for it.
// An element set that cannot be read is moved aside, never written over.
// The store is passive: others set its fields and call its save operations.
#pragma once

#include "model/ElementState.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct OEImageProperties;
class VersionTracker;

namespace platform {
class UserDefaults;
}

class SessionManager {
public:
    // The application's store over the current services and `VersionTracker::shared()`.
    static SessionManager& shared();
    static void resetShared();
    // Lands the application store's waiting element set, if the store exists.
    static void flushShared();

    // `documentsFolder` is where the two cache images live; `versions` tells
    // whether this is the first launch of a new application version.
    SessionManager(platform::UserDefaults& defaults, QString documentsFolder, const VersionTracker& versions);
    ~SessionManager();

    // Finds the Documents folder and reads the availability flags.
    void initSession();
    // Reads the settings, and the cache images and records when a session is available.
    void loadSession();
    // Writes `image` to "SessionImageCache.png" and stores the availability flag.
    void saveImage();
    // The same in two halves, for a write off the main thread: a task that
    // encodes the current `image` and writes it (any thread; true when the
    // file landed; nothing to do without an image or folder), and the step
    // that records the outcome in the flags and user defaults (main thread).
    std::function<bool()> imageWriteTask() const;
    void imageWriteLanded(bool written);
    // Writes `maskImage` to "SessionMaskCache.png".
    void saveMask();
    // Writes the settings keys and the project file name, and hands the
    // element set to the background writer.
    void save();
    // Writes the element set still waiting, if any, on the calling thread
    // after a write in progress has finished; true when the file holds the
    // latest set handed over (or nothing was ever handed over).
    bool flushElements();
    // Makes the render core's live image properties the session's (the very
    // record, not a copy) and stores them.
    void saveImageProperties();

    // True when the standard user defaults hold an object for `key`.
    static bool isKeyPresentInUserDefaults(const QString& key);

    std::optional<QString> localRoot;
    bool sessionAvailable = false;
    bool imageStored = false;
    bool maskStored = false;
    // Absent images are null images.
    QImage image;
    std::shared_ptr<OEImageProperties> imageProperties;
    ElementStateSet elements;
    QImage depthMap;
    QImage nearFieldMap;
    bool depthMapStored = false;
    bool depthMapAvailable = false;
    QImage maskImage;
    // 2 = PNG, any other value = JPEG.
    qint64 defaultImageFormat = 2;
    qint64 defaultImageSize = 0;
    std::optional<QString> projectFilename;
    bool defaultPlaySounds = true;
    bool defaultAutosave = true;
    bool defaultAutosaveProject = true;

    // The element-set file, and its largest accepted size (read and write).
    static constexpr const char* elementsFileName = "SessionEffectLayers.plist";
    static constexpr qint64 maxElementsFileBytes = 1024LL * 1024 * 1024;

private:
    void loadSettings();
    void loadElements();
    // Keeps bytes that could not be read in a file of their own beside the
    // element-set file; false when they could not be written.
    bool keepUnreadableElements(const QByteArray& bytes, const QString& reason);
    QString elementsPath() const;
    // Moves the set a landed write has replaced out of user defaults.
    void dropLegacyElementsKey();

    platform::UserDefaults& defaults_;
    QString documentsFolder_;
    const VersionTracker& versions_;
    // An element-set file that could not be read nor moved aside: never save over it.
    bool protectElementsFile_ = false;

    struct ElementsWriter;
    std::shared_ptr<ElementsWriter> writer_;
};
