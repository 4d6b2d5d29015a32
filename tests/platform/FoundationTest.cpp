// Folders, atomic writes, plain names, settings, notifications and resources.
#include "platform/files/Folders.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

using namespace platform;

TEST(FoldersTest, EverythingLivesUnderTheRoot)
{
    QTemporaryDir dir;
    const Folders f = Folders::underRoot(dir.path());
    ASSERT_TRUE(f.ensure());
    for (const QString& p : {f.documents(), f.caches(), f.temporary(), f.applicationSupport(), f.config()}) {
        EXPECT_TRUE(p.startsWith(dir.path())) << qPrintable(p);
        EXPECT_TRUE(QDir(p).exists()) << qPrintable(p);
    }
    EXPECT_TRUE(f.photoLibrary().startsWith(dir.path()));
}

TEST(FoldersTest, VistaloomHomeWinsOverXdg)
{
    QTemporaryDir dir;
    qputenv("VISTALOOM_HOME", dir.path().toUtf8());
    const Folders f = Folders::fromEnvironment();
    qunsetenv("VISTALOOM_HOME");
    EXPECT_EQ(f.documents(), Folders::underRoot(dir.path()).documents());
}

// A video write killed during an export leaves its "*.writing" file in the
// caches folder; the sweep at start removes those and nothing else.
TEST(FoldersTest, TheSweepRemovesUnfinishedWritesOnly)
{
    QTemporaryDir dir;
    const Folders f = Folders::underRoot(dir.path());
    ASSERT_TRUE(f.ensure());
    const struct {
        QString path;
        bool removed;
    } rows[] = {
        {f.caches() + "/KestruneExport.mp4.writing", true},
        {f.caches() + "/.hidden.mov.writing", true},
        {f.caches() + "/KestruneExport.mp4", false},
        {f.caches() + "/unsplash/photo.jpg.writing", false},  // not a video write's place
        {f.documents() + "/clip.mp4.writing", false},
    };
    for (const auto& row : rows)
        ASSERT_TRUE(writeFileAtomically(row.path, "x")) << qPrintable(row.path);
    EXPECT_EQ(f.sweepUnfinishedWrites(), 2);
    for (const auto& row : rows)
        EXPECT_EQ(QFile::exists(row.path), !row.removed) << qPrintable(row.path);
}

TEST(AtomicWriteTest, ReplacesWholeFileAndCreatesFolders)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b/file.bin";
    ASSERT_TRUE(writeFileAtomically(path, "first"));
    ASSERT_TRUE(writeFileAtomically(path, "second"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path() + "/a/b").entryList(QDir::Files).size(), 1);
}

TEST(AtomicWriteTest, InterruptedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/file.bin";
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    {
        // A writer that dies before it commits: what it wrote never replaces the file.
        QSaveFile partial(path);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("half of the new cont");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file.bin"});
}

TEST(AtomicWriteTest, UnwritableTargetFailsWithReason)
{
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/notAFolder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.path() + "/notAFolder/file.bin", "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A write the disk cannot take (here: past a file-size limit, the way a full
// disk refuses it) is reported as failed and leaves the previous file whole,
// also when the whole content would fit in a write buffer.
TEST(AtomicWriteTest, AWriteTheDiskRefusesFailsAndKeepsTheOldFile)
{
    const qsizetype sizes[] = {100, 10000, 16000, 1 << 20};
    QTemporaryDir dir;
    const QString path = dir.path() + "/file.bin";
    const QByteArray old(40, 'o');
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(writeFileAtomically(path, old));
        QString error;
        bool written = true;
        {
            testing_support::FileSizeLimit limit(64);
            ASSERT_TRUE(limit.ok());
            written = writeFileAtomically(path, QByteArray(size, 'n'), &error);
        }
        EXPECT_FALSE(written) << "a write that did not reach the disk was reported as done";
        EXPECT_FALSE(error.isEmpty());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"file.bin"}) << "a temporary file was left";
    }
}

// A bounded read takes what the file holds plus one byte, never a buffer of
// the whole limit: a 64 MB limit over a 10-byte file keeps a small buffer.
TEST(ReadUpToTest, ReadsTheFileNotTheLimit)
{
    struct Row {
        const char* name;
        qint64 fileBytes;
        qint64 limit;
        qint64 expected;
    };
    const Row rows[] = {
        {"small file, large limit", 10, 64LL * 1024 * 1024, 10},
        {"file of the limit", 300000, 300000, 300000},
        {"file over the limit", 300001, 300000, 300001},
        {"far over the limit", 900000, 300000, 300001},
        {"empty file", 0, 1000, 0},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        QByteArray content(row.fileBytes, 'v');
        for (qint64 i = 0; i < row.fileBytes; ++i)
            content[i] = char('a' + i % 26);
        ASSERT_TRUE(platform::writeFileAtomically(path, content));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = platform::readUpTo(file, row.limit);
        EXPECT_EQ(bytes.size(), row.expected);
        EXPECT_EQ(bytes, content.left(row.expected));
        // Qt may round a buffer up to the next power of two, never to the limit.
        EXPECT_LE(bytes.capacity(), 2 * row.expected + 64 * 1024) << "a buffer of the limit was taken";
    }
}

