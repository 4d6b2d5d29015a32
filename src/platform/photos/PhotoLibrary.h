// The photo library: a folder (Folders::photoLibrary(), by default
// ~/Pictures/Vistaloom) holding the saved pictures and an index file
// ("index.json") that lists them in the order they were added. Access goes
// through an authorization status, as on platforms that ask the user; on the
// desktop a request is granted unless a test has set another answer.
// Requests and changes complete on a global queue, like the platform's.
#pragma once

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

// One entry of the index.
struct PhotoAsset {
    QString identifier;  // upper-case UUID text
    QString fileName;    // plain name inside the library folder
    QString mediaType;   // "image"
    QDateTime creationDate;
};

class PhotoLibrary {
public:
    static PhotoLibrary& shared();
    static void resetShared();

    explicit PhotoLibrary(QString folder);

    const QString& folder() const { return folder_; }

    PhotoAuthorizationStatus authorizationStatus(PhotoAccessLevel level = PhotoAccessLevel::readWrite) const;
    // Sets the status in force (tests; notDetermined makes the next request ask).
    void setAuthorizationStatus(PhotoAuthorizationStatus status);
    // What a request answers while the status is notDetermined (authorized by default).
    void setRequestAnswer(PhotoAuthorizationStatus answer);
    // Answers the status on a global queue; an undetermined status becomes the request answer.
    void requestAuthorization(PhotoAccessLevel level, std::function<void(PhotoAuthorizationStatus)> completion);

    // Adds the image as a new asset (PNG file plus index entry) on a global
    // queue; the completion gets the new asset or an error text. Refused
    // unless the status is authorized.
    void performChangesCreatingAsset(const QImage& image,
                                     std::function<void(std::optional<PhotoAsset> asset, QString error)> completion);

    // The index as it is on disk; empty when there is none or it cannot be
    // read. An unreadable index is never written over: the next added asset
    // first moves it aside to "index.unreadable-<UTC time>.json" (or, when
    // that fails, is refused).
    QList<PhotoAsset> assets() const;

private:
    bool addAsset(const QImage& image, PhotoAsset& asset, QString& error);

    QString folder_;
    mutable QMutex mutex_;
    PhotoAuthorizationStatus status_ = PhotoAuthorizationStatus::notDetermined;
    PhotoAuthorizationStatus requestAnswer_ = PhotoAuthorizationStatus::authorized;
};

} // namespace platform
