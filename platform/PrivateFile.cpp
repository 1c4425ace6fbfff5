/*
 * Writes and reads small files privately. Replace writes into a fresh temporary file beside the
 * target, flushes it to disk and renames it over the target, removing the temporary on any
 * failure. Read opens without following links and refuses anything that is not a regular file
 * within a size limit. Both report failures as text through why.
 */
#include "platform/PrivateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string Error(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}
} // namespace

bool PrivateFile::Replace(const std::string& path, const std::string& data, std::string* why) {
    std::string temporary = path + ".tmp-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC); // O_EXCL, mode 0600
    if (fd < 0) {
        if (why)
            *why = Error("cannot be made");
        return false;
    }
    temporary = name.data();
    bool ok = true;
    std::string failure;
    // A short write continues from where it stopped, and EINTR retries the write. Empty data
    // writes nothing and still yields an empty file.
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = Error("cannot be written");
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the new name never points at data held only in
    // memory.
    if (ok && fsync(fd) != 0) {
        failure = Error("cannot be written");
        ok = false;
    }
    // Closed once, whatever it says: a second close would close another file.
    if (close(fd) != 0 && ok) {
        failure = Error("cannot be written");
        ok = false;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        failure = Error("cannot take its name");
        ok = false;
    }
    if (!ok) {
        // The temporary file is removed on every failure after it was made, so only the old file
        // remains at path.
        unlink(temporary.c_str());
        if (why)
            *why = failure;
    }
    return ok;
}

bool PrivateFile::Read(const std::string& path, size_t limit, std::string* data, std::string* why) {
    // O_NONBLOCK keeps a FIFO at the path from blocking the open before fstat rejects it.
    // O_NOFOLLOW makes a final link fail with ELOOP.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (why)
            *why = errno == ELOOP ? std::string("a link, not a file") : Error("cannot be read");
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        ok = false;
        if (why)
            *why = "not a regular file";
    } else if (ok && static_cast<unsigned long long>(info.st_size) > limit) {
        ok = false;
        if (why)
            *why = "larger than " + std::to_string(limit) + " bytes";
    }
    std::string text;
    char buffer[8192];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            if (why)
                *why = Error("cannot be read");
        }
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // The size is checked again while reading, since the file may have grown after fstat.
        if (text.size() > limit) {
            ok = false;
            if (why)
                *why = "larger than " + std::to_string(limit) + " bytes";
        }
    }
    close(fd);
    // data is left untouched on any failure.
    if (ok && data)
        *data = std::move(text);
    return ok;
}
