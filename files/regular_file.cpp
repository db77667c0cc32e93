/*
 * Opens a user's file read-only after checking that it is a regular file within a size limit.
 * These are the same checks input_file's open makes, but the descriptor is returned inside
 * opened_file for the caller to own and close. describe gives the English cause for each failure.
 */
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "devicelink/texts.h"

namespace files {

opened_file open_regular_file(const std::string& path, std::int64_t size_limit)
{
    if (path.empty()) {
        return {open_failure::missing};
    }
    // O_NONBLOCK: opening a FIFO without a writer must not wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR, where a path component is no directory, is treated as missing too; every other
        // error is unreadable.
        return {errno == ENOENT || errno == ENOTDIR ? open_failure::missing : open_failure::unreadable};
    }
    struct stat st {};
    open_failure failure = open_failure::none;
    if (::fstat(fd, &st) != 0) {
        failure = open_failure::unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        failure = open_failure::not_regular;
    } else if (st.st_size > size_limit) {
        // The size is compared once, at the open.
        failure = open_failure::too_large;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        // Clearing O_NONBLOCK makes the returned descriptor block on reads, as opened_file
        // promises.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            failure = open_failure::unreadable;
        }
    }
    if (failure != open_failure::none) {
        ::close(fd);
        return {failure};
    }
    // Only on success does fd hold a descriptor; every failure path has already closed it.
    return {open_failure::none, fd};
}

const char* describe(open_failure failure)
{
    switch (failure) {
    case open_failure::none:
        return QT_TRANSLATE_NOOP("input files", "ok");
    case open_failure::missing:
        return QT_TRANSLATE_NOOP("input files", "no such file");
    case open_failure::not_regular:
        return QT_TRANSLATE_NOOP("input files", "not a regular file");
    case open_failure::too_large:
        return QT_TRANSLATE_NOOP("input files", "file too large");
    case open_failure::unreadable:
        return QT_TRANSLATE_NOOP("input files", "cannot be read");
    }
    return QT_TRANSLATE_NOOP("input files", "cannot be read");
}

}  // namespace files
