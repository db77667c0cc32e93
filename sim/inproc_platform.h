// Virtual units served in the same process, with no socket and no link
// latency: reads return at once, because a unit that has not answered by then
// never will.
#pragma once

#include <map>
#include <vector>

#include "devicelink/hid_platform.h"
#include "sim/unit.h"

namespace sim {

class inproc_platform final : public devicelink::hid_platform {
public:
    // The units are owned by the caller and enumerated in the order added.
    void add(unit& u);

    std::vector<std::string> list_interfaces() override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, devicelink::hid_attributes& out) override;
    bool get_report_lengths(int handle, devicelink::report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    bool gone(int handle) override;
    void close(int handle) override;

    // Pulls the cable: the unit leaves the listing and every handle open on it
    // reports the interface gone from then on, even after plug_back (a unit
    // plugged back in must be opened again, as a real one must).
    void unplug(unit& u);
    void plug_back(unit& u);

    // Every output report written, whole, in order (for checks on the wire format).
    std::vector<std::vector<std::uint8_t>> written;
    bool keep_written = false;
    int opens = 0;
    int closes = 0;

private:
    unit* find(int handle);
    std::vector<unit*> units_;
    std::map<int, unit*> handles_;
    std::vector<unit*> unplugged_;
    std::vector<int> dead_handles_;
    bool dead(int handle) const;
    int next_handle_ = 0;
};

}  // namespace sim
