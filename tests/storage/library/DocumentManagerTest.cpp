// The project library: listing the newest packages, creating, overwriting,
// copying, importing and deleting, the notification, the migration
// defaults on a platform without a cloud container, and packages whose list
// record is damaged.
#include "storage/DocumentManager.h"

#include "model/OEImageProperties.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/files/Folders.h"
#include "platform/notify/NotificationCenter.h"
#include "storage/PDLData.h"
#include "storage/PDLDocument.h"
#include "storage/PDLMetadata.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class FailingSaveDocument : public PDLDocument {
public:
    using PDLDocument::PDLDocument;

protected:
    bool writePackageFile(const QString&, const QByteArray&, QString* error) override
    {
        if (error)
            *error = QStringLiteral("disk full");
        return false;
    }
};

// A library whose saves or removals can be made to fail.
class TestLibrary : public DocumentManager {
public:
    using DocumentManager::DocumentManager;
    bool failSaves = false;
    bool failRemovals = false;

protected:
    std::unique_ptr<PDLDocument> makeDocument(const QString& path) const override
    {
        if (failSaves)
            return std::make_unique<FailingSaveDocument>(path);
        return DocumentManager::makeDocument(path);
    }
    bool removeItemAtPath(const QString& path, QString* error) const override
    {
        if (failRemovals) {
            *error = QStringLiteral("busy");
            return false;
        }
        return DocumentManager::removeItemAtPath(path, error);
    }
};

QImage solid(QColor colour, int w = 4, int h = 3)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

std::shared_ptr<PDLMetadata> metadata(const QString& prompt)
{
    return std::make_shared<PDLMetadata>(solid(Qt::red), prompt);
}

std::shared_ptr<PDLData> data() { return std::make_shared<PDLData>(solid(Qt::blue)); }

void setModificationTime(const QString& path, qint64 secondsSinceEpoch)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = secondsSinceEpoch;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

class LibraryTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        documents = services().folders().documents();
        QDir().mkpath(documents);
        library = std::make_unique<TestLibrary>(documents, services().defaults());
        token = platform::NotificationCenter::shared().observe(
            DocumentManager::updateNotification, nullptr, [this](const QString&, const QVariantMap&) { ++posts; });
    }
    void TearDown() override { platform::NotificationCenter::shared().remove(token); }

    // Writes a package directly (not through the library).
    QString writePackage(const QString& name, const QString& prompt, qint64 mtime = 0)
    {
        const QString path = QDir(documents).filePath(name);
        PDLDocument document(path);
        document.setData(data());
        document.setMetadata(metadata(prompt));
        EXPECT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
        if (mtime)
            setModificationTime(path, mtime);
        return path;
    }

    // A copy of the package at `source` under a new name (cheaper than a save).
    QString copyPackage(const QString& source, const QString& name, qint64 mtime)
    {
        const QString path = QDir(documents).filePath(name);
        std::error_code error;
        std::filesystem::copy(source.toStdString(), path.toStdString(), std::filesystem::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();
        setModificationTime(path, mtime);
        return path;
    }

    QString promptOnDisk(const QString& path)
    {
        PDLDocument document(path);
        if (!document.open())
            return QStringLiteral("<unreadable>");
        auto record = document.metadata();
        return record ? record->prompt : QStringLiteral("<none>");
    }

    void start()
    {
        library->initDocumentManager();
        clock().runAll();
    }

    QString documents;
    std::unique_ptr<TestLibrary> library;
    int token = 0;
    int posts = 0;
};

} // namespace

