// What the running copy accepts on its local socket: a whole, well-formed
// message of absolute paths is taken and answered; anything else ends the
// connection without a hand-over.
#include "platform/instance/SingleInstance.h"

#include "platform/dispatch/VirtualClock.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::SingleInstance;

// Runs the event loop until `done` holds; false after five seconds.
bool eventuallyHolds(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QByteArray instanceMessage(const QByteArray& magic, const QByteArray& payload, quint32 length)
{
    char lengthBytes[4];
    qToBigEndian<quint32>(length, lengthBytes);
    return magic + QByteArray(lengthBytes, 4) + payload;
}

QByteArray instancePayload(const QStringList& files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << files;
    return payload;
}

class SingleInstanceServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid() && runtime.isValid());
        instance = std::make_unique<SingleInstance>(data.path(), runtime.path());
        ASSERT_EQ(instance->start({}), SingleInstance::Role::primary);
    }

    // Sends `bytes` and runs the loop until the server ends the connection.
    // What the server answered.
    QByteArray send(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(runtime.path(), data.path()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        QSignalSpy ended(&socket, &QLocalSocket::disconnected);
        QByteArray answer;
        QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
        EXPECT_TRUE(ended.wait(5000)) << "the server ends the connection";
        return answer + socket.readAll();
    }

    QTemporaryDir data, runtime;
    std::unique_ptr<SingleInstance> instance;
};

TEST_F(SingleInstanceServer, aWholeMessageIsTakenAndAnswered)
{
    QSignalSpy handed(instance.get(), &SingleInstance::filesHanded);
    const QByteArray payload = instancePayload({"/pictures/a.jpg", "relative.jpg", "/pictures/../b.png"});
    EXPECT_EQ(send(instanceMessage("VLOF", payload, quint32(payload.size()))), QByteArray("OK\n"));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.at(0).at(0).toStringList(), (QStringList{"/pictures/a.jpg", "/b.png"}))
        << "only absolute paths are taken";
}

TEST_F(SingleInstanceServer, malformedMessagesAreRefused)
{
    QSignalSpy handed(instance.get(), &SingleInstance::filesHanded);
    const QByteArray payload = instancePayload({"/pictures/a.jpg"});
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"another magic", instanceMessage("HTTP", payload, quint32(payload.size()))},
        {"a length past the limit", instanceMessage("VLOF", payload, quint32(SingleInstance::maxMessageBytes + 1))},
        {"more bytes than the length", instanceMessage("VLOF", payload + "extra", quint32(payload.size()))},
        {"a payload that is no file list", instanceMessage("VLOF", "\xff\xff\xff\x7f", 4)},
        {"a list with bytes after it", instanceMessage("VLOF", payload + "x", quint32(payload.size() + 1))},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(send(row.bytes), QByteArray()) << row.name;
        EXPECT_EQ(handed.size(), 0) << row.name;
    }
}

// Connections that never finish their message: each is closed when its few
// seconds are up, and only a few may be open at once (the rest are closed
// as they come), so silent or half-sent ones hold neither descriptors nor
// buffers. A whole message still goes through afterwards.
TEST_F(SingleInstanceServer, slowConnectionsAreClosedAndCapped)
{
    auto clock = std::make_shared<platform::VirtualClock>();
    platform::Dispatch::setBackend(clock);
    const auto restore = qScopeGuard([] { platform::Dispatch::setBackend(nullptr); });
    const QByteArray payload = instancePayload({"/pictures/a.jpg"});
    const QByteArray half = instanceMessage("VLOF", payload, quint32(payload.size())).left(6);

    const int extra = 4;
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < SingleInstance::maxOpenConnections + extra; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(SingleInstance::socketPath(runtime.path(), data.path()));
        ASSERT_TRUE(socket->waitForConnected(5000));
        if (i % 2)
            socket->write(half);
        socket->flush();
        // Let the server take it before the next one comes.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        sockets.push_back(std::move(socket));
    }
    const auto open = [&] {
        QCoreApplication::processEvents();
        int count = 0;
        for (const auto& socket : sockets) {
            socket->waitForDisconnected(0);
            count += socket->state() == QLocalSocket::ConnectedState ? 1 : 0;
        }
        return count;
    };
    EXPECT_TRUE(eventuallyHolds([&] { return open() == SingleInstance::maxOpenConnections; }))
        << "connections past the cap stay open: " << open();
    clock->advance(SingleInstance::connectionSeconds - 0.5);
    EXPECT_EQ(open(), SingleInstance::maxOpenConnections) << "closed before their time";
    clock->advance(1.0);
    EXPECT_TRUE(eventuallyHolds([&] { return open() == 0; })) << "connections outlive their time: " << open();

    QSignalSpy handed(instance.get(), &SingleInstance::filesHanded);
    EXPECT_EQ(send(instanceMessage("VLOF", payload, quint32(payload.size()))), QByteArray("OK\n"));
    EXPECT_EQ(handed.size(), 1);
}

// Without a runtime folder the socket goes to a private folder of the user's
// own, never to the shared temporary folder where another user could take
// its name first.
TEST(SingleInstanceFolder, withoutARuntimeFolderTheSocketGoesToAPrivateFolder)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemp);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    ASSERT_EQ(QDir::tempPath(), shared.path());
    // Another user took the name of the runtime folder Qt falls back to
    // (here a file stands there), so Qt has no runtime folder to offer.
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    QFile taken(shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    QTemporaryDir data;
    SingleInstance instance(data.path());
    const QString folder = instance.runtimeFolder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(shared.path())) << "the shared temporary folder";
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 077, 0u) << "others may reach the socket's folder";
}

} // namespace
