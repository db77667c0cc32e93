// One program at a time on a unit: an advisory lock taken for each operation
// (an update, a load, a capture, a single exchange), so that no other program
// of ours puts its frames among the operation's or takes its replies. The
// lock is a flock on a file beside the unit's socket (or, for a hidraw node,
// in the virtual-unit directory) and goes away with the process that held it,
// however it ended. The file names its holder, so the other can say who.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace devicelink {

struct lock_holder {
    std::string program;  // empty when the holder has not written its name yet
    long pid = 0;
};

struct lock_attempt;

// Held until destroyed. Operations overlap inside one program: the lock is
// the program's until the last of its holds ends, in whatever order they end.
class unit_lock {
public:
    unit_lock() = default;
    unit_lock(unit_lock&& other) noexcept;
    unit_lock& operator=(unit_lock&& other) noexcept;
    unit_lock(const unit_lock&) = delete;
    unit_lock& operator=(const unit_lock&) = delete;
    ~unit_lock();

private:
    friend lock_attempt lock_unit();
    void release();
    bool counted_ = false;
};

struct lock_attempt {
    unit_lock lock;
    std::optional<lock_holder> busy;  // another program holds the unit; nothing was taken
};

// The lock of the unit found (device_path), for this program. A unit that is
// no node or socket of the system (a test's in-process unit) is not locked.
lock_attempt lock_unit();

// Takes the unit found for one operation, the way every program of ours
// does: when another program holds it, busy hears who, and nothing is taken.
std::optional<unit_lock> take_unit(const std::function<void(const lock_holder&)>& busy);

// The start-up check that every program makes: finds the unit, takes it and
// sends it the presence query under its lock; sent while another program
// streams to the unit, the query would land among that program's data frames,
// and either could take the other's reply for its own.
struct unit_check {
    bool answers = false;             // a unit was found and answered
    std::optional<lock_holder> busy;  // another program holds it; nothing was sent
    unit_lock lock;                   // held from the check on, until the caller lets it go
};
unit_check check_unit();

// Where the lock of the unit at path lies when it is no device node (a
// socket, or a node the system does not show as one); empty when it has none.
std::string lock_file_of(const std::string& path);

// The file whose flock is the lock of the unit at path: the node itself, or
// the file lock_file_of names; empty when the unit has no lock. Its holder's
// last close lets the unit go, which a window waiting for it watches for.
std::string lock_target_of(const std::string& path);

}  // namespace devicelink
