/*
 * Moves a project's two records between memory and a package folder. Opening keeps only a tree of
 * the folder; each record is decoded from it at first use and then held, so setters change the
 * held record and nothing reaches the disk before a save. Saving builds a fresh tree from both
 * records, writes it under a hidden sibling name and renames it into place, with fallbacks for
 * file systems lacking the rename flags. What a killed save leaves behind is recognised by its
 * name and cleared or restored by the sweep, which must not run beside a save in that folder.
 */
#include "storage/PDLDocument.h"

#include "platform/log/Log.h"
#include "storage/PDLData.h"
#include "storage/PDLMetadata.h"
#include "storage/PackageImageCoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kMetadataFile = QStringLiteral("photo.metadata");
const QString kDataFile = QStringLiteral("photo.data");
const QString kQuickLookFolder = QStringLiteral("QuickLook");
const QString kThumbnailFile = QStringLiteral("Thumbnail.png");
const QString kPreviewFile = QStringLiteral("Preview.png");

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// renameat2 with `flags`; EINVAL/ENOSYS mean the file system cannot do it.
int renameWithFlags(const QString& from, const QString& to, unsigned flags)
{
    // The temporary byte arrays live until the whole call has ended, so both pointers stay valid
    // for it.
    return ::renameat2(AT_FDCWD, nativePath(from).constData(), AT_FDCWD, nativePath(to).constData(), flags);
}

// Tells a missing feature, where callers fall back to a plain rename, from a real failure, which
// they report.
bool flagsUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

