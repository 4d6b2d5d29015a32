// The fake backend ends connections that hold one of its workers without
// finishing a request: silent ones, ones stalled mid-request and ones that
// trickle a byte at a time, which restart any per-read time-out. A request
// that did arrive whole keeps its connection while an injected stall holds it.
#include "FakeBackend.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using fake_backend::FakeBackend;

constexpr int kWatchDeadlineMs = 400;

fake_backend::Options watchedBackendOptions()
{
    fake_backend::Options options;
    options.requestDeadlineMs = kWatchDeadlineMs;
    return options;
}

// Sends `opening`, then one byte of `trickle` at a time while waiting for the
// server to close; true when it did within `guardMs`.
bool serverClosesConnection(int port, const QByteArray& opening, const QByteArray& trickle, int guardMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return false;
    if (!opening.isEmpty()) {
        socket.write(opening);
        socket.flush();
    }
    const QDeadlineTimer guard(guardMs);
    while (!guard.hasExpired()) {
        if (socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(100))
            return true;
        if (!trickle.isEmpty()) {
            socket.write(trickle);
            socket.flush();
        }
    }
    return false;
}

} // namespace

TEST(FakeBackendConnections, connectionsThatNeverFinishTheirRequestAreClosed)
{
    FakeBackend backend(watchedBackendOptions());
    ASSERT_TRUE(backend.start());
    struct Row {
        const char* name;
        QByteArray opening;
        QByteArray trickle;
    };
    const Row rows[] = {
        {"silent", {}, {}},
        {"stalled in its headers", "GET /files/f-1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n", {}},
        {"trickling its headers", "GET /files/f-1.png HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", "a"},
        {"trickling its body", "POST /query HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "Content-Length: 100000\r\n\r\n{",
         " "},
    };
    for (const Row& row : rows) {
        // The guard is far above both the deadline and the one-second
        // silence limit; a trickle that is never cut off reaches it.
        EXPECT_TRUE(serverClosesConnection(backend.port(), row.opening, row.trickle, 15000)) << row.name;
    }
}

TEST(FakeBackendConnections, aWholeRequestHeldByAStallKeepsItsConnection)
{
    FakeBackend backend(watchedBackendOptions());
    ASSERT_TRUE(backend.start());
    backend.stallName(QStringLiteral("files"), 30);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(backend.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET /files/f-1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    socket.flush();
    // Held well past the deadline: no answer, and the connection stays.
    EXPECT_FALSE(socket.waitForReadyRead(3 * kWatchDeadlineMs));
    ASSERT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    backend.releaseStalled();
    QByteArray answer;
    const QDeadlineTimer guard(10000);
    while (!answer.contains("\r\n") && !guard.hasExpired() && socket.waitForReadyRead(int(guard.remainingTime())))
        answer += socket.readAll();
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << answer.left(80).toStdString();
}

// Forty clients that trickle their headers a byte at a time hold no worker
// for long with the backend's own settings: a normal request that comes
// after them is answered within a few seconds, not after they give up.
TEST(FakeBackendConnections, tricklingClientsDoNotKeepANormalRequestWaiting)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    std::vector<std::unique_ptr<QTcpSocket>> tricklers;
    for (int i = 0; i < 40; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(backend.port()));
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write("GET /files/f-1.png HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
        socket->flush();
        tricklers.push_back(std::move(socket));
    }
    QTcpSocket normal;
    normal.connectToHost(QStringLiteral("127.0.0.1"), quint16(backend.port()));
    ASSERT_TRUE(normal.waitForConnected(5000));
    normal.write("GET /files/f-1.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    normal.flush();

    QElapsedTimer waited;
    waited.start();
    QByteArray answer;
    // The guard stands well below the thirty seconds the trickle once held
    // every worker for.
    while (!answer.contains("\r\n") && waited.elapsed() < 20000) {
        for (const auto& socket : tricklers) {
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("a");
                socket->flush();
            }
        }
        // An answer and the end of the connection may come in one wait.
        normal.waitForReadyRead(100);
        answer += normal.readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << "no answer in " << waited.elapsed() << " ms; the connection "
                                                << (normal.state() == QAbstractSocket::ConnectedState ? "stayed" : "was closed");
    EXPECT_LT(waited.elapsed(), 15000) << "the normal request waited for the trickling ones";
}
