/*
 * Joins the hidraw and socket backends behind one hid_platform. list_interfaces records which
 * backend listed each path, and open and open_for_reading use that record to pick a backend. The
 * handle the backend returns is wrapped in a handle of this class's own numbering, which maps back
 * to the backend and its inner handle. Every per-handle call looks its handle up in that map
 * first. system_link installs this platform, or a recorder in front of it, and publishes the
 * chosen interface through a file-level string.
 */
#include "devicelink/transport/linux_platform.h"

#include <cstdlib>

#include "devicelink/link.h"

namespace devicelink {

linux_platform::linux_platform(std::string class_directory, std::string device_directory)
    : hidraw_(std::move(class_directory), std::move(device_directory))
{
}

void linux_platform::choose(std::string path)
{
    chosen_ = std::move(path);
}

std::vector<std::string> linux_platform::list_interfaces()
{
    // Cleared on every listing, so a path is routed by the backend that listed it most recently.
    listed_.clear();
    // A chosen path is returned without being recorded, so backend_of routes it by its form:
    // ".sock" to the sockets, anything else to hidraw.
    if (!chosen_.empty()) {
        return {chosen_};
    }
    std::vector<std::string> all;
    // Hidraw nodes come first, then virtual units; a path both listed maps to the sockets, which
    // list it last.
    for (hid_platform* backend : {static_cast<hid_platform*>(&hidraw_), static_cast<hid_platform*>(&sockets_)}) {
        for (std::string& path : backend->list_interfaces()) {
            listed_[path] = backend;
            all.push_back(std::move(path));
        }
    }
    return all;
}

hid_platform& linux_platform::backend_of(const std::string& path)
{
    const auto it = listed_.find(path);
    if (it != listed_.end()) {
        return *it->second;
    }
    if (path.ends_with(".sock")) {
        return sockets_;
    }
    return hidraw_;
}

int linux_platform::wrap(hid_platform& backend, int inner)
{
    if (inner < 0) {
        return inner;
    }
    // Handles from the two backends may share numbers, so each is given a fresh handle here,
    // counting up from 0.
    const int handle = next_handle_++;
    handles_.emplace(handle, std::make_pair(&backend, inner));
    return handle;
}

std::optional<interface_identity> linux_platform::identify(const std::string& path)
{
    return backend_of(path).identify(path);
}

int linux_platform::open(const std::string& path)
{
    hid_platform& backend = backend_of(path);
    return wrap(backend, backend.open(path));
}

int linux_platform::open_for_reading(const std::string& path)
{
    hid_platform& backend = backend_of(path);
    return wrap(backend, backend.open_for_reading(path));
}

bool linux_platform::get_attributes(int handle, hid_attributes& out)
{
    const auto it = handles_.find(handle);
    return it != handles_.end() && it->second.first->get_attributes(it->second.second, out);
}

bool linux_platform::get_report_lengths(int handle, report_lengths& out)
{
    const auto it = handles_.find(handle);
    return it != handles_.end() && it->second.first->get_report_lengths(it->second.second, out);
}

bool linux_platform::write(int handle, std::span<const std::uint8_t> report)
{
    const auto it = handles_.find(handle);
    return it == handles_.end() || it->second.first->write(it->second.second, report);
}

int linux_platform::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    const auto it = handles_.find(handle);
    return it == handles_.end() ? 0 : it->second.first->read(it->second.second, buffer, timeout_ms);
}

void linux_platform::discard_pending(int handle)
{
    const auto it = handles_.find(handle);
    if (it != handles_.end()) {
        it->second.first->discard_pending(it->second.second);
    }
}

bool linux_platform::gone(int handle)
{
    const auto it = handles_.find(handle);
    return it != handles_.end() && it->second.first->gone(it->second.second);
}

void linux_platform::close(int handle)
{
    const auto it = handles_.find(handle);
    if (it != handles_.end()) {
        it->second.first->close(it->second.second);
        handles_.erase(it);
    }
}

namespace {

// Set by system_link's constructor and cleared by its destructor; chosen_interface reads it.
std::string chosen;

}  // namespace

const std::string& chosen_interface()
{
    return chosen;
}

link_choice choice_from_environment()
{
    link_choice c;
    // An unset variable leaves its field empty, and an empty field means no trace or the first
    // unit found.
    if (const char* record = std::getenv("ZOVA3_RECORD"); record != nullptr) {
        c.record = record;
    }
    if (const char* device = std::getenv("ZOVA3_DEVICE"); device != nullptr) {
        c.device = device;
    }
    return c;
}

system_link::system_link(const link_choice& choice)
{
    platform_.choose(choice.device);
    chosen = choice.device;
    if (!choice.record.empty()) {
        recorder_ = std::make_unique<recording_platform>(platform_, choice.record, choice.command);
        // The recorder is kept only while active; otherwise it is dropped and the link talks to
        // this platform directly.
        if (recorder_->active()) {
            set_platform(recorder_.get());
            return;
        }
        recorder_.reset();
    }
    set_platform(&platform_);
}

hid_platform& system_link::platform()
{
    if (recorder_) {
        return *recorder_;
    }
    return platform_;
}

system_link::~system_link()
{
    // Handles are closed while this platform is still set, and only then is the platform cleared.
    chosen.clear();
    close_handles();
    set_platform(nullptr);
}

}  // namespace devicelink
