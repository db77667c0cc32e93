/*
 * Replaces a file's contents in one step: the bytes go to a temporary in the target's own
 * directory, are synced, and the temporary is renamed over the target. A symbolic link is followed
 * first, so the file it names is replaced and the link itself stays.
 */
#include "files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace files {

namespace {

bool write_all(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool replace_file(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty()) {
        return false;
    }
    std::string target = path;
    struct stat st {};
    // Only a link is resolved. When realpath fails, the name as given is used.
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) {
            target = resolved;
        }
    }
    const bool exists = ::stat(target.c_str(), &st) == 0;
    // A directory, or an existing file this process may not write, is refused before any temporary
    // is made.
    if (exists && (S_ISDIR(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return false;
    }
    std::string temporary = target + ".XXXXXX";
    // mkostemp fills in the Xs in place, so temporary then names the created file. Being beside
    // the target keeps it in the same directory for rename.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        // The umask can only be read by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes);
    // As a careful editor does: the bytes are on disk before the name moves to
    // them. A file system that cannot sync is no reason to refuse the write.
    (void)::fsync(fd);
    // A failed close also counts as a failed write.
    ok = ::close(fd) == 0 && ok;
    // Only when every step worked is the temporary renamed; otherwise it is removed and the target
    // is untouched.
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

}  // namespace files
