// Opening a file a user hands the programs, with no Qt: only a regular file of
// at most a given size is opened, and a FIFO, a device or a directory is
// refused before anything could block on it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace files {

enum class open_failure {
    none,
    missing,      // no such file
    not_regular,  // a FIFO, a device, a directory, a socket
    too_large,    // larger than the reader's limit; nothing was read
    unreadable,   // permission or another error of the system
};

// A descriptor opened read-only and blocking, or why there is none (fd < 0).
// The caller closes fd.
struct opened_file {
    open_failure failure = open_failure::none;
    int fd = -1;
};

// Opens path (in the system's encoding) when it is a regular file of at most
// size_limit bytes. The check and the open are one step (the descriptor that
// was checked is the one read), so the file cannot be swapped in between.
opened_file open_regular_file(const std::string& path,
                              std::int64_t size_limit = std::numeric_limits<std::int64_t>::max());

// A short English cause, for messages that name the file ("not a regular
// file"): a source text in context "input files".
const char* describe(open_failure failure);

}  // namespace files
