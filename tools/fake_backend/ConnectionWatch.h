// Ends connections to the fake backend that hold a worker without ever
// finishing their request. The HTTP library closes a connection that stays
// silent (its keep-alive wait, then its read time-out), but a client that
// sends a byte every few seconds restarts the read time-out with each one,
// and a handful of them hold every worker thread. The watch looks at the
// server's connected sockets on its port a few times a second and shuts
// down those whose request has not arrived whole within the deadline. One
// whose whole header block waits unread (queued behind the workers those
// held) is not one of them: its deadline starts again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fake_backend {

class ConnectionWatch {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatch() = default;
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    // Watches the connections accepted on 127.0.0.1:`port`.
    void start(int port, std::chrono::milliseconds deadline);
    void stop();

    // The request from the client's port `peerPort` has arrived whole; its
    // connection is left alone from now on.
    void requestArrived(int peerPort);

    // One look (the watch's thread makes one several times a second): shuts
    // down the connections older than the deadline without a whole request.
    // Answers how many it shut down.
    int closeOverdue(Clock::time_point now);

private:
    int port_ = -1;
    std::chrono::milliseconds deadline_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    // Socket inode -> when the watch first saw the connection.
    std::map<unsigned long, Clock::time_point> firstSeen_;
    // Client ports whose request arrived.
    std::set<int> arrived_;
    std::thread thread_;
};

} // namespace fake_backend
