/*
 * Keeps one host running per configuration file and lets a later start hand its work to the
 * running one. KeyFor names the installation, Directory picks a per-user folder, and LockPath and
 * SocketPath combine the two. Acquire takes an exclusive flock on the lock file; the holder then
 * calls Listen and handles each connection with AcceptRequest. A start that fails Acquire calls
 * AskFirstToComeForward, which sends "forward" plus one "open" line per item and counts an "ok"
 * reply as success.
 */
#include "platform/InstanceLock.h"
#include <vector>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// One request line per item: its line ends and '%' escaped.
std::string Escape(const std::string& item) {
    std::string out;
    for (char c : item) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

// Reverses Escape: "a%0Ab" gives "a", a newline, then "b". A '%' followed by anything other than
// 25, 0A or 0D is kept as it is.
std::string Unescape(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && line.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else if (line[i] == '%' && line.compare(i, 3, "%0A") == 0) {
            out += '\n';
            i += 2;
        } else if (line[i] == '%' && line.compare(i, 3, "%0D") == 0) {
            out += '\r';
            i += 2;
        } else {
            out += line[i];
        }
    }
    return out;
}
bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path. A longer path cannot be bound or
    // connected to, and both callers then give up.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}
} // namespace

std::string InstanceLock::KeyFor(const std::string& configPath) {
    // FNV-1a: stable across runs and versions, which the key must be.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : configPath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char text[17];
    // The hex form is always 16 zero-padded digits, which text[17] holds together with its NUL.
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string InstanceLock::UnsafeBecause(const std::string& dir) {
    struct stat info;
    if (lstat(dir.c_str(), &info) != 0)
        return "cannot be made";
    if (!S_ISDIR(info.st_mode))
        return "not a folder";
    if (info.st_uid != getuid())
        return "another user's (uid " + std::to_string(info.st_uid) + ")";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "writable by others";
    return std::string();
}

std::string InstanceLock::Directory(std::string* skipped) {
    // The first folder that is the user's alone: another user must never hold
    // the socket a second start talks to, or the lock.
    std::vector<std::string> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only absolute values are used; a relative $XDG_RUNTIME_DIR or $HOME is ignored.
    if (runtime && *runtime == '/')
        candidates.push_back(std::string(runtime) + "/velta-host");
    candidates.push_back("/tmp/velta-host-" + std::to_string(static_cast<long>(getuid())));
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        const std::string cache = std::string(home) + "/.cache";
        // The parents of the last candidate are made first, since mkdir makes only one level. Any
        // failure here is left for UnsafeBecause to report.
        mkdir(cache.c_str(), 0700);
        mkdir((cache + "/velta-host").c_str(), 0700);
        candidates.push_back(cache + "/velta-host/run");
    }
    for (const std::string& dir : candidates) {
        // mkdir fails harmlessly on a folder that already exists. UnsafeBecause then judges
        // whatever is there, using lstat so that a link is not followed.
        mkdir(dir.c_str(), 0700);
        const std::string why = UnsafeBecause(dir);
        if (why.empty())
            return dir;
        if (skipped)
            *skipped += (skipped->empty() ? "" : "; ") + dir + " is " + why;
    }
    // When no candidate passes, the last one is still returned, and skipped then lists every
    // candidate's reason.
    return candidates.back();
}

InstanceLock::InstanceLock(std::string key) : m_key(std::move(key)) {}

InstanceLock::~InstanceLock() {
    StopListening();
    if (m_lock >= 0)
        close(m_lock); // frees the lock
}

std::string InstanceLock::LockPath() const {
    // Directory is evaluated afresh on each call, so the lock and socket paths follow whatever it
    // picks at that moment.
    return Directory() + "/" + m_key + ".lock";
}

std::string InstanceLock::SocketPath() const {
    return Directory() + "/" + m_key + ".sock";
}

void InstanceLock::StopListening() {
    if (m_listen < 0)
        return;
    close(m_listen);
    m_listen = -1;
    // Removing the socket file makes a later second start's connect fail, so that start gets false
    // instead of waiting.
    unlink(SocketPath().c_str());
}

bool InstanceLock::WaitToAcquire(int timeoutMs) {
    // The first try is immediate, then one follows every 100 ms. With timeoutMs 250 there are
    // tries at about 0, 100, 200 and 300 ms before false; with 0, only one try.
    for (int waited = 0; !Acquire(); waited += 100) {
        if (waited >= timeoutMs)
            return false;
        usleep(100 * 1000);
    }
    return true;
}

bool InstanceLock::Acquire() {
    if (m_lock >= 0)
        return true;
    const int fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no place for a lock: run, as before there was one
    // The lock is non-blocking, so a lock held by a live host fails at once. The descriptor stays
    // open, since closing it would free the lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_lock = fd;
    return true;
}

int InstanceLock::Listen() {
    // Returns the existing socket when already listening, and -1 when the lock is not held, so
    // only the lock's holder listens.
    if (m_listen >= 0 || m_lock < 0)
        return m_listen;
    sockaddr_un address;
    const std::string path = SocketPath();
    if (!FillAddress(path, address))
        return -1;
    unlink(path.c_str()); // a socket a dead holder left; we hold the lock now
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    m_listen = fd;
    return fd;
}

bool InstanceLock::AcceptRequest(std::vector<std::string>* items) {
    if (m_listen < 0)
        return false;
    // The listening socket is non-blocking, so with no pending connection this returns false at
    // once.
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return false;
    // A second start writes its request and closes its side; one that does
    // neither holds the first no longer than this.
    std::string request;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    // Reading ends at EOF, on an error, at the deadline, or once kMostRequestBytes are held.
    while (request.size() < kMostRequestBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd p{client, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1)
            break;
        char buffer[4096];
        const ssize_t n = read(client, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    const bool forward = request.compare(0, 8, "forward\n") == 0;
    if (forward && items) {
        size_t start = 8;
        // Only lines ended by '\n' are read. A last line without one, and any line not starting
        // with "open ", is skipped.
        for (size_t end; (end = request.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = request.substr(start, end - start);
            if (line.compare(0, 5, "open ") == 0)
                items->push_back(Unescape(line.substr(5)));
        }
    }
    // Only a forward request gets "ok"; anything else is closed unanswered and returns false.
    if (forward)
        (void)!write(client, "ok\n", 3);
    close(client);
    return forward;
}

bool InstanceLock::Fits(const std::vector<std::string>& items) {
    size_t size = std::string("forward\n").size();
    for (const std::string& item : items)
        size += Escape(item).size() + 6;
    return size < kMostRequestBytes - 16;
}

bool InstanceLock::AskFirstToComeForward(const std::vector<std::string>& items) const {
    sockaddr_un address;
    if (!FillAddress(SocketPath(), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    std::string request = "forward\n";
    for (const std::string& item : items)
        if (request.size() + item.size() < kMostRequestBytes - 16)
            request += "open " + Escape(item) + "\n";
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        // Closing the write side gives the first host EOF, which ends its read loop before its
        // one-second deadline.
        shutdown(fd, SHUT_WR);
        char reply[8] = {};
        pollfd p{fd, POLLIN, 0};
        // Up to 3 s is waited for a reply, which counts only when it starts with "ok".
        answered = poll(&p, 1, 3000) == 1 && read(fd, reply, sizeof(reply) - 1) > 0 &&
                   std::strncmp(reply, "ok", 2) == 0;
    }
    close(fd);
    return answered;
}
