#include "platform/instance/SingleInstance.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/log/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QtEndian>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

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

// Makes `path` (one level) when missing and answers whether it is a folder
// only this user can reach: not a link, owned by this user, no access for
// group or others.
bool isPrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if ((::mkdir(native.constData(), 0700) != 0 && errno != EEXIST))
        return false;
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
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
    // Without a runtime folder the socket must not go to the shared
    // temporary folder, where another user could take its name first and
    // stop every start: it goes to a folder of this user's own.
    for (const QString& candidate :
         {QDir::tempPath() + QStringLiteral("/vistaloom-") + QString::number(geteuid()),
          QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/vistaloom-runtime")}) {
        if (!runtimeFolder_.isEmpty())
            break;
        if (isPrivateFolder(candidate))
            runtimeFolder_ = candidate;
    }
    if (runtimeFolder_.isEmpty())
        platformLog(QStringLiteral("No private folder for the program's socket; a later copy will not find this one"));
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free a new copy may
    // listen at the same path, and closing this server afterwards would
    // remove that copy's socket.
    delete server_;
    server_ = nullptr;
    // The file stays: a later copy may already have it open, waiting to lock
    // it, and removing it would let a third copy lock a new file beside it.
    if (lockDescriptor_ >= 0)
        ::close(lockDescriptor_);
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
    const QString path = lockPath(dataFolder_);
    // The lock is an flock on an open descriptor: the kernel lets go of it
    // when the process ends, however it ends, so a lock file left empty or
    // unreadable by a kill or a power cut, or copied along with the data
    // folder, never stops a later start. Its content (the holder's process
    // id) is only for people and tests to read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The data folder cannot hold a lock: this copy runs alone, unguarded.
        platformLog(QStringLiteral("Cannot lock %1; another running copy would not be noticed").arg(path));
        return Role::primary;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK)
            return handOver(files, answerMs);
        platformLog(QStringLiteral("Cannot lock %1; another running copy would not be noticed").arg(path));
        return Role::primary;
    }
    lockDescriptor_ = fd;
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, owner.constData(), size_t(owner.size()), 0) != owner.size())
        platformLog(QStringLiteral("Cannot write %1; the lock holds regardless").arg(path));
    listen();
    return Role::primary;
}

bool SingleInstance::listen()
{
    if (runtimeFolder_.isEmpty())
        return false;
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
        // A few connections at once, each given a few seconds for its whole
        // message: silent or half-sent ones would otherwise hold descriptors
        // and buffers for as long as the program runs.
        if (!peerIsThisUser(*socket) || pending_.size() >= maxOpenConnections) {
            socket->abort();
            continue;
        }
        pending_.insert(socket, QByteArray());
        Dispatch::mainAfter(connectionSeconds, [self = QPointer<SingleInstance>(this), socket = QPointer<QLocalSocket>(socket)] {
            if (self && socket && self->pending_.remove(socket))
                socket->abort();
        });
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
    if (runtimeFolder_.isEmpty())
        return Role::unanswered;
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
