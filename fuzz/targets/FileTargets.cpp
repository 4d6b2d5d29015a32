// Readers of files on disk: a project package (a folder built from the
// input) opened as the project library opens it, and the user-defaults file
// read as at start-up (the store itself, the version history, the session
// settings and the notes kept in it).
//
// A package input is a list of entries, each
//     kind (1 byte: 'f' file, 'd' folder, 'l' link, 'p' FIFO)
//     name length (1 byte), name (a relative path, "/" between parts)
//     content length (2 bytes, big-endian), content
// Links point at a plain name beside them; names that would leave the
// package are dropped, so the input never touches anything outside the
// scratch folder.
#include "targets/Targets.h"

#include "FuzzTargets.h"
#include "common/VersionTracker.h"
#include "model/ElementState.h"
#include "model/OEImageProperties.h"
#include "model/SessionManager.h"
#include "platform/defaults/UserDefaults.h"
#include "storage/Notes.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "storage/PackageTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace fuzz {

namespace {

constexpr int kMaxPackageEntries = 64;

// A fresh, empty folder under the scratch folder.
QString freshFolder(const QString& name)
{
    QDir dir(scratchFolder() + QLatin1Char('/') + name);
    dir.removeRecursively();
    require(QDir().mkpath(dir.path()), "cannot make a scratch folder");
    return dir.path();
}

bool plainParts(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QChar(0)))
            return false;
    }
    return !parts.isEmpty() && parts.size() <= 6;
}

void buildPackage(const QByteArray& input, const QString& root)
{
    qsizetype pos = 0;
    const auto* d = reinterpret_cast<const uchar*>(input.constData());
    for (int entries = 0; entries < kMaxPackageEntries && pos + 2 <= input.size(); ++entries) {
        const char kind = char(d[pos]);
        const int nameLength = d[pos + 1];
        pos += 2;
        if (pos + nameLength + 2 > input.size())
            return;
        const QString name = QString::fromUtf8(input.constData() + pos, nameLength);
        pos += nameLength;
        const int length = (d[pos] << 8) | d[pos + 1];
        pos += 2;
        const QByteArray content = input.mid(pos, length);
        pos += content.size();
        if (!plainParts(name))
            continue;
        const QString path = root + QLatin1Char('/') + name;
        const QString parent = QFileInfo(path).absolutePath();
        QDir().mkpath(parent);
        switch (kind) {
        case 'd':
            QDir().mkpath(path);
            break;
        case 'l': {
            const QString target = QString::fromUtf8(content);
            if (plainParts(target) && !target.contains(QLatin1Char('/')))
                (void)::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData());
            break;
        }
        case 'p':
            (void)::mkfifo(QFile::encodeName(path).constData(), 0600);
            break;
        default: {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
            break;
        }
        }
    }
}

void appendEntry(QByteArray& out, char kind, const QString& name, const QByteArray& content)
{
    const QByteArray utf8 = name.toUtf8();
    out.append(kind);
    out.append(char(utf8.size()));
    out.append(utf8);
    out.append(char((content.size() >> 8) & 0xff));
    out.append(char(content.size() & 0xff));
    out.append(content);
}

// A package folder as an input of the form above (files up to 64 KB).
QByteArray packageInput(const QString& root)
{
    QByteArray out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isDir()) {
            appendEntry(out, 'd', name, {});
        } else {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                appendEntry(out, 'f', name, file.read(0xffff));
        }
    }
    return out;
}

} // namespace

namespace {

// Every file of a package tree is read into a buffer the size of what it
// holds. One the size of the whole read limit for each file (1 GB) is only
// slow in an ordinary build, but stalls a sanitizer run and exhausts memory
// when many are kept; the byte count shows it either way. A buffer may grow
// to about twice what it holds while it is read, which is far below that.
void checkPackageFileReads(const PackageTree& tree, int depth = 0)
{
    if (tree.isRegularFile()) {
        const std::optional<QByteArray> bytes = tree.contents();
        if (bytes)
            require(bytes->capacity() <= 2 * bytes->size() + 64 * 1024,
                    "a package file was read into a buffer far larger than the file");
        return;
    }
    if (depth > PackageLimits().maxDepth)
        return;
    for (const QString& name : tree.childNames())
        if (const PackageTree* child = tree.child(name))
            checkPackageFileReads(*child, depth + 1);
}

} // namespace