TEST_F(LibraryTest, ListsTheNewest300AndStillSavesOverTheOldest)
{
    const qint64 base = 1'600'000'000;
    QStringList names;
    for (int i = 0; i < 301; ++i) {
        names.append(QStringLiteral("Vistaloom_%1.vlm").arg(i, 4, 10, QLatin1Char('0')));
        if (i == 0)
            writePackage(names.last(), QStringLiteral("p0"), base);
        else
            copyPackage(QDir(documents).filePath(names.first()), names.last(), base + i * 60);
    }
    start();

    ASSERT_EQ(library->objects.size(), 300);
    EXPECT_FALSE(library->docNameExistsInObjects(names.first()));
    const auto sorted = library->getSortedObjects();
    EXPECT_EQ(sorted.first()->fileName(), names.last());
    EXPECT_EQ(sorted.last()->fileName(), names[1]);
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted[i - 1]->version->modificationDate, sorted[i]->version->modificationDate);
    EXPECT_EQ(library->getTopSortedObjects().size(), 10);

    // The oldest package is not listed, but a save reaches it on disk.
    const QString oldest = QDir(documents).filePath(names.first());
    EXPECT_TRUE(library->updateObject(names.first(), data(), metadata(QStringLiteral("saved again"))));
    EXPECT_EQ(promptOnDisk(oldest), QStringLiteral("saved again"));
    EXPECT_TRUE(library->docNameExistsInObjects(names.first()));

    // A project that is nowhere on disk is refused and reported.
    EXPECT_FALSE(library->updateObject(QStringLiteral("Vistaloom_gone.vlm"), data(), metadata(QStringLiteral("x"))));
}

TEST_F(LibraryTest, SaveDuringRefreshFindsThePackage)
{
    const QString path = writePackage(QStringLiteral("Vistaloom_A.vlm"), QStringLiteral("old"));
    library->initDocumentManager();  // the listing has not come back yet
    EXPECT_TRUE(library->objects.isEmpty());
    EXPECT_TRUE(library->updateObject(QStringLiteral("Vistaloom_A.vlm"), data(), metadata(QStringLiteral("new"))));
    clock().runAll();
    EXPECT_EQ(promptOnDisk(path), QStringLiteral("new"));
    EXPECT_EQ(library->objects.size(), 1);
    EXPECT_EQ(library->objects.first()->metadata->prompt, QStringLiteral("new"));
}