// A rename is durable only once the folder holding the names is synced. Best effort: a failure
// here is ignored, as the rename itself has already happened.
void syncFolder(const QString& path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Hidden and without the package extension, so a half-written folder is
// never listed as a project.
QString stagingName(const QString& packageName)
{
    // For "a.vlm" this gives ".a.vlm.saving-<UUID>". The pattern in sweepInterruptedSaves()
    // matches this shape, so the two must change together.
    return QStringLiteral(".%1.saving-%2").arg(packageName, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

const QString kAsideSuffix = QStringLiteral(".old");

} // namespace

PDLDocument::PDLDocument(QString packagePath)
    : path_(QDir::cleanPath(std::move(packagePath)))
{
}

PDLDocument::~PDLDocument() = default;

QString PDLDocument::description() const
{
    // Cuts at the last dot only: "a.b.vlm" gives "a.b".
    return QFileInfo(path_).completeBaseName();
}

void PDLDocument::report(const QString& message)
{
    lastError_ = message;
    platform::platformLog(message);
}

bool PDLDocument::open()
{
    QString error;
    std::optional<PackageTree> tree = PackageTree::read(path_, &error);
    if (!tree) {
        // A failed open leaves the earlier tree, records and state bits as they were.
        report(QStringLiteral("Cannot open package %1: %2").arg(path_, error));
        return false;
    }
    loadFromContents(*tree);
    state_ = normal;
    return true;
}

bool PDLDocument::close()
{
    state_ |= closed;
    return true;
}

bool PDLDocument::loadFromContents(const PackageTree& contents, const QString&)
{
    // The flags are reset along with the pointers, otherwise the accessors would go on answering
    // the null records instead of decoding from the new tree.
    fileWrapper_ = contents;
    metadata_.reset();
    data_.reset();
    metadataLoaded_ = false;
    dataLoaded_ = false;
    return true;
}

std::shared_ptr<PDLMetadata> PDLDocument::metadata()
{
    // A flag rather than a null test, because null is a valid answer: an unreadable archive is
    // decoded and reported once, not at each call.
    if (!metadataLoaded_) {
        metadata_ = fileWrapper_ ? decodeObjectFromWrapperWithPreferredFilename(kMetadataFile)
                                 : std::make_shared<PDLMetadata>();
        metadataLoaded_ = true;
    }
    return metadata_;
}

std::shared_ptr<PDLData> PDLDocument::data()
{
    if (!dataLoaded_) {
        data_ = fileWrapper_ ? decodeObjectFromWrapperPDLData(kDataFile) : std::make_shared<PDLData>();
        dataLoaded_ = true;
    }
    return data_;
}

void PDLDocument::setMetadata(std::shared_ptr<PDLMetadata> metadata)
{
    metadata_ = std::move(metadata);
    // Marks the record as loaded so that metadata() does not decode over it. Setting null makes
    // the next save fail for lack of contents.
    metadataLoaded_ = true;
}

void PDLDocument::setData(std::shared_ptr<PDLData> data)
{
    data_ = std::move(data);
    dataLoaded_ = true;
}

void PDLDocument::encodeObject(const PDLMetadata& record, PackageTree& wrappers, const QString& preferredFilename)
{
    wrappers.addChild(preferredFilename, PackageTree::file(record.archive()));
}

void PDLDocument::encodeObject(const PDLData& record, PackageTree& wrappers, const QString& preferredFilename)
{
    wrappers.addChild(preferredFilename, PackageTree::file(record.archive()));
}

const PackageTree* PDLDocument::archiveFile(const QString& preferredFilename)
{
    if (!fileWrapper_ || !fileWrapper_->isFolder()) {
        report(QStringLiteral("Unexpected error: fileWrapper not a class"));
        return nullptr;
    }
    const PackageTree* child = fileWrapper_->child(preferredFilename);
    if (!child || !child->isRegularFile()) {
        // Kept as the last error but not logged, unlike the failures that go through report().
        lastError_ = QStringLiteral("%1 has no %2").arg(path_, preferredFilename);
        return nullptr;
    }
    // Points into fileWrapper_, so it is valid only until the next load or successful save
    // replaces the tree.
    return child;
}

std::shared_ptr<PDLMetadata> PDLDocument::decodeObjectFromWrapperWithPreferredFilename(const QString& preferredFilename)
{
    const PackageTree* file = archiveFile(preferredFilename);
    if (!file)
        return nullptr;
    QString error;
    const std::optional<QByteArray> bytes = file->contents(&error);
    QString warning;
    // Both steps fill the same error text, so the report below names whichever failed.
    std::shared_ptr<PDLMetadata> record = bytes ? PDLMetadata::unarchive(*bytes, &error, &warning) : nullptr;
    if (!record)
        report(QStringLiteral("Cannot read %1 of %2: %3").arg(preferredFilename, path_, error));
    else if (!warning.isEmpty())
        platform::platformLog(QStringLiteral("In %1 of %2 %3").arg(preferredFilename, path_, warning));
    return record;
}

std::shared_ptr<PDLData> PDLDocument::decodeObjectFromWrapperPDLData(const QString& preferredFilename)
{
    const PackageTree* file = archiveFile(preferredFilename);
    if (!file)
        return nullptr;
    QString error;
    const std::optional<QByteArray> bytes = file->contents(&error);
    QString warning;
    std::shared_ptr<PDLData> record = bytes ? PDLData::unarchive(*bytes, &error, &warning) : nullptr;
    if (!record)
        report(QStringLiteral("Cannot read %1 of %2: %3").arg(preferredFilename, path_, error));
    else if (!warning.isEmpty())
        platform::platformLog(QStringLiteral("In %1 of %2 %3").arg(preferredFilename, path_, warning));
    return record;
}

std::optional<PackageTree> PDLDocument::contentsForType(const QString&)
{
    const std::shared_ptr<PDLMetadata> meta = metadata();
    const std::shared_ptr<PDLData> content = data();
    // A record that could not be read stops the save here, before the disk is touched, so the
    // stored package is not replaced by one lacking that record.
    if (!meta || !content)
        return std::nullopt;
    // Starts from an empty folder: other files found in the loaded package are not carried over.
    PackageTree package = PackageTree::folder();
    encodeObject(*meta, package, kMetadataFile);
    encodeObject(*content, package, kDataFile);
    PackageTree quickLook = PackageTree::folder();
    // Without a thumbnail there is nothing to preview: the folder stays empty.
    const QByteArray thumbnail = package_coding::pngData(meta->thumbnail);
    if (!thumbnail.isEmpty()) {
        quickLook.addChild(kThumbnailFile, PackageTree::file(thumbnail));
        quickLook.addChild(kPreviewFile, PackageTree::file(package_coding::pngData(meta->thumbnail)));
    }
    package.addChild(kQuickLookFolder, quickLook);
    return package;
}

bool PDLDocument::writePackageFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return PackageTree::writeSyncedFile(path, bytes, error);
}

bool PDLDocument::save(SaveOperation operation)
{
    const std::optional<PackageTree> package = contentsForType();
    if (!package) {
        state_ |= savingError;
        report(QStringLiteral("Cannot save %1: no contents").arg(path_));
        return false;
    }
    const QFileInfo target(path_);
    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent)) {
        state_ |= savingError;
        report(QStringLiteral("Cannot save %1: cannot make folder %2").arg(path_, parent));
        return false;
    }
    // exists() follows links and is false for a broken one; isSymLink() makes such a name count as
    // taken too.
    const bool exists = target.exists() || target.isSymLink();
    if (operation == SaveOperation::forCreating && exists) {
        state_ |= savingError;
        report(QStringLiteral("Cannot save %1: a package already exists there").arg(path_));
        return false;
    }

    // A sibling of the target, because a rename cannot cross file systems.
    const QString staging = QDir(parent).filePath(stagingName(target.fileName()));
    QString error;
    const auto writer = [this](const QString& path, const QByteArray& bytes, QString* writeError) {
        return writePackageFile(path, bytes, writeError);
    };
    // The target has not been touched yet, so on failure dropping the staging folder is enough.
    if (!package->writeTo(staging, writer, &error)) {
        QDir(staging).removeRecursively();
        state_ |= savingError;
        report(QStringLiteral("Cannot save %1: %2").arg(path_, error));
        return false;
    }

    bool swapped = false;
    if (!exists) {
        // The flag makes the rename fail if something took the name after the check above. A plain
        // rename could replace an empty folder, hence the second existence test before the
        // fallback.
        if (renameWithFlags(staging, path_, RENAME_NOREPLACE) == 0) {
            swapped = true;
        } else if (flagsUnsupported(errno) && !QFileInfo::exists(path_)) {
            swapped = ::rename(nativePath(staging).constData(), nativePath(path_).constData()) == 0;
        }
        if (!swapped)
            error = errnoText(errno);
    } else {
        // One atomic exchange: the new package takes the name, the old one
        // moves to the staging name and is removed afterwards.
        if (renameWithFlags(staging, path_, RENAME_EXCHANGE) == 0) {
            swapped = true;
        } else if (flagsUnsupported(errno)) {
            // The file system cannot exchange: move the old package aside
            // first, so it is never destroyed before the new one is in place.
            const QString aside = staging + kAsideSuffix;
            // Between these two renames no package stands at the path. A process killed there
            // leaves the ".old" folder, from which the sweep restores the project.
            if (::rename(nativePath(path_).constData(), nativePath(aside).constData()) == 0) {
                if (::rename(nativePath(staging).constData(), nativePath(path_).constData()) == 0) {
                    swapped = true;
                    QDir(aside).removeRecursively();
                } else {
                    // Taken before the previous package is moved back, since that rename may
                    // overwrite errno.
                    error = errnoText(errno);
                    ::rename(nativePath(aside).constData(), nativePath(path_).constData());
                }
            } else {
                error = errnoText(errno);
            }
        } else {
            error = errnoText(errno);
        }
    }
    if (!swapped) {
        // In each failed case the staging name still holds the new package, not the previous one.
        QDir(staging).removeRecursively();
        state_ |= savingError;
        report(QStringLiteral("Cannot save %1: %2").arg(path_, error));
        return false;
    }
    syncFolder(parent);
    // After an exchange the staging name holds the previous package.
    if (QFileInfo::exists(staging))
        QDir(staging).removeRecursively();
    // Clears every bit, so a saved document also stops counting as closed or failed.
    state_ = normal;
    // The package on disk is now what was saved.
    fileWrapper_ = *package;
    return true;
}

