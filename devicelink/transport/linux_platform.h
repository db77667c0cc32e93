// HID interfaces on Linux: the kernel's hidraw nodes first, then the virtual
// units, each kept by its own backend.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devicelink/hid_platform.h"
#include "devicelink/trace/recording_platform.h"
#include "devicelink/transport/hidraw_platform.h"
#include "devicelink/transport/socket_platform.h"

namespace devicelink {

class linux_platform final : public hid_platform {
public:
    linux_platform() = default;
    // Tests give the hidraw backend roots of their own.
    linux_platform(std::string class_directory, std::string device_directory);

    // Lists only this interface (a hidraw node or a virtual unit's socket),
    // whatever else is present; an empty path lists them all again.
    void choose(std::string path);

    std::vector<std::string> list_interfaces() override;
    std::optional<interface_identity> identify(const std::string& path) override;
    int open(const std::string& path) override;
    int open_for_reading(const std::string& path) override;
    bool get_attributes(int handle, hid_attributes& out) override;
    bool get_report_lengths(int handle, report_lengths& out) override;
    bool write(int handle, std::span<const std::uint8_t> report) override;
    int read(int handle, std::span<std::uint8_t> buffer, int timeout_ms) override;
    void discard_pending(int handle) override;
    bool gone(int handle) override;
    void close(int handle) override;

private:
    hid_platform& backend_of(const std::string& path);
    int wrap(hid_platform& backend, int inner);

    hidraw_platform hidraw_;
    socket_platform sockets_;
    // Which backend listed a path last; paths never listed go by their form.
    std::map<std::string, hid_platform*> listed_;
    std::map<int, std::pair<hid_platform*, int>> handles_;
    std::string chosen_;
    int next_handle_ = 0;
};

// What an owner may choose for a program's link, beyond what the programs do
// on their own: a trace of the session, and which of several units to use.
struct link_choice {
    std::string record;  // trace file; empty: no trace
    std::string device;  // the interface to use; empty: the first unit found
    // zova3's command, from its name on, for the trace's header: what the
    // tests run again against the replayed trace.
    std::vector<std::string> command;
};
// ZOVA3_RECORD and ZOVA3_DEVICE, when set and not empty.
link_choice choice_from_environment();
// The interface the program's link was told to use; empty when it takes the
// first unit found.
const std::string& chosen_interface();

// A program's link to the unit: while it lives, the link talks through the
// system's HID interfaces; when it goes, the unit's handles are closed and the
// link is left without a platform.
class system_link {
public:
    explicit system_link(const link_choice& choice = choice_from_environment());
    ~system_link();
    system_link(const system_link&) = delete;
    system_link& operator=(const system_link&) = delete;

    // The platform it set (the recorder, when there is one), for a program
    // that puts something in front of it.
    hid_platform& platform();

private:
    linux_platform platform_;
    std::unique_ptr<recording_platform> recorder_;
};

}  // namespace devicelink