TEST_F(LibraryTest, ListingSkipsWhatIsNotAPackageAndResolvesLinks)
{
    const qint64 base = 1'600'000'000;
    writePackage(QStringLiteral("Vistaloom_1.vlm"), QStringLiteral("one"), base);
    writePackage(QStringLiteral("Vistaloom_2.vlm"), QStringLiteral("two"), base + 10);
    QFile plain(QDir(documents).filePath(QStringLiteral("plain.vlm")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a package");
    plain.close();
    QDir(documents).mkpath(QStringLiteral("empty.vlm"));
    QFile other(QDir(documents).filePath(QStringLiteral("beach_copy.png")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // A package elsewhere, linked into the folder.
    const QString elsewhere = QDir(env.root()).filePath(QStringLiteral("outside/Vistaloom_3.vlm"));
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    {
        PDLDocument document(elsewhere);
        document.setData(data());
        document.setMetadata(metadata(QStringLiteral("three")));
        ASSERT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
    }
    setModificationTime(elsewhere, base + 20);
    ASSERT_TRUE(QFile::link(elsewhere, QDir(documents).filePath(QStringLiteral("link.vlm"))));

    start();
    const auto sorted = library->getTopSortedObjects();
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0]->fileURL, QFileInfo(elsewhere).absoluteFilePath());
    EXPECT_EQ(sorted[1]->metadata->prompt, QStringLiteral("two"));
    EXPECT_EQ(sorted[2]->metadata->prompt, QStringLiteral("one"));
    EXPECT_EQ(sorted[2]->description(), QStringLiteral("Vistaloom_1"));
}

TEST_F(LibraryTest, DisabledLibraryListsNothing)
{
    writePackage(QStringLiteral("Vistaloom_1.vlm"), QStringLiteral("one"));
    library->refresh();
    clock().runAll();
    EXPECT_TRUE(library->objects.isEmpty());
    EXPECT_EQ(posts, 0);
}

TEST_F(LibraryTest, CreateVariantsSetTheCurrentProjectAsDocumented)
{
    start();
    posts = 0;
    const QString name2 = library->getDocFilename2();
    EXPECT_TRUE(name2.startsWith(QStringLiteral("Vistaloom_")));
    EXPECT_TRUE(name2.endsWith(QStringLiteral(".vlm")));
    EXPECT_EQ(name2.size(), QStringLiteral("Vistaloom_.vlm").size() + 36);
    EXPECT_EQ(name2.mid(10, 36), name2.mid(10, 36).toUpper());

    // Save as new: current, listed, announced twice (add and the extra post).
    ASSERT_TRUE(library->createNewObjectWithData2(data(), metadata(QStringLiteral("a")), library->getDocURL(name2), name2));
    EXPECT_EQ(library->currentDocName, name2);
    EXPECT_TRUE(library->docNameExistsInObjects(name2));
    EXPECT_EQ(posts, 2);

    // A generated image: listed, the current project unchanged.
    const QString name3 = library->getDocFilename2();
    ASSERT_TRUE(library->createNewObjectWithData3(data(), metadata(QStringLiteral("b")), library->getDocURL(name3), name3));
    EXPECT_EQ(library->currentDocName, name2);
    EXPECT_EQ(library->objects.size(), 2);
    EXPECT_EQ(posts, 3);

    // A create over an existing package fails and leaves no new row.
    EXPECT_FALSE(library->createNewObjectWithData2(data(), metadata(QStringLiteral("c")), library->getDocURL(name3),
                                                  QStringLiteral("other.vlm")));
    EXPECT_EQ(library->currentDocName, name2);
    EXPECT_EQ(library->objects.size(), 2);

    // A failing write leaves no row and no current change either.
    library->failSaves = true;
    const QString name4 = library->getDocFilename2();
    EXPECT_FALSE(library->createNewObjectWithData2(data(), metadata(QStringLiteral("d")), library->getDocURL(name4), name4));
    EXPECT_EQ(library->currentDocName, name2);
    EXPECT_FALSE(library->docNameExistsInObjects(name4));
    EXPECT_FALSE(QFileInfo::exists(library->getDocURL(name4)));

    EXPECT_EQ(library->getCurrentDocumentURL(), library->getDocURL(name2));
    // Names that came from outside never leave the folder.
    EXPECT_EQ(library->getDocURL(QStringLiteral("../../etc/x.vlm")), QDir(documents).filePath(QStringLiteral("x.vlm")));
    EXPECT_TRUE(library->getDocURL(QStringLiteral("..")).isEmpty());
}

TEST_F(LibraryTest, FailedOverwriteKeepsRowAndPackage)
{
    const QString path = writePackage(QStringLiteral("Vistaloom_A.vlm"), QStringLiteral("old"));
    start();
    library->failSaves = true;
    EXPECT_FALSE(library->updateObject(QStringLiteral("Vistaloom_A.vlm"), data(), metadata(QStringLiteral("new"))));
    EXPECT_EQ(promptOnDisk(path), QStringLiteral("old"));
    ASSERT_EQ(library->objects.size(), 1);
    EXPECT_EQ(library->objects.first()->metadata->prompt, QStringLiteral("old"));
}

TEST_F(LibraryTest, CopyAppearsBesideItsSourceWithoutChangingTheCurrentProject)
{
    const QString source = writePackage(QStringLiteral("Vistaloom_S.vlm"), QStringLiteral("source"), 1'600'000'000);
    start();
    library->currentDocName = QStringLiteral("Vistaloom_S.vlm");
    posts = 0;
    ASSERT_TRUE(library->copyProject(source));
    ASSERT_EQ(library->objects.size(), 2);
    const auto copy = library->objects.last();
    EXPECT_NE(copy->fileURL, source);
    EXPECT_EQ(copy->metadata->prompt, QStringLiteral("source"));
    EXPECT_EQ(copy->version, library->objects.first()->version);
    EXPECT_EQ(library->currentDocName, QStringLiteral("Vistaloom_S.vlm"));
    EXPECT_EQ(promptOnDisk(copy->fileURL), QStringLiteral("source"));
    EXPECT_EQ(posts, 1);

    // A copy whose save fails leaves no row.
    library->failSaves = true;
    EXPECT_FALSE(library->copyProject(source));
    EXPECT_EQ(library->objects.size(), 2);
    EXPECT_FALSE(library->copyProject(QDir(documents).filePath(QStringLiteral("missing.vlm"))));
}

TEST_F(LibraryTest, ImportMakesANewCurrentProjectAndLeavesTheSource)
{
    start();
    const QString outside = QDir(env.root()).filePath(QStringLiteral("elsewhere/Mine.vlm"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    {
        PDLDocument document(outside);
        document.setData(data());
        document.setMetadata(metadata(QStringLiteral("imported")));
        ASSERT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
    }
    ASSERT_TRUE(library->importProject(outside));
    ASSERT_TRUE(library->currentDocName.has_value());
    EXPECT_TRUE(library->currentDocName->startsWith(QStringLiteral("Vistaloom_")));
    EXPECT_TRUE(QFileInfo(library->getDocURL(*library->currentDocName)).isDir());
    EXPECT_EQ(promptOnDisk(library->getDocURL(*library->currentDocName)), QStringLiteral("imported"));
    EXPECT_EQ(promptOnDisk(outside), QStringLiteral("imported"));
    EXPECT_EQ(library->objects.size(), 1);
}

TEST_F(LibraryTest, DeleteRemovesTheRowAtOnceAndKeepsItWhenRemovalFails)
{
    const QString a = writePackage(QStringLiteral("Vistaloom_A.vlm"), QStringLiteral("a"));
    const QString b = writePackage(QStringLiteral("Vistaloom_B.vlm"), QStringLiteral("b"));
    start();
    ASSERT_EQ(library->objects.size(), 2);
    posts = 0;

    library->deleteProject(a);
    EXPECT_EQ(library->objects.size(), 1);
    EXPECT_EQ(posts, 0);
    clock().runAll();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(library->objects.size(), 1);

    library->failRemovals = true;
    library->deleteProject(b);
    EXPECT_TRUE(library->objects.isEmpty());
    clock().runAll();
    EXPECT_TRUE(QFileInfo::exists(b));
    ASSERT_EQ(library->objects.size(), 1);
    EXPECT_EQ(library->objects.first()->fileURL, b);
    EXPECT_EQ(posts, 1);
}

TEST_F(LibraryTest, StoredCloudSettingResetsTheMigrationDefaultsAndCopiesNothing)
{
    auto& defaults = services().defaults();
    defaults.setBool(QStringLiteral("iCloudOn"), true);
    defaults.setBool(QStringLiteral("iCloudPrompted"), true);
    writePackage(QStringLiteral("Vistaloom_A.vlm"), QStringLiteral("a"));
    start();
    EXPECT_EQ(defaults.boolIfPresent(QStringLiteral("iCloudOn")), false);
    EXPECT_EQ(defaults.boolIfPresent(QStringLiteral("iCloudWasOn")), false);
    EXPECT_EQ(defaults.boolIfPresent(QStringLiteral("iCloudPrompted")), false);
    EXPECT_FALSE(library->iCloudAvailable);
    EXPECT_EQ(library->objects.size(), 1);
    EXPECT_EQ(QDir(documents).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // Reading the setting while absent stores false.
    defaults.remove(QStringLiteral("iCloudOn"));
    EXPECT_FALSE(library->iCloudOn());
    EXPECT_EQ(defaults.boolIfPresent(QStringLiteral("iCloudOn")), false);
}

// A package whose list record is damaged stays listed. Where its heavy
// record is whole, the list record is rebuilt from it (thumbnail from the
// photo, prompt from the image properties) and written back into the package,
// which keeps its date; where the heavy record is damaged too, the row shows
// a stand-in picture and the package is left exactly as it was.
TEST_F(LibraryTest, DamagedListRecordsStayListedAndAreRebuiltFromAWholePhoto)
{
    enum class Damage { truncated, cutShort, removed, noThumbnail };
    struct Case {
        const char* name;
        Damage metadata;
        bool dataDamaged;
    };
    const Case cases[] = {
        {"list record emptied", Damage::truncated, false},
        {"list record cut to 500 bytes", Damage::cutShort, false},
        {"list record removed", Damage::removed, false},
        {"list record without thumbnail", Damage::noThumbnail, false},
        {"both records emptied", Damage::truncated, true},
        {"both records cut short", Damage::cutShort, true},
    };
    const qint64 base = 1'600'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(documents).removeRecursively();
        QDir().mkpath(documents);
        // A project with a photo, a prompt in its image properties and a
        // thumbnail large enough that 500 bytes cut it short.
        const QString path = QDir(documents).filePath(QStringLiteral("Vistaloom_A.vlm"));
        {
            QImage photo(64, 48, QImage::Format_RGB32);
            for (int y = 0; y < photo.height(); ++y)
                for (int x = 0; x < photo.width(); ++x)
                    photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
            auto heavy = std::make_shared<PDLData>(photo);
            OEImageProperties ip;
            ip.prompt = QStringLiteral("a red kite over green hills");
            heavy->ipData = ip.toBinaryPlist();
            QImage thumbnail = photo.scaled(120, 90);
            auto light = std::make_shared<PDLMetadata>(
                c.metadata == Damage::noThumbnail ? QImage() : thumbnail, ip.prompt);
            PDLDocument document(path);
            document.setData(heavy);
            document.setMetadata(light);
            ASSERT_TRUE(document.save(PDLDocument::SaveOperation::forCreating));
        }
        writePackage(QStringLiteral("Vistaloom_B.vlm"), QStringLiteral("whole"), base + 10);
        const QString metadataFile = path + QStringLiteral("/photo.metadata");
        const QString dataFile = path + QStringLiteral("/photo.data");
        const auto cut = [](const QString& file, qint64 size) {
            ASSERT_GT(QFileInfo(file).size(), size);
            ASSERT_TRUE(QFile::resize(file, size));
        };
        if (c.metadata == Damage::truncated) {
            cut(metadataFile, 0);
        } else if (c.metadata == Damage::cutShort) {
            cut(metadataFile, 500);
        } else if (c.metadata == Damage::removed) {
            ASSERT_TRUE(QFile::remove(metadataFile));
        }
        if (c.dataDamaged)
            cut(dataFile, c.metadata == Damage::truncated ? 0 : 500);
        setModificationTime(path, base);
        const QByteArray metadataBefore = QFile::exists(metadataFile) ? [&] {
            QFile f(metadataFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }() : QByteArray();

        start();
        const auto sorted = library->getSortedObjects();
        ASSERT_EQ(sorted.size(), 2);
        // Still older than the whole project: the repair kept its date.
        EXPECT_EQ(sorted[1]->fileURL, path);
        ASSERT_TRUE(sorted[1]->metadata);
        EXPECT_FALSE(sorted[1]->metadata->thumbnail.isNull());
        EXPECT_EQ(QFileInfo(path).lastModified().toUTC().toSecsSinceEpoch(), base);
        if (!c.dataDamaged) {
            EXPECT_EQ(sorted[1]->metadata->prompt, QStringLiteral("a red kite over green hills"));
            EXPECT_EQ(promptOnDisk(path), QStringLiteral("a red kite over green hills"));
            PDLDocument again(path);
            ASSERT_TRUE(again.open());
            ASSERT_TRUE(again.metadata());
            EXPECT_FALSE(again.metadata()->thumbnail.isNull());
            ASSERT_TRUE(again.data());
            EXPECT_EQ(again.data()->photo.size(), QSize(64, 48));
        } else {
            // Nothing to rebuild from: the package is left as it was.
            QFile f(metadataFile);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), metadataBefore);
        }
        // A second listing finds the same rows (the rebuilt record reads).
        library->refresh();
        clock().runAll();
        EXPECT_EQ(library->getSortedObjects().size(), 2);
        library = std::make_unique<TestLibrary>(documents, services().defaults());
    }
}