void runProjectPackage(const QByteArray& input)
{
    const QString root = freshFolder(QStringLiteral("package")) + QStringLiteral("/Vistaloom_fuzz.vlm");
    QDir().mkpath(root);
    buildPackage(input, root);
    if (const std::optional<PackageTree> tree = PackageTree::read(root))
        checkPackageFileReads(*tree);
    PDLDocument document(root);
    if (document.open()) {
        if (const auto metadata = document.metadata())
            (void)metadata->thumbnail.size();
        if (const auto data = document.data()) {
            if (data->stateData)
                (void)decodeElementStateSet(*data->stateData);
            if (data->ipData)
                (void)OEImageProperties::fromBinaryPlist(*data->ipData);
        }
        (void)document.photo();
        (void)document.maskImage();
        document.close();
    }
    QDir(root).removeRecursively();
}

QList<QByteArray> seedsProjectPackage()
{
    QList<QByteArray> seeds;
    const QString folder = freshFolder(QStringLiteral("package-seeds"));
    for (int i = 0; i < 2; ++i) {
        const QString path = folder + QStringLiteral("/Vistaloom_seed%1.vlm").arg(i);
        PDLDocument document(path);
        document.setMetadata(std::make_shared<PDLMetadata>(samplePicture(8, 8), QStringLiteral("prompt %1").arg(i)));
        auto data = std::make_shared<PDLData>(samplePicture(12 + i, 9));
        if (i == 1) {
            data->maskImage = samplePicture(12 + i, 9).convertToFormat(QImage::Format_Grayscale8);
            data->ipData = OEImageProperties().toBinaryPlist();
            data->stateData = encodeElementStateSet({});
        }
        document.setData(data);
        require(document.save(PDLDocument::SaveOperation::forCreating), "cannot save a seed package");
        seeds.append(packageInput(path));
    }
    QDir(folder).removeRecursively();
    return seeds;
}

void runDefaultsFile(const QByteArray& input)
{
    const QString folder = freshFolder(QStringLiteral("defaults"));
    const QString path = folder + QStringLiteral("/defaults.plist");
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(input) == input.size(), "cannot write the input");
    }
    const std::shared_ptr<platform::UserDefaults> defaults = platform::UserDefaults::open(path);
    for (const QString& key : defaults->keys())
        (void)defaults->object(key).toBinary();

    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    VersionTracker versions(*defaults, VersionTracker::bundleVersion(), VersionTracker::bundleBuild(),
                            [now] { return now; });
    SessionManager session(*defaults, folder + QStringLiteral("/Documents"), versions);
    session.initSession();
    session.loadSession();
    (void)loadNotes(*defaults, QString::fromLatin1(Notes::storageKey));

    // Whatever was read, the store can still be written: a value the reader
    // took must never make every later save fail.
    require(defaults->setString(QStringLiteral("fuzz"), QStringLiteral("written")),
            "the defaults store cannot be written after reading this file");
    const std::shared_ptr<platform::UserDefaults> again = platform::UserDefaults::open(path);
    require(again->stringValue(QStringLiteral("fuzz")) == QLatin1String("written"),
            "a write to the defaults store does not read back");
}

QList<QByteArray> seedsDefaultsFile()
{
    const QString folder = freshFolder(QStringLiteral("defaults-seeds"));
    const QString path = folder + QStringLiteral("/defaults.plist");
    {
        const std::shared_ptr<platform::UserDefaults> defaults = platform::UserDefaults::open(path);
        defaults->setBool(QStringLiteral("SessionAvailableKey"), true);
        defaults->setInteger(QStringLiteral("SessionDefaultImageFormat"), 2);
        defaults->setStringList(QStringLiteral("recent"), {QStringLiteral("a"), QStringLiteral("b")});
        defaults->setData(QStringLiteral("SessionImagePropertiesKey"), OEImageProperties().toBinaryPlist());
        defaults->setData(QStringLiteral("SessionEffectLayersKey"), seedsElementState().value(0));
        Notes notes(*defaults, {Note::make(QStringLiteral("title"), QStringLiteral("body"))});
        notes.save();
    }
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "cannot read the seed defaults file");
    const QByteArray bytes = file.readAll();
    QDir(folder).removeRecursively();
    return {bytes};
}

} // namespace fuzz
