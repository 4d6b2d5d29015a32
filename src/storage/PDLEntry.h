// One row of the project library: a package's URL (a local path), its decoded
// list record, the document state when the row was made and the package's
// version (its modification date), which orders the library newest first.
#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class PDLMetadata;

// The file version of a package: when it was last changed on disk.
struct PDLFileVersion {
    QDateTime modificationDate;

    // The current version of the file or folder at `path`; nothing when it
    // does not exist.
    static std::optional<PDLFileVersion> current(const QString& path);
    bool operator==(const PDLFileVersion&) const = default;
};

class PDLEntry {
public:
    PDLEntry(QString fileURL, std::shared_ptr<PDLMetadata> metadata, unsigned state,
             std::optional<PDLFileVersion> version);

    // Selection mark of the projects browser's multi-select.
    bool isSelected = false;
    QString fileURL;
    std::shared_ptr<PDLMetadata> metadata;
    // PDLDocument::StateBits when the row was made.
    unsigned state = 0;
    std::optional<PDLFileVersion> version;

    // The package's file name without its extension.
    QString description() const;
    // The package's file name (last path component).
    QString fileName() const;
};
