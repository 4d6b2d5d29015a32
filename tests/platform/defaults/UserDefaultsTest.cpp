// The user-defaults store: values survive a reopen, typed reads answer
// "absent" for other types, interrupted writes leave the old file, and an
// unreadable file is kept aside rather than overwritten.
#include "platform/defaults/UserDefaults.h"

#include "platform/Services.h"
#include "platform/files/Folders.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("defaults.plist"); }
    QStringList asideFiles() const
    {
        return QDir(dir.path()).entryList({"defaults.plist.corrupt-*"}, QDir::Files);
    }
};

} // namespace

TEST_F(UserDefaultsTest, ValuesSurviveAReopen)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, QTimeZone::utc());
    const PlistDictionary history{{"kVTVersions", QStringList{"1.0", "1.1"}}, {"kVTBuilds", QStringList{"7"}}};
    {
        auto d = UserDefaults::open(path());
        EXPECT_TRUE(d->setBool("SessionAvailableKey", true));
        EXPECT_TRUE(d->setInteger("SessionDefaultImageFormat", 2));
        EXPECT_TRUE(d->setDouble("ratio", 0.25));
        EXPECT_TRUE(d->setString("SESSION_PROJECT_FILENAME", QStringLiteral("Proj_\u00e9.vlm")));
        EXPECT_TRUE(d->setData("NOTES_KEY", QByteArray("{\"notes\":[]}")));
        EXPECT_TRUE(d->setDate("firstUse", when));
        EXPECT_TRUE(d->setStringList("list", {"a", "b"}));
        EXPECT_TRUE(d->setDictionary("kVTVersionHistory", history));
        EXPECT_TRUE(d->setBool("WINDOW_SIZE_KEY", false));
        EXPECT_TRUE(d->setString("gone", "soon"));
        EXPECT_TRUE(d->remove("gone"));
    }
    auto e = UserDefaults::open(path());
    EXPECT_EQ(e->boolIfPresent("SessionAvailableKey"), true);
    EXPECT_EQ(e->integerIfPresent("SessionDefaultImageFormat"), 2);
    EXPECT_EQ(e->doubleIfPresent("ratio"), 0.25);
    EXPECT_EQ(e->stringIfPresent("SESSION_PROJECT_FILENAME"), QStringLiteral("Proj_\u00e9.vlm"));
    EXPECT_EQ(e->dataIfPresent("NOTES_KEY"), QByteArray("{\"notes\":[]}"));
    EXPECT_EQ(e->dateIfPresent("firstUse"), when);
    EXPECT_EQ(e->stringListIfPresent("list"), (QStringList{"a", "b"}));
    EXPECT_EQ(e->dictionaryIfPresent("kVTVersionHistory"), history);
    EXPECT_EQ(e->boolIfPresent("WINDOW_SIZE_KEY"), false);
    EXPECT_TRUE(e->isPresent("WINDOW_SIZE_KEY")) << "a stored false is present";
    EXPECT_FALSE(e->isPresent("gone"));
    EXPECT_FALSE(e->isPresent("neverSet"));
    EXPECT_TRUE(readFile(path()).startsWith("bplist00"));
}

// Every write replaces the file by a new one; a second name held on the old
// one tells whether it was replaced. Setting the value a key already holds
// leaves the file alone, while a new value, or a new type of the same value,
// does write.
TEST_F(UserDefaultsTest, SettingTheSameValueAgainWritesNothing)
{
    auto d = UserDefaults::open(path());
    ASSERT_TRUE(d->setString("SESSION_PROJECT_FILENAME", QStringLiteral("a.vlm")));
    ASSERT_TRUE(d->setInteger("SessionDefaultImageFormat", 1));
    const QString held = dir.filePath("held.plist");
    const auto replaced = [&] {
        struct stat now {};
        struct stat old {};
        EXPECT_EQ(::stat(QFile::encodeName(path()).constData(), &now), 0);
        EXPECT_EQ(::stat(QFile::encodeName(held).constData(), &old), 0);
        const bool differs = now.st_ino != old.st_ino;
        QFile::remove(held);
        EXPECT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(held).constData()), 0);
        return differs;
    };
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(held).constData()), 0);

    EXPECT_TRUE(d->setString("SESSION_PROJECT_FILENAME", QStringLiteral("a.vlm")));
    EXPECT_TRUE(d->setInteger("SessionDefaultImageFormat", 1));
    EXPECT_FALSE(replaced());

    EXPECT_TRUE(d->setDouble("SessionDefaultImageFormat", 1.0));
    EXPECT_TRUE(replaced());
    EXPECT_TRUE(d->setString("SESSION_PROJECT_FILENAME", QStringLiteral("b.vlm")));
    EXPECT_TRUE(replaced());

    auto reopened = UserDefaults::open(path());
    EXPECT_EQ(reopened->stringValue("SESSION_PROJECT_FILENAME"), QStringLiteral("b.vlm"));
    EXPECT_EQ(reopened->object("SessionDefaultImageFormat"), PlistValue(1.0));
}

