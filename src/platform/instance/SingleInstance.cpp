#include "platform/instance/SingleInstance.h"

#include "platform/log/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

// "VLOF", then the payload's length (4 bytes, big-endian), then the payload:
// the file list in a QDataStream. The taking copy answers with kAnswer.
constexpr char kMagic[4] = {'V', 'L', 'O', 'F'};
constexpr qint64 kHeaderBytes = 8;
const QByteArray kAnswer = QByteArrayLiteral("OK\n");

// Whether the process at the other end of a connected local socket runs as
// this process's user.
bool peerIsThisUser(const QLocalSocket& socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return false;
    return credentials.uid == geteuid();
}

QByteArray message(const QStringList& files)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << files;
    QByteArray bytes(kMagic, sizeof(kMagic));
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    bytes.append(length, sizeof(length));
    return bytes + payload;
}

QString folderKey(const QString& dataFolder)
{
    const QFileInfo info(dataFolder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent)
    : QObject(parent)
    , dataFolder_(dataFolder)
    , runtimeFolder_(runtimeFolder)
{
    if (runtimeFolder_.isEmpty())
        runtimeFolder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeFolder_.isEmpty())
        runtimeFolder_ = QDir::tempPath();
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free a new copy may
    // listen at the same path, and closing this server afterwards would
    // remove that copy's socket.
    delete server_;
    server_ = nullptr;
    lock_.reset();
}

QString SingleInstance::socketPath(const QString& runtimeFolder, const QString& dataFolder)
{
    return QDir(runtimeFolder).filePath(QStringLiteral("vistaloom-%1-%2.sock")
                                            .arg(QString::number(geteuid()), folderKey(dataFolder)));
}

QString SingleInstance::lockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("instance.lock"));
}

QStringList SingleInstance::filesFromArguments(const QStringList& arguments, const QString& workingDirectory)
{
    QStringList files;
    const QDir base(workingDirectory);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"))) {
            const QUrl url(argument);
            if (!url.isLocalFile())
                continue;
            path = url.toLocalFile();
        }
        const QFileInfo info(base.absoluteFilePath(path));
        if (info.isFile())
            files.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    return files;
}

SingleInstance::Role SingleInstance::start(const QStringList& files, int answerMs)
{
    QDir().mkpath(dataFolder_);
    lock_ = std::make_unique<QLockFile>(lockPath(dataFolder_));
    // A lock is stale only when the copy that wrote it is gone (QLockFile
    // checks the process), never for its age: a copy runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        listen();
        return Role::primary;
    }
    if (lock_->error() == QLockFile::LockFailedError)
        return handOver(files, answerMs);
    // The data folder cannot hold a lock: this copy runs alone, unguarded.
    platformLog(QStringLiteral("Cannot lock %1; another running copy would not be noticed").arg(lock_->fileName()));
    lock_.reset();
    return Role::primary;
}

bool SingleInstance::listen()
{
    const QString path = socketPath(runtimeFolder_, dataFolder_);
    // This copy holds the lock, so a socket left at the path belongs to a
    // copy that was killed.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!server_->listen(path)) {
        platformLog(QStringLiteral("Cannot listen at %1: %2").arg(path, server_->errorString()));
        return false;
    }
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { pending_.remove(socket); });
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        pending_.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket)
{
    auto found = pending_.find(socket);
    if (found == pending_.end())
        return;
    QByteArray& buffer = *found;
    buffer.append(socket->read(kHeaderBytes + maxMessageBytes + 1 - buffer.size()));
    if (buffer.size() < kHeaderBytes)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + 4);
    if (!buffer.startsWith(QByteArray(kMagic, sizeof(kMagic))) || length > maxMessageBytes ||
        buffer.size() > kHeaderBytes + qint64(length)) {
        pending_.erase(found);
        socket->abort();
        return;
    }
    if (buffer.size() < kHeaderBytes + qint64(length))
        return;

    const QByteArray payload = buffer.mid(kHeaderBytes);
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_0);
    // The list is read entry by entry: its count comes from the other end,
    // and each entry takes at least four bytes of what was sent.
    quint32 count = 0;
    in >> count;
    QStringList received;
    if (count <= quint32(payload.size() / 4)) {
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString file;
            in >> file;
            received.append(file);
        }
    } else {
        in.setStatus(QDataStream::ReadCorruptData);
    }
    pending_.erase(found);
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        socket->abort();
        return;
    }
    QStringList files;
    for (const QString& file : received)
        if (QDir::isAbsolutePath(file))
            files.append(QDir::cleanPath(file));
    socket->write(kAnswer);
    socket->disconnectFromServer();
    emit filesHanded(files);
}

SingleInstance::Role SingleInstance::handOver(const QStringList& files, int answerMs)
{
    const QString path = socketPath(runtimeFolder_, dataFolder_);
    const QByteArray bytes = message(files);
    const QDeadlineTimer deadline(answerMs);
    while (true) {
        // The first copy may hold the lock and not listen yet: ask again
        // until the deadline.
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            if (!peerIsThisUser(socket)) {
                platformLog(QStringLiteral("The program's socket %1 belongs to another user").arg(path));
                return Role::unanswered;
            }
            socket.write(bytes);
            while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
                if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
                    break;
            QByteArray answer;
            while (answer.size() < kAnswer.size() && !deadline.hasExpired()) {
                if (!socket.bytesAvailable() &&
                    !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
                    break;
                answer.append(socket.read(kAnswer.size() - answer.size()));
            }
            return answer == kAnswer ? Role::handedOver : Role::unanswered;
        }
        if (deadline.hasExpired())
            return Role::unanswered;
        QThread::msleep(50);
    }
}

} // namespace platform
