// What the running copy accepts on its local socket: a whole, well-formed
// message of absolute paths is taken and answered; anything else ends the
// connection without a hand-over.
#include "platform/instance/SingleInstance.h"

#include <QDataStream>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using platform::SingleInstance;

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

} // namespace
