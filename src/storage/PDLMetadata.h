// The light content of a project package, the part the project library
// lists: thumbnail, generation prompt and the file name of a generated video.
// Kept in the package as the keyed archive "photo.metadata" (class
// "PDLMetadata", root key "data").
#pragma once

#include "storage/PackageImageCoding.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class PDLMetadata {
public:
    PDLMetadata() = default;
    PDLMetadata(const QImage& thumbnail, const QString& prompt, const QString& videoFilename = {});

    // A null image when there is none.
    QImage thumbnail;
    QString prompt;
    QString videoFilename;
    // The bytes `thumbnail` was read from, for a record read from a package;
    // written back while the thumbnail is unchanged.
    package_coding::SourceBytes thumbnailSource;

    // The keyed archive with this record under "data" (keys "Version" 1,
    // "Thumbnail" as JPEG data or a null reference, "Prompt", "VideoFilename").
    QByteArray archive(QString* error = nullptr) const;
    // Reads such an archive; only the class "PDLMetadata" is accepted. Null
    // (with a reason in `error`) for anything else. An undecodable thumbnail,
    // or one that would take more than a few megabytes, becomes no thumbnail
    // (the reason in `warning`); a missing prompt or video name an empty text.
    static std::shared_ptr<PDLMetadata> unarchive(const QByteArray& bytes, QString* error = nullptr,
                                                  QString* warning = nullptr);
};
