// One project package on disk, a folder "<product>_<UUID>.vlm" holding the
// keyed archives "photo.metadata" and "photo.data" and a "QuickLook" folder
// with "Thumbnail.png" and "Preview.png". A document lives for one operation:
// made for a package path, then either given records and saved, or opened,
// read and closed.
//
// Saving is atomic: the package is written into a hidden sibling folder and
// then swapped in with one rename, so a crash mid-save leaves the previous
// package whole. Opening reads the folder within bounds and never changes it;
// the archives are decoded lazily, accepting only their own record class.
#pragma once

#include "storage/PackageTree.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class PDLData;
class PDLMetadata;

class PDLDocument {
public:
    enum class SaveOperation {
        // Makes a new package; fails when one already exists at the path.
        forCreating,
        // Replaces the package at the path (or makes it when there is none).
        forOverwriting,
    };

    // Bits of the document state, as the project library records them.
    enum StateBits : unsigned {
        normal = 0,
        closed = 1,
        inConflict = 2,
        savingError = 4,
        editingDisabled = 8,
    };

    explicit PDLDocument(QString packagePath);
    virtual ~PDLDocument();

    const QString& fileURL() const { return path_; }
    // The package's file name without its extension.
    QString description() const;
    unsigned documentState() const { return state_; }
    // Why the last open, save or decode failed.
    const QString& lastError() const { return lastError_; }

    // Reads the package folder (bounded; links refused) and keeps its tree.
    bool open();
    // Ends the operation; the document can be opened again.
    bool close();
    // Builds the package from `metadata` and `data` and swaps it in.
    bool save(SaveOperation operation);

    // Clears what saves stopped part-way (a killed process) left in `folder`:
    // hidden staging folders of our own naming (".<package>.saving-<UUID>")
    // are removed; a previous package moved aside (the same name ending in
    // ".old") goes back to its name when no package took it, and is removed
    // otherwise. Nothing else is touched. Call it while no save runs in the
    // folder. Answers how many leftovers were cleared.
    static int sweepInterruptedSaves(const QString& folder);

    // The package tree, or nothing when the records are missing.
    std::optional<PackageTree> contentsForType(const QString& typeName = QString());
    // Keeps `contents` and drops the decoded records; always succeeds.
    bool loadFromContents(const PackageTree& contents, const QString& typeName = QString());

    // Lazily decoded records. A document that has never loaded a package
    // answers empty records; an unreadable archive answers null (and the
    // answer is kept until the next load).
    std::shared_ptr<PDLMetadata> metadata();
    std::shared_ptr<PDLData> data();
    void setMetadata(std::shared_ptr<PDLMetadata> metadata);
    void setData(std::shared_ptr<PDLData> data);

    // Archives a record under the root key "data" as a regular file.
    static void encodeObject(const PDLMetadata& record, PackageTree& wrappers, const QString& preferredFilename);
    static void encodeObject(const PDLData& record, PackageTree& wrappers, const QString& preferredFilename);
    // Reads one archive of the loaded package; null on any failure.
    std::shared_ptr<PDLMetadata> decodeObjectFromWrapperWithPreferredFilename(const QString& preferredFilename);
    std::shared_ptr<PDLData> decodeObjectFromWrapperPDLData(const QString& preferredFilename);

    // Forwarding readers of the data record.
    QImage photo();
    QImage maskImage();
    // Convenience writers of the data record.
    void setPhoto(const QImage& photo);
    void setMaskImage(const QImage& mask);
    void setState(const QByteArray& stateData);
    void setImageProperties(const QByteArray& ipData);
    void updateData(const PDLData& other);

protected:
    // Writes one file of a package being saved; tests replace it to fail or
    // stop part-way.
    virtual bool writePackageFile(const QString& path, const QByteArray& bytes, QString* error);

private:
    const PackageTree* archiveFile(const QString& preferredFilename);
    void report(const QString& message);

    QString path_;
    std::optional<PackageTree> fileWrapper_;
    std::shared_ptr<PDLMetadata> metadata_;
    std::shared_ptr<PDLData> data_;
    bool metadataLoaded_ = false;
    bool dataLoaded_ = false;
    unsigned state_ = closed;
    QString lastError_;
};
