/*
 * Serves the devicelink HID platform calls from units living in this process, held by pointer and
 * never owned. list_interfaces names each plugged-in unit "inproc:" followed by its index in the
 * order added, open maps a fresh integer handle to that unit, write hands an output report
 * straight to receive_output_report, and read pops the unit's oldest queued reply. unplug marks
 * every handle then open on the unit dead, and a dead handle stays dead until close: write fails,
 * read returns -1 and gone answers true, even after plug_back. Handles only count up, so none is
 * handed out twice.
 */
#include "sim/inproc_platform.h"

#include <algorithm>
#include <string>

namespace sim {

namespace {

const std::string prefix = "inproc:";

}  // namespace

void inproc_platform::add(unit& u)
{
    // A unit's position in units_ is the number in its path, and nothing is ever removed; adding
    // the same unit twice gives it two paths.
    units_.push_back(&u);
}

void inproc_platform::unplug(unit& u)
{
    if (std::find(unplugged_.begin(), unplugged_.end(), &u) == unplugged_.end()) {
        unplugged_.push_back(&u);
    }
    // Only handles open right now are marked; a handle opened after plug_back is live. Unplugging
    // twice may list a handle twice, which close's erase clears in one go.
    for (const auto& [handle, owner] : handles_) {
        if (owner == &u) {
            dead_handles_.push_back(handle);
        }
    }
}

void inproc_platform::plug_back(unit& u)
{
    std::erase(unplugged_, &u);
}

bool inproc_platform::dead(int handle) const
{
    return std::find(dead_handles_.begin(), dead_handles_.end(), handle) != dead_handles_.end();
}

std::vector<std::string> inproc_platform::list_interfaces()
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < units_.size(); ++i) {
        // An unplugged unit is skipped but keeps its index: with the first of three unplugged, the
        // listing is "inproc:1" and "inproc:2".
        if (std::find(unplugged_.begin(), unplugged_.end(), units_[i]) == unplugged_.end()) {
            paths.push_back(prefix + std::to_string(i));
        }
    }
    return paths;
}

int inproc_platform::open(const std::string& path)
{
    if (!path.starts_with(prefix)) {
        return -1;
    }
    // "inproc:1" gives index 1, the second unit added.
    const std::size_t index = std::stoul(path.substr(prefix.size()));
    if (index >= units_.size() || std::find(unplugged_.begin(), unplugged_.end(), units_[index]) != unplugged_.end()) {
        return -1;
    }
    // Counted only once a handle is really handed out, so opens and closes can be compared.
    ++opens;
    const int handle = next_handle_++;
    handles_[handle] = units_[index];
    return handle;
}

int inproc_platform::open_for_reading(const std::string& path)
{
    return open(path);
}

unit* inproc_platform::find(int handle)
{
    const auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second;
}

bool inproc_platform::get_attributes(int handle, devicelink::hid_attributes& out)
{
    unit* u = find(handle);
    if (u == nullptr) {
        return false;
    }
    out = {u->opt.vendor, u->opt.product, u->opt.version};
    return true;
}

bool inproc_platform::get_report_lengths(int handle, devicelink::report_lengths& out)
{
    unit* u = find(handle);
    if (u == nullptr) {
        return false;
    }
    out = {u->opt.input_length, u->opt.output_length};
    return true;
}

bool inproc_platform::write(int handle, std::span<const std::uint8_t> output)
{
    unit* u = find(handle);
    // A dead handle still maps to its unit, so it is tested apart from an unknown one.
    if (u == nullptr || dead(handle)) {
        return false;
    }
    if (keep_written) {
        written.emplace_back(output.begin(), output.end());
    }
    receive_output_report(*u, output);
    return true;
}

int inproc_platform::read(int handle, std::span<std::uint8_t> buffer, int)
{
    // Dead is tested before the lookup so that a gone interface reports -1, an error, rather than
    // 0, nothing yet. The time-out is ignored: a reply is either queued now or never comes.
    if (dead(handle)) {
        return -1;
    }
    unit* u = find(handle);
    if (u == nullptr || u->replies.empty()) {
        return 0;
    }
    const report r = std::move(u->replies.front());
    u->replies.pop_front();
    // Zeroing first leaves no stale bytes behind a short reply; a longer reply is cut to the
    // buffer, so 65 bytes into a 64-byte buffer returns 64.
    std::fill(buffer.begin(), buffer.end(), 0);
    const std::size_t n = std::min(buffer.size(), r.size());
    std::copy_n(r.begin(), n, buffer.begin());
    return static_cast<int>(n);
}

bool inproc_platform::gone(int handle)
{
    return dead(handle);
}

void inproc_platform::discard_pending(int handle)
{
    if (unit* u = find(handle)) {
        u->replies.clear();
    }
}

void inproc_platform::close(int handle)
{
    // Only a handle that was open is counted, so closing twice counts once; its dead mark goes
    // with it.
    if (handles_.erase(handle) > 0) {
        ++closes;
    }
    std::erase(dead_handles_, handle);
}

}  // namespace sim
