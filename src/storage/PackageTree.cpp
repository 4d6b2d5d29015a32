/*
 * Holds a package as a tree of values, read from a folder or built in memory, and writes it out as
 * a new folder. Reading lists all folders at once but notes only the path and size limit of each
 * file; contents() fetches the bytes on request and checks the file again. Writing walks the tree
 * and hands the files to a writer given by the caller, so the children of a tree read from disk
 * need their source files until then.
 */
#include "storage/PackageTree.h"

#include "platform/files/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns false so that a failing caller can set the message and return in one statement.
bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

// Fills `tree` by recursion. `entries` is shared by reference, so its limit covers the whole
// package, not one folder. A failure can leave `tree` partly filled; read() then drops it.
bool PackageTree::readFolder(const QString& path, PackageTree& tree, int depth, int& entries, QString* error,
                             const Limits& limits)
{
    // The package folder itself is depth 1, so with a limit of 4 a folder at depth 4 is still
    // listed and one inside it fails the read.
    if (depth > limits.maxDepth)
        return fail(error, QStringLiteral("package nested too deeply"));
    const QDir dir(path);
    // Hidden and System also bring in dot files, broken links and special files, so that these are
    // counted and tested below instead of being passed over.
    const QFileInfoList infos =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (++entries > limits.maxEntries)
            return fail(error, QStringLiteral("package holds too many entries"));
        const QString name = info.fileName();
        // A name that would have to be altered is refused, not renamed, so the keys of a tree read
        // from disk equal the names there.
        if (platform::plainFileName(name) != name)
            return fail(error, QStringLiteral("unusable name in package: %1").arg(name));
        // Must come before isDir() and isFile(), which follow a link and describe its target.
        if (info.isSymLink())
            return fail(error, QStringLiteral("link in package: %1").arg(name));
        if (info.isDir()) {
            PackageTree child = PackageTree::folder();
            if (!readFolder(info.filePath(), child, depth + 1, entries, error, limits))
                return false;
            tree.children_.insert(name, child);
        } else if (info.isFile()) {
            if (info.size() > limits.maxFileBytes)
                return fail(error, QStringLiteral("file too large in package: %1").arg(name));
            // The bytes are read on first use.
            PackageTree child;
            child.sourcePath_ = info.filePath();
            child.maxFileBytes_ = limits.maxFileBytes;
            tree.children_.insert(name, child);
        } else {
            return fail(error, QStringLiteral("unexpected entry in package: %1").arg(name));
        }
    }
    return true;
}

PackageTree PackageTree::file(const QByteArray& contents)
{
    PackageTree tree;
    // Having a value here, even an empty array, makes contents() return it without looking at a
    // path.
    tree.bytes_ = contents;
    return tree;
}

PackageTree PackageTree::folder()
{
    PackageTree tree;
    tree.folder_ = true;
    return tree;
}

void PackageTree::addChild(const QString& name, const PackageTree& child)
{
    const QString plain = platform::plainFileName(name);
    // A call on a file node, or with a name that has no plain form, changes nothing. A child
    // already held under the name is replaced.
    if (folder_ && !plain.isEmpty())
        children_.insert(plain, child);
}

const PackageTree* PackageTree::child(const QString& name) const
{
    const auto it = children_.constFind(name);
    // The pointer leads into the map, so it holds only while this folder lives and its children
    // stay unchanged.
    return it == children_.constEnd() ? nullptr : &*it;
}

QStringList PackageTree::childNames() const
{
    return children_.keys();
}

std::optional<PackageTree> PackageTree::read(const QString& path, QString* error, const Limits& limits)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        fail(error, QStringLiteral("not a package folder: %1").arg(path));
        return std::nullopt;
    }
    PackageTree tree = folder();
    int entries = 0;
    if (!readFolder(path, tree, 1, entries, error, limits))
        return std::nullopt;
    return tree;
}

std::optional<QByteArray> PackageTree::contents(QString* error) const
{
    if (folder_) {
        fail(error, QStringLiteral("a folder has no contents"));
        return std::nullopt;
    }
    if (bytes_)
        return bytes_;
    // The listing may be old by now, so link, type and size are tested again before the file is
    // opened.
    const QFileInfo info(sourcePath_);
    if (info.isSymLink() || !info.isFile() || info.size() > maxFileBytes_) {
        fail(error, QStringLiteral("package file changed or too large: %1").arg(sourcePath_));
        return std::nullopt;
    }
    QFile file(sourcePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    // Read what the listing measured, and one byte more to notice a file that
    // grew since: a buffer the size of the whole limit is never reserved.
    const qint64 expected = info.size();
    // With a measured size of 100, up to 101 bytes are asked for: 100 are accepted, while 99 or
    // 101 mean the file changed.
    QByteArray bytes = file.read(expected + 1);
    if (bytes.size() != expected) {
        fail(error, QStringLiteral("package file changed while reading: %1").arg(sourcePath_));
        return std::nullopt;
    }
    return bytes;
}

bool PackageTree::writeSyncedFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    // NewOnly makes the open fail on an existing path, so no file is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // flush() only hands Qt's buffer to the system; fsync() asks the system to put it on the disk.
    if (::fsync(file.handle()) != 0)
        return fail(error, QStringLiteral("%1: cannot flush to disk").arg(path));
    return true;
}

bool PackageTree::writeTo(const QString& path, const FileWriter& writeFile, QString* error) const
{
    if (!folder_)
        return writeFile(path, bytes_.value_or(QByteArray()), error);
    // Makes one level only and fails on an existing folder, so the parent must exist and nothing
    // is merged into an older package.
    if (!QDir().mkdir(path))
        return fail(error, QStringLiteral("cannot make folder %1").arg(path));
    for (auto it = children_.constBegin(); it != children_.constEnd(); ++it) {
        const QString childPath = QDir(path).filePath(it.key());
        if (it->folder_) {
            if (!it->writeTo(childPath, writeFile, error))
                return false;
        } else {
            // Bytes loaded from disk are let go at the end of each turn, so they do not pile up. A
            // failure returns at once and leaves what was already written in place.
            const std::optional<QByteArray> bytes = it->contents(error);
            if (!bytes || !writeFile(childPath, *bytes, error))
                return false;
        }
    }
    // Make the folder's entries durable too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}
