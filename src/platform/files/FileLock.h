// A lock that running copies of the program take around a shared file (the
// user defaults, the photo library's index): an flock on a lock file beside
// it, so the kernel lets go of it when its holder ends, however it ends, and
// no lock is ever left stale.
//
// Waiting is fair between copies. A copy that writes again and again would
// take the lock again the moment it let go of it, and a waiter that only
// looked now and then would find it held every time, until its wait ran out.
// So a waiter first takes the lock's turn (a second lock file) and holds it
// while it waits for the lock itself; whoever lets go of the lock must take
// the turn before the lock, and so waits until the waiter has had the lock.
#pragma once

#include <QString>

#include <chrono>

namespace platform {

class FileLock {
public:
    enum class State {
        held,         // this copy holds the lock
        busy,         // another copy kept it past the wait
        unavailable,  // no lock file can be made here (an unwritable folder)
    };

    // The lock kept in the file at `path`; nothing is taken yet.
    explicit FileLock(QString path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock, waiting at most `wait` for another copy to let go.
    State lock(std::chrono::milliseconds wait);
    void unlock();
    bool isHeld() const { return descriptor_ >= 0; }

private:
    QString path_;
    int descriptor_ = -1;
};

} // namespace platform