TEST_F(UserDefaultsTest, AReadOfTheWrongTypeAnswersAbsent)
{
    auto d = UserDefaults::open(path());
    d->setString("text", "1");
    d->setInteger("number", 3);
    d->setArray("mixed", PlistArray{PlistValue("a"), PlistValue(1)});
    d->setDictionary("dict", PlistDictionary{{"k", 1}});

    EXPECT_FALSE(d->boolIfPresent("text"));
    EXPECT_FALSE(d->boolValue("text"));
    EXPECT_TRUE(d->boolValue("text", true)) << "the fallback is answered";
    EXPECT_FALSE(d->integerIfPresent("text"));
    EXPECT_EQ(d->integerValue("text", 9), 9);
    EXPECT_FALSE(d->dataIfPresent("text"));
    EXPECT_FALSE(d->stringIfPresent("number"));
    EXPECT_FALSE(d->boolIfPresent("number"));
    EXPECT_EQ(d->doubleIfPresent("number"), 3.0) << "integers read as reals";
    EXPECT_FALSE(d->stringListIfPresent("mixed"));
    EXPECT_TRUE(d->arrayIfPresent("mixed"));
    EXPECT_FALSE(d->arrayIfPresent("dict"));
    EXPECT_FALSE(d->dictionaryIfPresent("mixed"));
    EXPECT_FALSE(d->dateIfPresent("number"));
    EXPECT_TRUE(d->isPresent("text"));
}

TEST_F(UserDefaultsTest, AnInterruptedWriteLeavesTheOldFile)
{
    {
        auto d = UserDefaults::open(path());
        ASSERT_TRUE(d->setString("key", "old"));
    }
    const QByteArray before = readFile(path());
    {
        // A writer that dies before it commits.
        QSaveFile dying(path());
        ASSERT_TRUE(dying.open(QIODevice::WriteOnly));
        dying.write("half a plist");
    }
    // A stray temporary file left next to it by some earlier crash.
    writeFile(path() + ".Xq1w2e", "junk");
    EXPECT_EQ(readFile(path()), before);
    auto e = UserDefaults::open(path());
    EXPECT_EQ(e->stringValue("key"), "old");
    EXPECT_TRUE(asideFiles().isEmpty());
    ASSERT_TRUE(e->setString("key", "new"));
    EXPECT_EQ(UserDefaults::open(path())->stringValue("key"), "new");
}

TEST_F(UserDefaultsTest, ACorruptFileIsKeptAsideAndNotOverwritten)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("this is not a property list")},
        {"truncated", PlistValue(PlistDictionary{{"a", "b"}, {"c", 1}}).toBinary().left(20)},
        {"not a dictionary", PlistValue(PlistArray{PlistValue(1)}).toBinary()},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        writeFile(path(), c.bytes);

        auto d = UserDefaults::open(path());
        EXPECT_TRUE(d->keys().isEmpty()) << "the store starts empty";
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.filePath(aside.first())), c.bytes) << "the unreadable bytes are kept";

        ASSERT_TRUE(d->setBool("fresh", true));
        EXPECT_EQ(readFile(dir.filePath(aside.first())), c.bytes);
        EXPECT_EQ(UserDefaults::open(path())->boolIfPresent("fresh"), true);
    }
}

TEST_F(UserDefaultsTest, AValueThatCannotBeStoredLeavesTheStoreAlone)
{
    auto d = UserDefaults::open(path());
    ASSERT_TRUE(d->setString("key", "kept"));
    EXPECT_FALSE(d->setString("bad", QString("a") + QChar(0)));
    EXPECT_FALSE(d->set("nested", PlistValue(PlistArray{PlistValue(1), PlistValue(QDateTime())})));
    EXPECT_FALSE(d->isPresent("bad"));
    EXPECT_FALSE(d->isPresent("nested"));
    auto e = UserDefaults::open(path());
    EXPECT_EQ(e->keys(), QStringList{"key"});
}

