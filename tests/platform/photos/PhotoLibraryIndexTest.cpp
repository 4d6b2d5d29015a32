// The photo library's index: an index that cannot be read is kept aside and
// never written over, and adding an asset keeps every entry already there.
#include "platform/files/Folders.h"
#include "platform/photos/PhotoLibrary.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class PhotoIndexTest : public testing_support::ServicesTest {
protected:
    void SetUp() override
    {
        folder = services().folders().photoLibrary();
        ASSERT_TRUE(QDir().mkpath(folder));
        library = std::make_unique<platform::PhotoLibrary>(folder);
        library->setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    }

    QString indexPath() const { return QDir(folder).filePath(QStringLiteral("index.json")); }

    void writeIndex(const QByteArray& bytes)
    {
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Adds one picture and answers the new asset's identifier (empty on failure).
    QString addPicture()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QString identifier;
        library->performChangesCreatingAsset(image, [&](std::optional<platform::PhotoAsset> asset, QString) {
            if (asset)
                identifier = asset->identifier;
        });
        clock().runAll();
        return identifier;
    }

    QStringList asideFiles() const
    {
        return QDir(folder).entryList({QStringLiteral("index.unreadable-*.json")}, QDir::Files);
    }

    QString folder;
    std::unique_ptr<platform::PhotoLibrary> library;
};

const QByteArray kTwoAssets = R"({"assets":[
  {"id":"A1","file":"A1.png","type":"image","created":"2026-01-01T10:00:00.000Z"},
  {"id":"B2","file":"B2.png","type":"image","created":"2026-01-02T10:00:00.000Z"}
]})";

} // namespace

TEST_F(PhotoIndexTest, AnUnreadableIndexIsKeptAsideNotWrittenOver)
{
    struct Case {
        const char* name;
        QByteArray index;
    };
    QByteArray trailingComma = kTwoAssets;
    trailingComma.replace("Z\"}\n]", "Z\"},\n]");
    const Case cases[] = {
        {"trailing comma", trailingComma},
        {"cut short", kTwoAssets.left(kTwoAssets.size() - 10)},
        {"not an object", QByteArray("[1, 2, 3]")},
        {"assets not a list", QByteArray(R"({"assets":{"id":"A1"}})")},
        {"binary noise", QByteArray("\x00\xff\x10garbage", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : asideFiles())
            QFile::remove(QDir(folder).filePath(name));
        writeIndex(c.index);

        // Reading changes nothing.
        EXPECT_TRUE(library->assets().isEmpty());
        EXPECT_EQ(read(indexPath()), c.index);

        const QString added = addPicture();
        ASSERT_FALSE(added.isEmpty());
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(read(QDir(folder).filePath(aside.first())), c.index);
        const QList<platform::PhotoAsset> assets = library->assets();
        ASSERT_EQ(assets.size(), 1);
        EXPECT_EQ(assets.first().identifier, added);
    }
}

TEST_F(PhotoIndexTest, AddingKeepsEveryEntryAlreadyThere)
{
    // An entry this version does not understand, and fields it does not know.
    QByteArray index = kTwoAssets;
    index.replace("\"type\":\"image\",\"created\":\"2026-01-01",
                  "\"type\":\"image\",\"prompt\":\"a lighthouse\",\"created\":\"2026-01-01");
    index.replace("]}", ",{\"kind\":\"album\",\"name\":\"Trips\"}], \"version\": 2}");
    writeIndex(index);
    ASSERT_EQ(library->assets().size(), 2);

    const QString added = addPicture();
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(asideFiles().isEmpty());

    const QJsonObject root = QJsonDocument::fromJson(read(indexPath())).object();
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 2);
    const QJsonArray entries = root.value(QStringLiteral("assets")).toArray();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("prompt")).toString(), QStringLiteral("a lighthouse"));
    EXPECT_EQ(entries[2].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Trips"));
    EXPECT_EQ(entries[3].toObject().value(QStringLiteral("id")).toString(), added);
    QStringList ids;
    for (const platform::PhotoAsset& asset : library->assets())
        ids.append(asset.identifier);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), added}));
}

