/*
 * Stores a finished video in two separate places, the Documents folder and the photo library. The
 * Documents path is synchronous and answers through its return value. The library path may first
 * ask for access, then adds the asset, and reports through a completion that is posted to the main
 * queue on every route. An empty optional means success there, whereas it means failure for the
 * Documents path.
 */
#include "media/VideoSaving.h"

#include "platform/Services.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/files/Folders.h"
#include "platform/log/Log.h"
#include "platform/photos/PhotoLibrary.h"

#include <QDir>

namespace media {

std::optional<QUrl> saveVideoToDocuments(const QByteArray& data, const QString& fileName)
{
    const QString documents = platform::Services::current().folders().documents();
    // mkpath also succeeds when the folder already exists, so this fails only if the folder can't
    // be made.
    if (documents.isEmpty() || !QDir().mkpath(documents)) {
        platform::debugLog(QStringLiteral("Error: Unable to access documents directory."));
        return std::nullopt;
    }
    // The reduced name may come out empty; that is reported as an error instead of building a path
    // that would name the folder itself.
    const QString name = platform::plainFileName(fileName);
    QString error;
    if (name.isEmpty()) {
        error = QStringLiteral("no usable file name");
    } else {
        const QString path = QDir(documents).filePath(name);
        if (platform::writeFileAtomically(path, data, &error)) {
            platform::debugLog(QStringLiteral("Video saved successfully at path: ") + path);
            return QUrl::fromLocalFile(path);
        }
    }
    platform::debugLog(QStringLiteral("Error saving video: ") + error);
    return std::nullopt;
}

namespace {

void addToLibrary(const QUrl& fileUrl, VideoLibraryCompletion completion)
{
    platform::PhotoLibrary::shared().performChangesCreatingVideoAsset(
        fileUrl.toLocalFile(),
        [completion = std::move(completion)](std::optional<platform::PhotoAsset> asset, QString error) {
            // The outcome is copied into the posted block, because the callback's own arguments
            // are gone by the time it runs.
            platform::Dispatch::main([completion, saved = asset.has_value(), error] {
                std::optional<QString> failure;
                if (saved) {
                    platform::debugLog(QStringLiteral("saveVideoToAlbum - Saved successfully"));
                } else {
                    // A failure without text gets a general message, since an empty optional would
                    // tell the caller that the video was saved.
                    failure = error.isEmpty() ? QStringLiteral("The video could not be saved.") : error;
                    platform::debugLog(*failure);
                }
                if (completion)
                    completion(failure);
            });
        });
}

} // namespace

void saveVideoToPhotoLibrary(const QUrl& fileUrl, VideoLibraryCompletion completion)
{
    using platform::PhotoAuthorizationStatus;
    platform::PhotoLibrary& library = platform::PhotoLibrary::shared();
    const PhotoAuthorizationStatus status = library.authorizationStatus(platform::PhotoAccessLevel::readWrite);
    if (status == PhotoAuthorizationStatus::notDetermined) {
        // The answer is ignored on purpose: the save is tried either way, and a refusal comes back
        // as the library's error.
        library.requestAuthorization(platform::PhotoAccessLevel::readWrite,
                                     [fileUrl, completion = std::move(completion)](PhotoAuthorizationStatus) {
                                         platform::Dispatch::main(
                                             [fileUrl, completion] { addToLibrary(fileUrl, completion); });
                                     });
        // Without this return the old status would fall through to the refusal below, and the
        // caller would be answered twice.
        return;
    }
    if (status == PhotoAuthorizationStatus::authorized) {
        addToLibrary(fileUrl, std::move(completion));
        return;
    }
    // Refused access still answers, so that a caller waiting on the save
    // (a queue item, a job) can end.
    platform::Dispatch::main([completion = std::move(completion)] {
        // The completion defaults to an empty function, and calling an empty std::function throws.
        if (completion)
            completion(QStringLiteral("The photo library may not be changed."));
    });
}

} // namespace media