int PDLDocument::sweepInterruptedSaves(const QString& folder)
{
    // Group 1 is the package name and group 2 the aside suffix: ".a.vlm.saving-<UUID>.old" gives
    // "a.vlm" and ".old", while a plain staging folder leaves group 2 empty.
    static const QRegularExpression leftover(QStringLiteral(
        "^\\.(.+\\.vlm)\\.saving-[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}(\\.old)?$"));
    const QDir dir(folder);
    int cleared = 0;
    // Hidden is required, as the leftovers' names start with a dot.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // A link to a folder passes the Dirs filter; following it would delete contents that lie
        // elsewhere.
        if (info.isSymLink() || !info.isDir())
            continue;
        const QString package = dir.filePath(match.captured(1));
        // When a package does hold the name, the swap had finished and the aside copy is removed
        // below like a staging folder.
        if (!match.captured(2).isEmpty() && !QFileInfo::exists(package) && !QFileInfo(package).isSymLink()) {
            // Stopped between moving the previous package aside and moving
            // the new one in: the previous package is the project.
            if (renameWithFlags(path, package, RENAME_NOREPLACE) == 0
                || (flagsUnsupported(errno) && ::rename(nativePath(path).constData(), nativePath(package).constData()) == 0)) {
                platform::platformLog(QStringLiteral("Restored %1 from an interrupted save").arg(package));
                ++cleared;
            } else {
                platform::platformLog(
                    QStringLiteral("Cannot restore %1 from %2: %3").arg(package, path, errnoText(errno)));
            }
            // Also reached after a failed restore, so the previous package is not removed below
            // and a later sweep can try again.
            continue;
        }
        if (QDir(path).removeRecursively()) {
            platform::platformLog(QStringLiteral("Removed %1, left by an interrupted save").arg(path));
            ++cleared;
        } else {
            platform::platformLog(QStringLiteral("Cannot remove %1, left by an interrupted save").arg(path));
        }
    }
    if (cleared)
        syncFolder(folder);
    return cleared;
}