TEST_F(UserDefaultsTest, AnUnopenableFileIsNeverWrittenOver)
{
    // Something that cannot be opened sits at the store's path (a folder
    // here): it is left alone, writes report failure, and the values are
    // still answered in this run.
    QDir().mkpath(path());
    auto d = UserDefaults::open(path());
    EXPECT_FALSE(d->setInteger("n", 5));
    EXPECT_FALSE(d->lastWriteSucceeded());
    EXPECT_EQ(d->integerIfPresent("n"), 5);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

class UserDefaultsServicesTest : public testing_support::ServicesTest {};

TEST_F(UserDefaultsServicesTest, SharedStoreLivesInTheConfigurationFolder)
{
    UserDefaults& d = UserDefaults::shared();
    EXPECT_EQ(&d, &services().defaults());
    EXPECT_EQ(d.path(), services().folders().config() + "/defaults.plist");
    EXPECT_TRUE(d.path().startsWith(env.root()));
    ASSERT_TRUE(d.setBool("iCloudOn", false));
    EXPECT_TRUE(QFile::exists(d.path()));
    EXPECT_EQ(UserDefaults::open(d.path())->boolIfPresent("iCloudOn"), false);

    auto replacement = UserDefaults::open(env.root() + "/other.plist");
    services().setDefaults(replacement);
    EXPECT_EQ(&UserDefaults::shared(), replacement.get());
}

// Two stores on one file, as two running copies of the program hold it:
// each write takes in what the other wrote, so no key is written over.
TEST_F(UserDefaultsTest, TwoStoresOfOneFileKeepEachOthersKeys)
{
    auto first = UserDefaults::open(path());
    auto second = UserDefaults::open(path());
    ASSERT_TRUE(first->setString("note", QStringLiteral("saved note")));
    ASSERT_TRUE(second->setInteger("launches", 3));
    EXPECT_EQ(second->stringValue("note"), QStringLiteral("saved note"));
    ASSERT_TRUE(first->setBool("welcomed", true));
    ASSERT_TRUE(second->remove("welcomed"));
    ASSERT_TRUE(first->setInteger("launches", 4));

    auto reopened = UserDefaults::open(path());
    EXPECT_EQ(reopened->stringValue("note"), QStringLiteral("saved note"));
    EXPECT_EQ(reopened->integerValue("launches"), 4);
    EXPECT_FALSE(reopened->isPresent("welcomed"));
    EXPECT_FALSE(QFile::exists(path() + ".lock")) << "the lock file is left behind";
}

namespace {
const char* const kDefaultsSecondProcessPath = "VL_DEFAULTS_SECOND_PROCESS";
} // namespace

// The second running copy of the test below. Skipped when run on its own.
TEST(UserDefaultsSecondProcess, SetsKeys)
{
    const QString file = qEnvironmentVariable(kDefaultsSecondProcessPath);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the second process of TwoRunningCopiesKeepEachOthersKeys";
    auto store = UserDefaults::open(file);
    ASSERT_TRUE(store->setBool("second-started", true));
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(store->setInteger(QStringLiteral("second-%1").arg(i), i)) << i;
}

TEST_F(UserDefaultsTest, TwoRunningCopiesKeepEachOthersKeys)
{
    auto store = UserDefaults::open(path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDefaultsSecondProcessPath), path());
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
        environment.remove(QString::fromLatin1(name));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=UserDefaultsSecondProcess.SetsKeys")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(testing_support::waitUntil([&] { return UserDefaults::open(path())->isPresent("second-started"); },
                                           60000));
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(store->setInteger(QStringLiteral("first-%1").arg(i), i)) << i;
    ASSERT_TRUE(second.waitForFinished(180000));
    const QByteArray output = second.readAll();
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    auto reopened = UserDefaults::open(path());
    int missing = 0;
    for (int i = 0; i < 150; ++i) {
        missing += reopened->isPresent(QStringLiteral("first-%1").arg(i)) ? 0 : 1;
        missing += reopened->isPresent(QStringLiteral("second-%1").arg(i)) ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << "keys of one copy were written over by the other";
}

namespace {
const char* const kDefaultsWriterPath = "VL_DEFAULTS_UNPAUSED_WRITER";
} // namespace

// A running copy that writes without a pause between its writes, each taking
// the lock again the moment it let go of it, until a "stop" file appears
// beside the store (or a minute has passed). Skipped when run on its own.
TEST(UserDefaultsSecondProcess, WritesWithoutPause)
{
    const QString file = qEnvironmentVariable(kDefaultsWriterPath);
    if (file.isEmpty())
        GTEST_SKIP() << "runs only as the second process of AWriterThatNeverPausesShutsNoOtherCopyOut";
    auto store = UserDefaults::open(file);
    const QString stop = file + QStringLiteral(".stop");
    QElapsedTimer running;
    running.start();
    for (int i = 0; !QFile::exists(stop) && running.elapsed() < 60000; ++i)
        ASSERT_TRUE(store->setInteger(QStringLiteral("writer"), i)) << i;
}

// Another copy writing again and again does not shut this one out: each of
// this copy's writes gets its turn at the lock between two of the other's,
// rather than waiting until the other stops.
TEST_F(UserDefaultsTest, AWriterThatNeverPausesShutsNoOtherCopyOut)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDefaultsWriterPath), path());
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT"})
        environment.remove(QString::fromLatin1(name));
    QProcess writer;
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=UserDefaultsSecondProcess.WritesWithoutPause")});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(testing_support::waitUntil([&] { return UserDefaults::open(path())->isPresent("writer"); }, 60000));

    auto store = UserDefaults::open(path());
    int failed = 0;
    for (int i = 0; i < 10; ++i)
        failed += store->setInteger(QStringLiteral("ours-%1").arg(i), i) ? 0 : 1;
    writeFile(path() + ".stop", "stop");
    ASSERT_TRUE(writer.waitForFinished(180000));
    const QByteArray output = writer.readAll();
    ASSERT_EQ(writer.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    EXPECT_EQ(failed, 0) << "writes gave up waiting while the other copy kept taking the lock";
    auto reopened = UserDefaults::open(path());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reopened->integerIfPresent(QStringLiteral("ours-%1").arg(i)), i) << i;
    EXPECT_TRUE(reopened->isPresent("writer"));
}
