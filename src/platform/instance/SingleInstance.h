// One running copy of the program per user and data folder. Two copies over
// the same files would each write their whole in-memory stores and lose the
// other's changes, so the first copy holds a lock file in its data folder and
// listens on a local socket; a later copy finds the lock held, hands the
// files it was asked to open to the first copy and quits. The lock is an
// flock the kernel releases with its process, so a copy that was killed (or
// a lock file left empty or copied) never stops a later start.
//
// The socket lives in the user's runtime folder (owner-only by definition;
// without one, in a private folder made for it),
// is named after the data folder, accepts only the user's own processes, and
// a handing copy talks only to a server run by its own user.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        // This copy holds the lock and listens for later ones.
        primary,
        // Another copy runs; it took the files and this copy should quit.
        handedOver,
        // Another copy holds the lock but did not take the files.
        unanswered,
    };

    // `dataFolder` is the folder the program's stores sit in; `runtimeFolder`
    // the user's runtime folder (the standard one when empty).
    explicit SingleInstance(const QString& dataFolder, const QString& runtimeFolder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Becomes the primary copy, or hands `files` (absolute paths) to the
    // copy that is. A handing copy waits at most `answerMs` for the other
    // copy to take them (it may still be starting).
    Role start(const QStringList& files, int answerMs = 30000);

    // The local socket's path for a data folder.
    static QString socketPath(const QString& runtimeFolder, const QString& dataFolder);
    // The lock file's path.
    static QString lockPath(const QString& dataFolder);
    // The files named on a command line (options and the program name left
    // out), as absolute paths resolved against `workingDirectory`; names of
    // missing files are dropped.
    static QStringList filesFromArguments(const QStringList& arguments, const QString& workingDirectory);

    // The largest message a handing copy may send.
    static constexpr qint64 maxMessageBytes = 1 << 20;
    // How long a connection may take to send its whole message, and how
    // many may be open at once (more are closed as they come).
    static constexpr double connectionSeconds = 5;
    static constexpr int maxOpenConnections = 8;

    // Where the socket lives: the runtime folder given or the user's, else
    // a private folder of this user's own (empty when none could be made).
    const QString& runtimeFolder() const { return runtimeFolder_; }

signals:
    // A later copy handed these files over (possibly none: it was started
    // without any).
    void filesHanded(const QStringList& files);

private:
    bool listen();
    Role handOver(const QStringList& files, int answerMs);
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    QString dataFolder_;
    QString runtimeFolder_;
    // The open lock file holding the flock; -1 when this copy holds none.
    int lockDescriptor_ = -1;
    QLocalServer* server_ = nullptr;
    QHash<QLocalSocket*, QByteArray> pending_;
};

} // namespace platform