// A killed add leaves a ".part" copy or a picture no index entry lists; the
// sweep at start removes the copy and takes the finished picture back into
// the index. Nothing else is touched: listed assets, files of other names,
// and leftovers young enough to belong to an add under way.
TEST_F(PhotoIndexTest, TheSweepRemovesPartsAndTakesBackUnlistedPictures)
{
    const QString kept = addPicture();
    ASSERT_FALSE(kept.isEmpty());
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-platform::PhotoLibrary::sweepAgeSeconds - 60);
    struct Row {
        const char* name;
        bool old;
        bool removed;
        bool listedAfter;
    };
    const Row rows[] = {
        {"0A1B2C3D-0000-4000-8000-00000000000A.png", true, false, true},        // picture without an entry
        {"0A1B2C3D-0000-4000-8000-00000000000E.mp4", true, false, true},        // video without an entry
        {"0A1B2C3D-0000-4000-8000-00000000000B.mov.part", true, true, false},   // half-made copy
        {"0A1B2C3D-0000-4000-8000-00000000000C.png", false, false, false},      // an add may be under way
        {"holiday.png", true, false, false},                                    // not a name the library gives
        {"index.unreadable-20260101-000000.json", true, false, false},
    };
    for (const Row& row : rows) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(row.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        ASSERT_TRUE(file.flush());  // a later flush would stamp the file again
        if (row.old) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    const QString keptFile = kept + QStringLiteral(".png");
    {
        QFile file(QDir(folder).filePath(keptFile));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    platform::PhotoLibrary::resetShared();
    platform::PhotoLibrary::shared();  // the sweep runs when the shared library is made

    QStringList listed;
    for (const platform::PhotoAsset& asset : library->assets())
        listed.append(asset.fileName);
    for (const Row& row : rows) {
        EXPECT_EQ(QFile::exists(QDir(folder).filePath(QString::fromLatin1(row.name))), !row.removed) << row.name;
        EXPECT_EQ(listed.contains(QString::fromLatin1(row.name)), row.listedAfter) << row.name;
    }
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(keptFile))) << "a listed asset was removed";
    EXPECT_TRUE(listed.contains(keptFile));

    // An index that cannot be read leaves every file where it is.
    const QString orphan = QDir(folder).filePath(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000D.png"));
    {
        QFile file(orphan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    writeIndex("{broken");
    platform::PhotoLibrary::resetShared();
    platform::PhotoLibrary::shared();
    EXPECT_TRUE(QFile::exists(orphan));
    platform::PhotoLibrary::resetShared();
}

// The index cannot be written (a full disk, here a file-size limit): the add
// is reported as failed, the index keeps every entry, and the next start
// neither loses nor removes a picture added before.
TEST_F(PhotoIndexTest, AnIndexTheDiskRefusesFailsTheAddAndLosesNoPicture)
{
    const QStringList before = {addPicture(), addPicture()};
    ASSERT_FALSE(before[0].isEmpty());
    ASSERT_FALSE(before[1].isEmpty());
    const QByteArray index = read(indexPath());
    QString failed = QStringLiteral("not run");
    {
        // Room for the small picture, not for the index.
        testing_support::FileSizeLimit limit(index.size() - 10);
        ASSERT_TRUE(limit.ok());
        failed = addPicture();
    }
    EXPECT_TRUE(failed.isEmpty()) << "an add whose index was not written was reported as done";
    EXPECT_EQ(read(indexPath()), index);

    const QString after = addPicture();
    ASSERT_FALSE(after.isEmpty());
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-platform::PhotoLibrary::sweepAgeSeconds - 60);
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    platform::PhotoLibrary::resetShared();
    platform::PhotoLibrary::shared();
    QStringList ids;
    for (const platform::PhotoAsset& asset : library->assets()) {
        ids.append(asset.identifier);
        EXPECT_TRUE(QFile::exists(library->filePath(asset))) << qPrintable(asset.fileName);
    }
    EXPECT_EQ(ids, (QStringList{before[0], before[1], after}));
    platform::PhotoLibrary::resetShared();
}

namespace {

const char* const kSecondProcessFolder = "VL_PHOTO_INDEX_SECOND_PROCESS";
const char* const kSecondProcessCount = "VL_PHOTO_INDEX_COUNT";

class PhotoIndexSecondProcess : public testing_support::ServicesTest {};

} // namespace

// The second running copy of the test below: adds pictures to the folder it
// is given. Skipped when run on its own.
TEST_F(PhotoIndexSecondProcess, AddsPictures)
{
    const QString folder = qEnvironmentVariable(kSecondProcessFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second process of TwoRunningCopiesKeepEachOthersEntries";
    platform::PhotoLibrary library(folder);
    library.setAuthorizationStatus(platform::PhotoAuthorizationStatus::authorized);
    {
        QFile ready(QDir(folder).filePath(QStringLiteral("second-process.ready")));
        ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    }
    const int count = qEnvironmentVariableIntValue(kSecondProcessCount);
    for (int i = 0; i < count; ++i) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::cyan);
        bool added = false;
        library.performChangesCreatingAsset(image, [&](std::optional<platform::PhotoAsset> asset, QString) {
            added = asset.has_value();
        });
        clock().runAll();
        ASSERT_TRUE(added) << i;
    }
}

// Two running copies of the program add to one photo library at the same
// time: every entry of both is in the index at the end.
TEST_F(PhotoIndexTest, TwoRunningCopiesKeepEachOthersEntries)
{
    constexpr int each = 150;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSecondProcessFolder), folder);
    environment.insert(QString::fromLatin1(kSecondProcessCount), QString::number(each));
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    environment.remove(QStringLiteral("GTEST_OUTPUT"));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PhotoIndexSecondProcess.AddsPictures")});
    ASSERT_TRUE(second.waitForStarted());
    const QString ready = QDir(folder).filePath(QStringLiteral("second-process.ready"));
    ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(ready); }, 60000));
    for (int i = 0; i < each; ++i)
        ASSERT_FALSE(addPicture().isEmpty()) << i;
    ASSERT_TRUE(second.waitForFinished(180000));
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    const QJsonArray assets = QJsonDocument::fromJson(read(indexPath())).object().value("assets").toArray();
    EXPECT_EQ(assets.size(), 2 * each) << "entries of one copy were written over by the other";
    for (const QJsonValue& asset : assets)
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(asset.toObject().value("file").toString())));
}
