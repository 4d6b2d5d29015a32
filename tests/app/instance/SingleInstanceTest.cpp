// Two launches of the program over one home folder: the second hands its
// pictures to the first and quits; a lock left by a killed copy does not
// stop the next one from starting.
#include "platform/files/Folders.h"
#include "platform/instance/SingleInstance.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <csignal>
#include <memory>

#include <sys/types.h>

namespace {

using platform::SingleInstance;

// Copies of the built program over one home and one runtime folder.
class ProgramCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && runtime.isValid() && pictures.isValid());
        dataFolder = platform::Folders::underRoot(home.path()).applicationSupport();
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picturePath = pictures.filePath(QStringLiteral("handed photo.png"));
        ASSERT_TRUE(picture.save(picturePath));
    }

    void TearDown() override
    {
        for (const auto& copy : copies) {
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(10000);
            }
        }
    }

    QProcess& launch(const QStringList& arguments = {})
    {
        auto copy = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("VISTALOOM_HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // The copies' own log lines are quiet unless asked for; these tests read them.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vistaloom.*=true"));
        copy->setProcessEnvironment(environment);
        copy->setWorkingDirectory(pictures.path());
        copy->start(QStringLiteral(VISTALOOM_PROGRAM_PATH), arguments);
        copies.push_back(std::move(copy));
        return *copies.back();
    }

    QString socketPath() const { return SingleInstance::socketPath(runtime.path(), dataFolder); }
    QString lockPath() const { return SingleInstance::lockPath(dataFolder); }

    qint64 lockOwner() const
    {
        QFile lock(lockPath());
        if (!lock.open(QIODevice::ReadOnly))
            return -1;
        return lock.readLine().trimmed().toLongLong();
    }

    // Waits for `copy` to hold the lock and listen, as the folders tell;
    // false when it ended first. The guard only ends a wait that never would.
    bool waitUntilListening(QProcess& copy)
    {
        const auto ready = [this, &copy] {
            return lockOwner() == copy.processId() && QFile::exists(socketPath());
        };
        QFileSystemWatcher watcher({runtime.path()});
        QDir().mkpath(dataFolder);
        watcher.addPath(dataFolder);
        QEventLoop loop;
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
            if (ready())
                loop.quit();
        });
        QObject::connect(&copy, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (!ready() && copy.state() != QProcess::NotRunning)
            loop.exec();
        return ready() && copy.state() == QProcess::Running;
    }

    // Reads what `copy` writes to standard error until it holds `text`.
    static bool errorOutputShows(QProcess& copy, const QString& text, QByteArray& seen)
    {
        const QDeadlineTimer deadline(30000);
        copy.setReadChannel(QProcess::StandardError);
        while (!QString::fromUtf8(seen).contains(text)) {
            if (deadline.hasExpired() || !copy.waitForReadyRead(int(deadline.remainingTime())))
                return QString::fromUtf8(seen += copy.readAllStandardError()).contains(text);
            seen += copy.readAllStandardError();
        }
        return true;
    }

    // Starts a copy asked to open the picture and expects it to hand the
    // picture to `first` and quit with status 0.
    void expectHandedTo(QProcess& first)
    {
        QProcess& second = launch({QStringLiteral("handed photo.png")});
        ASSERT_TRUE(second.waitForFinished(60000)) << "the second copy quits";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        EXPECT_EQ(first.state(), QProcess::Running) << "the first copy runs on";
        QByteArray seen;
        EXPECT_TRUE(errorOutputShows(first, QStringLiteral("Opening ") + picturePath, seen))
            << "the first copy opens the handed picture; it wrote:\n" << seen.toStdString();
    }

    QTemporaryDir home, runtime, pictures;
    QString dataFolder, picturePath;
    std::vector<std::unique_ptr<QProcess>> copies;
};

TEST_F(ProgramCopies, aSecondLaunchHandsItsPictureToTheFirstAndQuits)
{
    QProcess& first = launch();
    ASSERT_TRUE(waitUntilListening(first)) << first.readAllStandardError().toStdString();
    // A copy that has run for an hour holds its lock as firmly as a new one.
    QFile lock(lockPath());
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lock.close();

    expectHandedTo(first);
}

