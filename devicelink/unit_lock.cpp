#include "devicelink/unit_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/runtime_folder.h"

namespace devicelink {

namespace {

// Operations of this program that hold the lock now (nested ones included),
// and the one descriptor that holds the flock for all of them. Holds need not
// end in the order they began (a timing session outlives a capture that began
// inside it, or ends before it): the flock goes only with the last of them.
int depth = 0;
int held_fd = -1;

std::string this_program()
{
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

lock_holder holder_in(int fd)
{
    char text[256] = {};
    const ssize_t got = ::pread(fd, text, sizeof(text) - 1, 0);
    lock_holder h;
    if (got <= 0) {
        return h;
    }
    const std::string line(text, static_cast<std::size_t>(got));
    const std::size_t space = line.rfind(' ');
    if (space == std::string::npos) {
        return h;
    }
    h.program = line.substr(0, space);
    h.pid = std::strtol(line.c_str() + space + 1, nullptr, 10);
    return h;
}

// A device node is locked on itself: every account that may open the node
// shares that lock, where a file in one account's runtime folder would keep
// out only that account's other programs. The holder is the process the
// kernel names in /proc/locks, which no account can write.
bool is_device_node(const std::string& path)
{
    struct stat st {};
    return path.starts_with("/dev/") && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

lock_holder node_holder(int fd)
{
    lock_holder h;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return h;
    }
    FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) {
        return h;
    }
    char line[256];
    while (std::fgets(line, sizeof line, locks) != nullptr) {
        // "1: FLOCK  ADVISORY  WRITE 1234 00:05:678 0 EOF"
        char kind[16] = {};
        long pid = 0;
        unsigned major_number = 0;
        unsigned minor_number = 0;
        unsigned long inode = 0;
        if (std::sscanf(line, "%*s %15s %*s %*s %ld %x:%x:%lu", kind, &pid, &major_number, &minor_number, &inode) ==
                5 &&
            std::string_view(kind) == "FLOCK" && inode == st.st_ino && major_number == major(st.st_dev) &&
            minor_number == minor(st.st_dev)) {
            h.pid = pid;
            break;
        }
    }
    std::fclose(locks);
    if (h.pid > 0) {
        if (FILE* comm = std::fopen(("/proc/" + std::to_string(h.pid) + "/comm").c_str(), "re")) {
            char name[64] = {};
            if (std::fgets(name, sizeof name, comm) != nullptr) {
                h.program = name;
                if (!h.program.empty() && h.program.back() == '\n') {
                    h.program.pop_back();
                }
            }
            std::fclose(comm);
        }
    }
    return h;
}

}  // namespace

unit_lock::unit_lock(unit_lock&& other) noexcept : counted_(other.counted_)
{
    other.counted_ = false;
}

unit_lock& unit_lock::operator=(unit_lock&& other) noexcept
{
    if (this != &other) {
        release();
        counted_ = other.counted_;
        other.counted_ = false;
    }
    return *this;
}

unit_lock::~unit_lock()
{
    release();
}

void unit_lock::release()
{
    if (!counted_) {
        return;
    }
    counted_ = false;
    if (--depth > 0 || held_fd < 0) {
        return;
    }
    // The name goes first, so that nobody is named who no longer holds it.
    // (A node keeps no name: truncating it does nothing.)
    (void)::ftruncate(held_fd, 0);
    ::close(held_fd);  // closing the only descriptor releases the flock
    held_fd = -1;
}

std::string lock_file_of(const std::string& path)
{
    if (!path.starts_with('/')) {
        return {};
    }
    if (path.ends_with(".sock")) {
        return path + ".lock";
    }
    const std::string directory = virtual_unit_directory();
    ::mkdir(directory.c_str(), 0700);
    // A folder another account controls could hold the lock for ever or
    // name a holder of its choosing.
    if (!virtual_unit_directory_trusted(directory)) {
        return {};
    }
    return directory + "/" + path.substr(path.rfind('/') + 1) + ".lock";
}

std::string lock_target_of(const std::string& path)
{
    return is_device_node(path) ? path : lock_file_of(path);
}

lock_attempt lock_unit()
{
    lock_attempt a;
    if (depth > 0) {
        ++depth;
        a.lock.counted_ = true;
        return a;
    }
    if (is_device_node(device_path)) {
        const int fd = ::open(device_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return a;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            a.busy = node_holder(fd);
            ::close(fd);
            return a;
        }
        held_fd = fd;
        a.lock.counted_ = true;
        ++depth;
        return a;
    }
    const std::string file = lock_file_of(device_path);
    if (file.empty()) {
        return a;
    }
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // No place for a lock (a read-only runtime directory): the program
        // still works, as it did before there were locks.
        return a;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        a.busy = holder_in(fd);
        ::close(fd);
        return a;
    }
    const std::string name = this_program() + " " + std::to_string(::getpid()) + "\n";
    (void)::ftruncate(fd, 0);
    (void)::pwrite(fd, name.data(), name.size(), 0);
    held_fd = fd;
    a.lock.counted_ = true;
    ++depth;
    return a;
}

std::optional<unit_lock> take_unit(const std::function<void(const lock_holder&)>& busy)
{
    // The lock is the unit's: it is taken on the unit there is now, not on
    // one that has gone since the last command.
    if (depth == 0) {
        find_again_if_gone();
    }
    lock_attempt taken = lock_unit();
    if (taken.busy) {
        if (busy) {
            busy(*taken.busy);
        }
        return std::nullopt;
    }
    return std::move(taken.lock);
}

unit_check check_unit()
{
    unit_check check;
    // Made again (a window refused before), the check starts afresh: the
    // handles the last one opened are not left behind.
    close_handles();
    if (!find_device()) {
        return check;
    }
    std::optional<unit_lock> taken = take_unit([&check](const lock_holder& h) { check.busy = h; });
    if (!taken) {
        return check;
    }
    check.lock = std::move(*taken);
    check.answers = presence_answered();
    return check;
}

}  // namespace devicelink