QImage PDLDocument::photo()
{
    const std::shared_ptr<PDLData> content = data();
    return content ? content->photo : QImage();
}

QImage PDLDocument::maskImage()
{
    const std::shared_ptr<PDLData> content = data();
    return content ? content->maskImage : QImage();
}

void PDLDocument::setPhoto(const QImage& newPhoto)
{
    const std::shared_ptr<PDLData> content = data();
    // QImage compares pixels, so setting an equal picture keeps the current image, its source
    // bytes and the thumbnail.
    if (!content || content->photo == newPhoto)
        return;
    content->photo = newPhoto;
    const std::shared_ptr<PDLMetadata> meta = metadata();
    if (meta && !newPhoto.isNull()) {
        // A 300 x 300 scale-and-crop of the photo.
        const QImage scaled = newPhoto.scaled(300, 300, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the centre: a 4000 x 3000 photo is scaled to 400 x 300 and cut from x = 50.
        // Clearing the photo keeps the earlier thumbnail.
        meta->thumbnail = scaled.copy((scaled.width() - 300) / 2, (scaled.height() - 300) / 2, 300, 300);
    }
}

void PDLDocument::setMaskImage(const QImage& mask)
{
    const std::shared_ptr<PDLData> content = data();
    if (content && content->maskImage != mask)
        content->maskImage = mask;
}

void PDLDocument::setState(const QByteArray& stateData)
{
    // An empty array is still stored as present; only an unset value is archived as a null
    // reference.
    if (const std::shared_ptr<PDLData> content = data())
        content->stateData = stateData;
}

void PDLDocument::setImageProperties(const QByteArray& ipData)
{
    if (const std::shared_ptr<PDLData> content = data())
        content->ipData = ipData;
}

void PDLDocument::updateData(const PDLData& other)
{
    const std::shared_ptr<PDLData> content = data();
    if (!content)
        return;
    // A null photo means keep the current one, whereas absent state or properties clear those held
    // here. The mask and thumbnail are left alone.
    if (!other.photo.isNull())
        content->photo = other.photo;
    content->stateData = other.stateData;
    content->ipData = other.ipData;
}
