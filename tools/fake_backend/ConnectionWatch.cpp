#include "ConnectionWatch.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace fake_backend {

namespace {

struct ServerSocket {
    int fd;
    unsigned long inode;
    int peerPort;
};

// The connected sockets of this process whose local end is 127.0.0.1:`port`
// (the server's side of its connections; the listening socket left out).
std::vector<ServerSocket> serverSockets(int port)
{
    std::vector<ServerSocket> found;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return found;
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        struct stat info {};
        if (fstat(int(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in local{};
        socklen_t size = sizeof(local);
        if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
            ntohs(local.sin_port) != port)
            continue;
        int listening = 0;
        socklen_t flagSize = sizeof(listening);
        if (getsockopt(int(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagSize) != 0 || listening)
            continue;
        sockaddr_in peer{};
        size = sizeof(peer);
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
            continue;
        found.push_back({int(fd), static_cast<unsigned long>(info.st_ino), ntohs(peer.sin_port)});
    }
    closedir(folder);
    return found;
}

// Whether the bytes waiting unread on `fd` hold a request's whole header
// block: a connection still queued for a worker, not one trickling in.
bool wholeHeadersWaiting(int fd)
{
    static thread_local std::vector<char> buffer(64 * 1024);
    const ssize_t waiting = recv(fd, buffer.data(), buffer.size(), MSG_PEEK | MSG_DONTWAIT);
    if (waiting <= 0)
        return false;
    static const char end[] = "\r\n\r\n";
    return std::search(buffer.begin(), buffer.begin() + waiting, end, end + 4) != buffer.begin() + waiting;
}

} // namespace

ConnectionWatch::~ConnectionWatch() { stop(); }

void ConnectionWatch::start(int port, std::chrono::milliseconds deadline)
{
    stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        port_ = port;
        deadline_ = deadline;
        stopping_ = false;
        firstSeen_.clear();
        arrived_.clear();
    }
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            // A tenth of the deadline, so that a connection goes soon after it.
            const auto interval = std::max(std::chrono::milliseconds(20), deadline_ / 10);
            if (wake_.wait_for(lock, interval, [this] { return stopping_; }))
                break;
            lock.unlock();
            closeOverdue(Clock::now());
            lock.lock();
        }
    });
}

void ConnectionWatch::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ConnectionWatch::requestArrived(int peerPort)
{
    std::lock_guard<std::mutex> lock(mutex_);
    arrived_.insert(peerPort);
}

int ConnectionWatch::closeOverdue(Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (port_ <= 0)
        return 0;
    const std::vector<ServerSocket> sockets = serverSockets(port_);
    std::map<unsigned long, Clock::time_point> stillOpen;
    std::set<int> stillArrived;
    std::vector<ServerSocket> overdue;
    int closed = 0;
    for (const ServerSocket& socket : sockets) {
        const auto seen = firstSeen_.find(socket.inode);
        const Clock::time_point since = seen == firstSeen_.end() ? now : seen->second;
        if (arrived_.count(socket.peerPort)) {
            stillOpen.emplace(socket.inode, since);
            stillArrived.insert(socket.peerPort);
            continue;
        }
        if (now - since <= deadline_) {
            stillOpen.emplace(socket.inode, since);
            continue;
        }
        // Its headers came in time and wait for a worker that the ones cut
        // off here held: it gets a deadline of its own from now on.
        if (wholeHeadersWaiting(socket.fd)) {
            stillOpen.emplace(socket.inode, now);
            continue;
        }
        stillOpen.emplace(socket.inode, since);
        overdue.push_back(socket);
    }
    // Shut down only once every connection has been looked at: a worker freed
    // by the first shutdown may take a waiting request's headers off its
    // socket before the look reaches it.
    for (const ServerSocket& socket : overdue) {
        // The descriptor may have been closed and reused since the listing.
        struct stat info {};
        if (fstat(socket.fd, &info) == 0 && static_cast<unsigned long>(info.st_ino) == socket.inode) {
            ::shutdown(socket.fd, SHUT_RDWR);
            ++closed;
        }
    }
    firstSeen_.swap(stillOpen);
    arrived_.swap(stillArrived);
    return closed;
}

} // namespace fake_backend
