#pragma once

#include <string>

// Files the host writes for itself (window state, kept answers, profiles,
// records): never through a link another user planted, readable by the user
// alone, and never half-written.
class PrivateFile {
public:
    // Writes `data` to a new file beside `path` (made exclusively, 0600) and
    // renames it over `path`, which a link at that name does not redirect.
    // On any failure (a full disk, a folder not ours) nothing is left but
    // what was there; `why` says what went wrong.
    static bool Replace(const std::string& path, const std::string& data,
                        std::string* why = nullptr);
    // Reads a regular file of at most `limit` bytes; false (with `why`) for
    // anything else: missing, not a regular file (a link to a device), too large.
    static bool Read(const std::string& path, size_t limit, std::string* data,
                     std::string* why = nullptr);
};
