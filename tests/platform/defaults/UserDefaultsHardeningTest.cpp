// The user-defaults file as start-up meets it: crafted files that crashed
// or stalled the reader, a value the reader takes but the writer once
// refused, and a store grown past what it can read back.
#include "platform/defaults/UserDefaults.h"

#include "platform/Services.h"
#include "platform/files/FileLock.h"
#include "platform/files/Folders.h"
#include "platform/plist/CraftedBinaryPlist.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
using namespace crafted;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An XML property list with a raw NUL byte between `before` and `after`.
QByteArray xmlWithNul(const char* before, const char* after)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">") + before
           + QByteArray(1, '\0') + after + "</plist>";
}

class UserDefaultsHardeningTest : public testing_support::ServicesTest {
protected:
    // Where the program keeps its store; nothing has opened it yet.
    QString storePath()
    {
        const QString folder = services().folders().config();
        QDir().mkpath(folder);
        return folder + QStringLiteral("/defaults.plist");
    }
    QStringList asideFiles()
    {
        return QDir(services().folders().config()).entryList({"defaults.plist.corrupt-*"}, QDir::Files);
    }
    void writeStore(const QByteArray& bytes)
    {
        QFile file(storePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

TEST_F(UserDefaultsHardeningTest, CraftedFilesAreMovedAsideAtStart)
{
    const QByteArray key = asciiObject("k");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"key at a wild offset", binaryPlist({dictObject({{1, 2}}), key, intObject(1)}, 0, {{1, 0x00ffffffffffff00ull}})},
        {"ASCII key with a NUL", binaryPlist({dictObject({{1, 2}}), asciiObject(QByteArray("a\0", 2)), intObject(1)})},
        {"UTF-16 key with U+0000",
         binaryPlist({dictObject({{1, 2}}), utf16Object(QString(QChar(0)) + QChar(0x00e9)), intObject(1)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : asideFiles())
            QFile::remove(QDir(services().folders().config()).filePath(name));
        writeStore(c.bytes);
        const auto defaults = UserDefaults::open(storePath());
        EXPECT_TRUE(defaults->keys().isEmpty());
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(QDir(services().folders().config()).filePath(aside.first())), c.bytes);
        EXPECT_TRUE(defaults->setBool("fresh", true));
        EXPECT_EQ(UserDefaults::open(storePath())->boolIfPresent("fresh"), true);
    }
}

TEST_F(UserDefaultsHardeningTest, AFifoInPlaceOfTheFileDoesNotStallStartUp)
{
    // Opening a FIFO for reading waits for a writer that never comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(storePath()).constData(), 0600), 0);
    UserDefaults& defaults = services().defaults();
    EXPECT_TRUE(defaults.keys().isEmpty());
    EXPECT_FALSE(defaults.setInteger("n", 3)) << "nothing is written over what sits there";
    EXPECT_EQ(defaults.integerIfPresent("n"), 3) << "the value is still answered in this run";
    const QFileInfo info(storePath());
    EXPECT_FALSE(info.isFile());
    EXPECT_TRUE(info.exists());
}

TEST_F(UserDefaultsHardeningTest, AStringWithANulDoesNotBlockLaterWrites)
{
    // {"prompt": "a<NUL>b"} in the XML form: the program never writes this,
    // but a file that holds it once made every later write of the store fail.
    writeStore(xmlWithNul("<dict><key>prompt</key><string>a", "b</string></dict>"));
    UserDefaults& defaults = services().defaults();
    EXPECT_EQ(defaults.stringValue("prompt"), QStringLiteral("a"));
    EXPECT_TRUE(defaults.setString("after", "typed later"));
    EXPECT_TRUE(defaults.lastWriteSucceeded());

    const auto reopened = UserDefaults::open(storePath());
    EXPECT_EQ(reopened->stringValue("after"), "typed later");
    EXPECT_EQ(reopened->stringValue("prompt"), QStringLiteral("a"));
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(UserDefaultsHardeningTest, AWriteBeyondTheReadLimitIsRefusedAndForgotten)
{
    UserDefaults& defaults = services().defaults();
    ASSERT_TRUE(defaults.setString("setting", "kept"));
    // Just over the 64 MB the store reads back.
    const QByteArray huge(PlistLimits().maxBytes + 1, 'p');
    EXPECT_FALSE(defaults.setData("pictures", huge));
    EXPECT_FALSE(defaults.isPresent("pictures")) << "the refused value is not kept in memory";
    EXPECT_TRUE(defaults.setBool("later", true)) << "later writes are not refused along with it";

    const auto reopened = UserDefaults::open(storePath());
    EXPECT_TRUE(asideFiles().isEmpty()) << "the file reads back whole";
    EXPECT_EQ(reopened->stringValue("setting"), "kept");
    EXPECT_EQ(reopened->boolIfPresent("later"), true);
    EXPECT_FALSE(reopened->isPresent("pictures"));

    // Replacing a stored value with one too large keeps the old value.
    ASSERT_TRUE(defaults.setData("pictures", QByteArray(16, 'q')));
    EXPECT_FALSE(defaults.setData("pictures", huge));
    EXPECT_EQ(defaults.dataValue("pictures"), QByteArray(16, 'q'));
}

// A full disk (here a file-size limit) fails the write: the value is
// reported as not written, the file keeps every earlier key, and the change
// stays pending until a later write can take it.
TEST_F(UserDefaultsHardeningTest, AFullDiskKeepsTheFileWholeAndTheChangePending)
{
    const std::shared_ptr<UserDefaults> store = UserDefaults::open(storePath());
    ASSERT_TRUE(store->setString(QStringLiteral("first"), QStringLiteral("kept")));
    ASSERT_TRUE(store->setInteger(QStringLiteral("second"), 2));
    const QByteArray before = readFile(storePath());
    {
        testing_support::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(store->setString(QStringLiteral("third"), QString(2000, QLatin1Char('t'))));
        EXPECT_FALSE(store->lastWriteSucceeded());
    }
    EXPECT_EQ(readFile(storePath()), before);
    const std::shared_ptr<UserDefaults> nextStart = UserDefaults::open(storePath());
    EXPECT_EQ(nextStart->stringValue(QStringLiteral("first")), QStringLiteral("kept"));
    EXPECT_EQ(nextStart->integerValue(QStringLiteral("second")), 2);
    EXPECT_TRUE(asideFiles().isEmpty());

    ASSERT_TRUE(store->synchronize());
    EXPECT_EQ(UserDefaults::open(storePath())->stringValue(QStringLiteral("third")).size(), 2000);
}

// While another copy keeps the lock past the wait, a write is reported as
// failed instead of going ahead without taking in what that copy wrote; the
// value is written with the next write, beside the other copy's keys.
TEST_F(UserDefaultsHardeningTest, ALockHeldPastTheWaitFailsTheWriteAndKeepsItPending)
{
    const std::shared_ptr<UserDefaults> ours = UserDefaults::open(storePath());
    ASSERT_TRUE(ours->setInteger(QStringLiteral("ours"), 1));
    const std::shared_ptr<UserDefaults> other = UserDefaults::open(storePath());
    ASSERT_TRUE(other->setInteger(QStringLiteral("theirs"), 2));

    {
        FileLock held(storePath() + QStringLiteral(".lock"));
        ASSERT_EQ(held.lock(std::chrono::milliseconds(0)), FileLock::State::held);
        EXPECT_FALSE(ours->setInteger(QStringLiteral("pending"), 3));
        EXPECT_FALSE(ours->lastWriteSucceeded());
        EXPECT_EQ(UserDefaults::open(storePath())->integerValue(QStringLiteral("theirs")), 2)
            << "the other copy's key was written over";
    }
    ASSERT_TRUE(ours->setInteger(QStringLiteral("later"), 4));
    const std::shared_ptr<UserDefaults> reread = UserDefaults::open(storePath());
    EXPECT_EQ(reread->integerValue(QStringLiteral("ours")), 1);
    EXPECT_EQ(reread->integerValue(QStringLiteral("theirs")), 2);
    EXPECT_EQ(reread->integerValue(QStringLiteral("pending")), 3);
    EXPECT_EQ(reread->integerValue(QStringLiteral("later")), 4);
}