TEST(PlainFileNameTest, ReducesToOneComponent)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"photo.png", "photo.png"},
        {"../../etc/passwd", "passwd"},
        {"/abs/path/x.jpg", "x.jpg"},
        {"dir\\win\\y.gif", "y.gif"},
        {"..", ""},
        {".", ""},
        {"a/", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(plainFileName(row.in), QString(row.out)) << row.in;
}

TEST(SettingsTest, FileThenEnvironmentThenOverride)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/vistaloom.conf";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("remote_config_url=http://127.0.0.1:1/config\nanalytics_token=fromfile\n");
    file.close();

    Settings s = Settings::load(path);
    EXPECT_EQ(s.value("remote_config_url"), "http://127.0.0.1:1/config");
    EXPECT_FALSE(s.contains("missing_key"));

    qputenv("VISTALOOM_ANALYTICS_TOKEN", "fromenv");
    EXPECT_EQ(s.value("analytics_token"), "fromenv");
    s.set("analytics_token", "override");
    EXPECT_EQ(s.value("analytics_token"), "override");
    qunsetenv("VISTALOOM_ANALYTICS_TOKEN");
    EXPECT_EQ(Settings::environmentName("openai.api-host"), "VISTALOOM_OPENAI_API_HOST");
}

class NotificationTest : public testing_support::ServicesTest {};

TEST_F(NotificationTest, ObserversGetNameAndInfoAndDieWithTheirContext)
{
    auto& center = NotificationCenter::shared();
    QStringList got;
    auto context = std::make_unique<QObject>();
    center.observe("updateDocumentLibrary", context.get(),
                   [&](const QString& name, const QVariantMap& info) { got << name + ":" + info.value("n").toString(); });
    const int token = center.observe("other", nullptr, [&](const QString& name, const QVariantMap&) { got << name; });

    center.post("updateDocumentLibrary", {{"n", 1}});
    center.post("other");
    center.post("unobserved");
    EXPECT_EQ(got, (QStringList{"updateDocumentLibrary:1", "other"}));

    context.reset();
    center.remove(token);
    center.post("updateDocumentLibrary", {{"n", 2}});
    center.post("other");
    EXPECT_EQ(got.size(), 2);
    EXPECT_EQ(center.observerCount("updateDocumentLibrary"), 0);
}

TEST_F(NotificationTest, PostFromAnotherThreadIsDeliveredOnTheMainQueue)
{
    auto& center = NotificationCenter::shared();
    QThread* deliveredOn = nullptr;
    center.observe("RENDER_VIDEO_UPDATED", nullptr, [&](const QString&, const QVariantMap&) {
        deliveredOn = QThread::currentThread();
    });
    std::unique_ptr<QThread> worker(QThread::create([&] { center.post("RENDER_VIDEO_UPDATED"); }));
    worker->start();
    worker->wait();
    EXPECT_EQ(deliveredOn, nullptr);
    clock().runPending();
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST_F(NotificationTest, ObserverMayRemoveItselfWhileNotified)
{
    auto& center = NotificationCenter::shared();
    int calls = 0;
    int token = 0;
    token = center.observe("x", nullptr, [&](const QString&, const QVariantMap&) {
        ++calls;
        center.remove(token);
    });
    center.post("x");
    center.post("x");
    EXPECT_EQ(calls, 1);
}

TEST(ResourcesTest, FindsByNameWithOrWithoutExtensionAndRefusesPaths)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("tables");
    QDir(dir.path()).mkpath("images/luts");
    QFile table(dir.path() + "/tables/OEPresetTypes.txt");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("a\tb\n");
    table.close();
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.path() + "/images/luts/original.png"));
    ASSERT_TRUE(img.save(dir.path() + "/images/original.jpg"));

    Resources r(dir.path());
    EXPECT_TRUE(r.path("OEPresetTypes.txt").endsWith("tables/OEPresetTypes.txt"));
    EXPECT_TRUE(r.path("OEPresetTypes", "txt").endsWith("tables/OEPresetTypes.txt"));
    EXPECT_TRUE(r.path("original").endsWith("original.png")) << "png preferred over jpg";
    EXPECT_TRUE(r.path("original", "jpg").endsWith("original.jpg"));
    EXPECT_EQ(r.data("OEPresetTypes.txt"), QByteArray("a\tb\n"));
    EXPECT_EQ(r.image("original").size(), QSize(4, 3));
    EXPECT_TRUE(r.image("missing").isNull());

    for (const char* bad : {"../tables/OEPresetTypes.txt", "tables/OEPresetTypes.txt", "..", "", "/etc/passwd"})
        EXPECT_TRUE(r.path(bad).isEmpty()) << bad;
}
