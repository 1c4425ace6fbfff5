/*
 * Appends log text to one file and rotates it by size. Open must succeed before Write does
 * anything. m_size tracks the bytes in the current file, starting from its size on disk. When a
 * write would pass the limit, Rotate shifts the older files up, drops the oldest and reopens a
 * fresh file. Only the first write failure is reported, on standard error.
 */
#include "host/RotatingLogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The log is the user's own: never written through a link another user put
// at its name, never a device or a pipe, and readable by the user alone.
FILE* OpenOwn(const std::string& path) {
    // O_NOFOLLOW makes open fail when the name is a symbolic link. The 0600 mode only takes effect
    // when the file is created here.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // A device, a pipe or a directory at the path is refused. errno is set so that the caller's
    // error text names a reason.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // If fdopen fails, the descriptor is closed so that it does not leak.
    FILE* file = fdopen(fd, "a");
    if (!file)
        close(fd);
    return file;
}
} // namespace

// A limit of zero or below falls back to the default of 8 MiB.
RotatingLogFile::RotatingLogFile(const std::string& path, long long limitBytes)
    : m_path(path), m_limit(limitBytes > 0 ? limitBytes : kDefaultLimitBytes) {}

RotatingLogFile::~RotatingLogFile() {
    if (m_file)
        std::fclose(m_file);
}

std::string RotatingLogFile::OlderName(const std::string& path, int n) {
    return path + "." + std::to_string(n);
}

bool RotatingLogFile::Open() {
    if (m_file)
        return true;
    m_file = OpenOwn(m_path);
    if (!m_file)
        return false;
    struct stat st;
    // Appending to an existing file counts its current size. A log already near the limit
    // therefore rotates at the first line that would pass it.
    m_size = fstat(fileno(m_file), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    return true;
}

void RotatingLogFile::Rotate() {
    std::fclose(m_file);
    m_file = nullptr;
    // With kKeptFiles at 2, NAME.2 is removed, NAME.1 becomes NAME.2 and NAME becomes NAME.1. If
    // the reopen then fails, m_file stays null and every later Write returns at once.
    std::remove(OlderName(m_path, kKeptFiles).c_str());
    for (int n = kKeptFiles - 1; n >= 1; --n)
        std::rename(OlderName(m_path, n).c_str(), OlderName(m_path, n + 1).c_str());
    std::rename(m_path.c_str(), OlderName(m_path, 1).c_str());
    m_file = OpenOwn(m_path);
    m_size = 0;
}

void RotatingLogFile::Write(const std::string& text) {
    if (!m_file)
        return;
    // An empty file is never rotated, so a single line longer than the limit is still written. For
    // example, with 8 MiB less 10 bytes written, a 20-byte line rotates first and then goes into
    // the fresh file.
    if (m_size > 0 && m_size + static_cast<long long>(text.size()) > m_limit) {
        Rotate();
        if (!m_file)
            return;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), m_file) == text.size();
    if (written)
        m_size += static_cast<long long>(text.size());
    if ((!written || std::fflush(m_file) != 0) && !m_failureSaid) {
        // Said once, where it can still be read (a full disk, a quota).
        m_failureSaid = true;
        std::fprintf(stderr, "velta-host: the log %s cannot be written: %s\n", m_path.c_str(),
                     std::strerror(errno));
    }
}
