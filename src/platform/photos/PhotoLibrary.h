// The photo library: a folder (Folders::photoLibrary(), by default
// ~/Pictures/Vistaloom) holding the saved pictures and videos and an index
// file ("index.json") that lists them in the order they were added. Access
// goes through an authorization status per access level (add-only and
// read-write), as on platforms that ask the user; on the desktop a request is
// granted unless a test has set another answer. Adding an asset needs either
// level authorized. Requests and changes complete on a global queue, like the
// platform's.
#pragma once

#include "platform/photos/PhotoLocation.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

enum class PhotoAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3, limited = 4 };

enum class PhotoAccessLevel { addOnly, readWrite };

// One file of an asset made of several (a paired photo: its movie and its still).
struct PhotoAssetResource {
    enum class Type { photo, pairedVideo };
    Type type = Type::photo;
    QString fileName;  // plain name inside the library folder
};

// What kind of picture an asset is, as far as the index records it.
// `unknown`: the index says nothing (the picture itself has to be asked).
enum class PhotoAssetKind { unknown, standard, depthEffect };

// What the index keeps of an added picture besides its file: whether the
// user marked it a favourite and what kind of picture it is.
struct PhotoAssetTraits {
    bool favorite = false;
    PhotoAssetKind kind = PhotoAssetKind::unknown;
};

// One entry of the index.
struct PhotoAsset {
    QString identifier;  // upper-case UUID text
    QString fileName;    // plain name inside the library folder
    QString mediaType;   // "image" or "video"
    QDateTime creationDate;
    // The name the asset was handed in under, one plain component; may be empty.
    QString originalFileName;
    // The files of a paired photo ("livePhoto") in the order they were added;
    // empty for other assets. `fileName` is then the still's file.
    QList<PhotoAssetResource> resources;
    bool favorite = false;
    // Where the picture was taken, from its EXIF GPS data when it was added;
    // the index may hold a coordinate that is not valid (see PhotoLocation).
    std::optional<PhotoLocation> location;
    PhotoAssetKind kind = PhotoAssetKind::unknown;
};

class PhotoLibrary {
public:
    static PhotoLibrary& shared();
    static void resetShared();

    explicit PhotoLibrary(QString folder);

    // Tidies what an add that was killed half-way left in the folder: its
    // ".part" copies are removed, and the finished pictures and videos named
    // like the library's own that no index entry lists are taken back into
    // the index (never removed). Nothing is touched while the index cannot
    // be read, nor any file younger than `sweepAgeSeconds` (an add may be
    // under way). Runs once when the shared library is made.
    void sweep();
    static constexpr int sweepAgeSeconds = 10 * 60;

    const QString& folder() const { return folder_; }

    PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level = PhotoAccessLevel::readWrite) const;
    // Sets the status in force at both levels, or at one (tests;
    // notDetermined makes the next request ask).
    void setAuthorizationStatus(PhotoAuthorizationStatus status);
    void setAuthorizationStatus(PhotoAuthorizationStatus status, PhotoAccessLevel level);
    // What a request answers while the level's status is notDetermined
    // (authorized by default), at both levels or at one.
    void setRequestAnswer(PhotoAuthorizationStatus answer);
    void setRequestAnswer(PhotoAuthorizationStatus answer, PhotoAccessLevel level);
    // Answers the level's status on a global queue; an undetermined status
    // becomes the level's request answer.
    void requestAuthorization(PhotoAccessLevel level, std::function<void(PhotoAuthorizationStatus)> completion);
    // How many requests found their level undetermined and so asked the user.
    int promptCount() const;

    // Adds the image as a new asset (PNG file plus index entry) on a global
    // queue; the completion gets the new asset or an error text. Refused
    // unless the status is authorized.
    void performChangesCreatingAsset(const QImage& image,
                                     std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);

    // Adds an encoded picture (PNG or JPEG) exactly as given, metadata and
    // all; `originalFileName`, when given, is kept in the index reduced to
    // one plain path component.
    // The picture's EXIF GPS coordinate, when it has one, becomes the asset's
    // location; `traits` are recorded as given.
    void performChangesCreatingImageAsset(const QByteArray& encoded, const QString& originalFileName,
                                          std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);
    void performChangesCreatingImageAsset(const QByteArray& encoded, const QString& originalFileName,
                                          const PhotoAssetTraits& traits,
                                          std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);
    // Adds the video file at `videoPath` (an MP4, M4V or QuickTime file),
    // copied into the library; the file itself stays where it is.
    void performChangesCreatingVideoAsset(const QString& videoPath,
                                          std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);
    // The plain save-to-album call: asks for add-only access when it is
    // undecided and, when authorized, adds the image's pixels as a PNG
    // without any text or metadata. Nothing is reported back.
    void saveImageToAlbum(const QImage& image);

    // Adds a paired photo as one asset of two resources, copied into the
    // library in the given order (the paired video first, then the photo).
    struct ResourceSource {
        PhotoAssetResource::Type type = PhotoAssetResource::Type::photo;
        QString path;
    };
    void performChangesCreatingPairedAsset(const QList<ResourceSource>& sources,
                                           std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);

    // Where an asset's file lies.
    QString filePath(const PhotoAsset& asset) const;
    QString filePath(const PhotoAssetResource& resource) const;

    // The index as it is on disk; empty when there is none or it cannot be
    // read. An unreadable index is never written over: the next added asset
    // first moves it aside to "index.unreadable-<UTC time>.json" (or, when
    // that fails, is refused).
    QList<PhotoAsset> assets() const;

private:
    bool addAsset(const QImage& image, PhotoAsset& asset, QString& error);
    // Writes the asset's file (`write` gets its full path) and appends its index entry.
    bool addFile(PhotoAsset& asset, const std::function<bool(const QString& path, QString& error)>& write,
                 QString& error);
    bool mayAdd() const;
    using Completion = std::function<void(std::optional<PhotoAsset> asset, QString error)>;
    void performAdding(std::function<bool(PhotoAsset& asset, QString& error)> add, Completion completion);

    QString folder_;
    mutable QMutex mutex_;
    PhotoAuthorizationStatus status_[2] = {PhotoAuthorizationStatus::notDetermined,
                                           PhotoAuthorizationStatus::notDetermined};
    PhotoAuthorizationStatus requestAnswer_[2] = {PhotoAuthorizationStatus::authorized,
                                                  PhotoAuthorizationStatus::authorized};
    int prompts_ = 0;
};

} // namespace platform