TEST_F(ProgramCopies, theLockOfAKilledCopyIsTakenOver)
{
    QProcess& killed = launch();
    ASSERT_TRUE(waitUntilListening(killed)) << killed.readAllStandardError().toStdString();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(lockPath())) << "a killed copy leaves its lock";
    ASSERT_TRUE(QFile::exists(socketPath())) << "and its socket";

    QProcess& next = launch();
    ASSERT_TRUE(waitUntilListening(next)) << "the next copy starts: " << next.readAllStandardError().toStdString();
    expectHandedTo(next);
}

// A lock file that a kill or a power cut left empty, or that holds what no
// copy wrote (a copied data folder, a damaged disk), stops no start.
TEST_F(ProgramCopies, anEmptyOrUnreadableLockFileStopsNoStart)
{
    struct Row {
        const char* name;
        QByteArray content;
    };
    const Row rows[] = {
        {"empty", {}},
        {"garbage", QByteArray("\x00\xff not a lock \n\n\x7f", 17)},
        {"a process id of nobody", "999999999\nvistaloom\nelsewhere\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir().mkpath(dataFolder);
        QFile lock(lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(lock.write(row.content), row.content.size());
        lock.close();

        QProcess& copy = launch();
        ASSERT_TRUE(waitUntilListening(copy)) << "the copy starts: " << copy.readAllStandardError().toStdString();
        copy.kill();
        ASSERT_TRUE(copy.waitForFinished(10000));
    }
}

// A logout sends SIGTERM, a terminal's Ctrl+C SIGINT: the program quits in
// its own order and ends normally, its socket gone, and the next copy starts.
TEST_F(ProgramCopies, anEndSignalQuitsInTheProgramsOwnOrder)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess& copy = launch();
        ASSERT_TRUE(waitUntilListening(copy)) << copy.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(copy.processId()), signal), 0);
        ASSERT_TRUE(copy.waitForFinished(30000));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit) << "the signal ended the process unasked";
        EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(socketPath())) << "the socket was left behind";
    }
}

// Which words of a command line name files to open.
TEST(SingleInstanceArguments, namedFilesBecomeAbsolutePaths)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString photo = folder.filePath(QStringLiteral("a photo.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Row {
        const char* name;
        QStringList arguments;
        QStringList expected;
    };
    const std::vector<Row> rows = {
        {"program name alone", {QStringLiteral("vistaloom")}, {}},
        {"relative name", {QStringLiteral("vistaloom"), QStringLiteral("a photo.jpg")}, {photo}},
        {"absolute name", {QStringLiteral("vistaloom"), photo}, {photo}},
        {"file URL", {QStringLiteral("vistaloom"), QUrl::fromLocalFile(photo).toString()}, {photo}},
        {"options are not files", {QStringLiteral("vistaloom"), QStringLiteral("-style"), photo}, {photo}},
        {"missing file", {QStringLiteral("vistaloom"), QStringLiteral("gone.jpg")}, {}},
        {"a folder is not a picture", {QStringLiteral("vistaloom"), folder.path()}, {}},
        {"remote URL", {QStringLiteral("vistaloom"), QStringLiteral("https://127.0.0.1/a.jpg")}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SingleInstance::filesFromArguments(row.arguments, folder.path()), row.expected) << row.name;
}

// The socket belongs to one user and one data folder.
TEST(SingleInstanceArguments, socketIsNamedAfterTheDataFolder)
{
    const QString a = SingleInstance::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/data"));
    EXPECT_TRUE(a.startsWith(QStringLiteral("/run/user/1/")));
    EXPECT_EQ(a, SingleInstance::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/a/./data/")));
    EXPECT_NE(a, SingleInstance::socketPath(QStringLiteral("/run/user/1"), QStringLiteral("/home/b/data")));
    EXPECT_LT(a.toUtf8().size(), 100) << "fits a local socket's address";
}

} // namespace
