// The fair lock file shared by running copies of the program.
#include "platform/files/FileLock.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// How often a waiter looks again. The turn, not the pace of looking, keeps
// the wait fair, so this only bounds how long a free lock stays untaken.
constexpr std::chrono::milliseconds lookAgain(2);

// Takes an flock on the file at `path` (made when missing) by `deadline`;
// answers the open descriptor holding it, or -1 and why not.
int lockFile(const QByteArray& path, const QDeadlineTimer& deadline, FileLock::State* why)
{
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            *why = FileLock::State::unavailable;
            return -1;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                ::close(fd);
                *why = FileLock::State::unavailable;
                return -1;
            }
            if (deadline.hasExpired()) {
                ::close(fd);
                *why = FileLock::State::busy;
                return -1;
            }
            std::this_thread::sleep_for(lookAgain);
        }
        // The holder removes the file as it lets go, so the file this copy
        // waited on may be gone or made anew: only a lock on the file now at
        // the path counts.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
        if (deadline.hasExpired()) {
            *why = FileLock::State::busy;
            return -1;
        }
    }
}

// Removes the lock file and lets go of it. Nothing is left behind in the
// folder; a copy waiting on the removed file finds it gone once it has the
// lock, and takes the one made anew at the path instead.
void letGo(const QByteArray& path, int fd)
{
    ::unlink(path.constData());
    ::close(fd);
}

} // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock()
{
    unlock();
}

FileLock::State FileLock::lock(std::chrono::milliseconds wait)
{
    if (isHeld())
        return State::held;
    const QDeadlineTimer deadline(wait);
    State why = State::busy;
    const int turn = lockFile(QFile::encodeName(path_ + QStringLiteral(".turn")), deadline, &why);
    if (turn < 0)
        return why;
    descriptor_ = lockFile(QFile::encodeName(path_), deadline, &why);
    // The turn passes on as soon as this copy holds the lock (or gives up).
    letGo(QFile::encodeName(path_ + QStringLiteral(".turn")), turn);
    return isHeld() ? State::held : why;
}

void FileLock::unlock()
{
    if (descriptor_ < 0)
        return;
    letGo(QFile::encodeName(path_), descriptor_);
    descriptor_ = -1;
}

} // namespace platform
