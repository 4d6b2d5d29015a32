// The tree of one document package: regular files with their bytes and
// folders with their children, keyed by plain file names. Built in memory
// when a package is written; read from disk (bounded, no links followed,
// file bytes read on first use) when a package is opened.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Bounds on what is read from a package on disk.
struct PackageLimits {
    qint64 maxFileBytes = 1024LL * 1024 * 1024;
    int maxEntries = 256;
    int maxDepth = 4;
};

class PackageTree {
public:
    using Limits = PackageLimits;

    static PackageTree file(const QByteArray& contents);
    static PackageTree folder();

    // Reads the folder at `path`. Only plain names, regular files and
    // folders are taken; links and anything else make the read fail, as do
    // too many entries or too deep a tree. File bytes are read on first use.
    static std::optional<PackageTree> read(const QString& path, QString* error = nullptr,
                                           const PackageLimits& limits = PackageLimits());

    bool isFolder() const { return folder_; }
    bool isRegularFile() const { return !folder_; }

    // Folder: children by name. A name is reduced to one plain component.
    void addChild(const QString& name, const PackageTree& child);
    const PackageTree* child(const QString& name) const;
    QStringList childNames() const;

    // File bytes; nothing when the file cannot be read back or has grown
    // beyond the limit since the tree was made.
    std::optional<QByteArray> contents(QString* error = nullptr) const;

    // Writes the tree as a new folder at `path` (which must not exist), each
    // file flushed to disk. `writeFile` writes one file (tests replace it).
    using FileWriter = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;
    bool writeTo(const QString& path, const FileWriter& writeFile, QString* error = nullptr) const;
    static bool writeSyncedFile(const QString& path, const QByteArray& bytes, QString* error);

private:
    static bool readFolder(const QString& path, PackageTree& tree, int depth, int& entries, QString* error,
                           const Limits& limits);

    bool folder_ = false;
    // In-memory contents, or the path to read them from.
    std::optional<QByteArray> bytes_;
    QString sourcePath_;
    qint64 maxFileBytes_ = 0;
    QMap<QString, PackageTree> children_;
};
