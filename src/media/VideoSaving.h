// Where generated videos go: a file in the top level of the Documents folder
// and a copy in the photo library.
//
// - `saveVideoToDocuments` writes the bytes under the caller's name (reduced
//   to one plain path component), atomically: a reader sees the old file or
//   the whole new one, and a file of that name is replaced.
// - `saveVideoToPhotoLibrary` adds the file to the library as a new video
//   asset (the library copies it; the file stays). It asks for read-write
//   access when the user has not decided and then tries the save whatever the
//   answer, so a refusal comes back as the library's error. Its completion
//   always runs, later, on the main queue: with no error when the video was
//   saved, else with the error's text, also when access is refused.
// Both are called on the main thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace media {

std::optional<QUrl> saveVideoToDocuments(const QByteArray& data, const QString& fileName);

using VideoLibraryCompletion = std::function<void(const std::optional<QString>& error)>;
void saveVideoToPhotoLibrary(const QUrl& fileUrl, VideoLibraryCompletion completion = {});

} // namespace media
