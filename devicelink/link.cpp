#include "devicelink/link.h"

#include <algorithm>
#include <optional>

namespace devicelink {

frame command_frame{};
std::vector<std::uint8_t> input_report;
bool device_detected = false;
int device_handle = -1;
int read_handle = -1;
std::string device_path;
std::uint16_t input_report_length = 0;
std::uint16_t output_report_length = 0;

namespace {

hid_platform* platform = nullptr;
// Built once per unit so that a data frame costs no allocation.
std::vector<std::uint8_t> output_report;
std::uint32_t stream_frames_left = 0;
std::uint32_t refused = 0;
// A refused write has no reply coming; its read must not wait for one.
bool last_write_refused = false;
std::uint64_t losses = 0;
bool read_timed_out = false;
// An accepted unit the last discovery run was not allowed to open.
std::string denied;
read_pump pump = nullptr;
int pumping_reads = 0;

// The interface is gone: forget the unit so that reads return at once and the
// next write looks for it again, wherever it comes back.
void lose_unit()
{
    close_handles();
    device_detected = false;
    device_path.clear();
    stream_frames_left = 0;
    ++losses;
}

void send(const frame& f)
{
    if (!device_detected) {
        device_detected = find_device();
    }
    if (!device_detected) {
        return;
    }
    std::copy(f.begin(), f.end(), output_report.begin() + 1);
    // A reply that arrived after its read gave up belongs to no caller; it must
    // not be taken as the answer to this frame.
    platform->discard_pending(read_handle);
    if (!platform->write(device_handle, output_report)) {
        lose_unit();
    }
}

}  // namespace

void set_platform(hid_platform* p)
{
    platform = p;
}

bool accepted(std::uint16_t vendor, std::uint16_t product)
{
    return std::any_of(accepted_units.begin(), accepted_units.end(),
                       [&](const accepted_unit& u) { return u.vendor == vendor && u.product == product; });
}

namespace {

// Not a unit, as far as the system can tell without opening it.
bool known_foreign(const std::optional<interface_identity>& id)
{
    return id && !accepted(id->attributes.vendor, id->attributes.product);
}

bool usable(const report_lengths& lengths)
{
    return lengths.output >= minimum_output_report_length && lengths.input >= minimum_input_report_length;
}

// What discovery makes of one interface, with what it learnt on the way.
struct verdict {
    interface_status status = interface_status::not_a_unit;
    int handle = -1;  // both left open only when the interface is used
    int reader = -1;
    bool identified = false;
    hid_attributes attributes;
    bool lengths_known = false;
    report_lengths lengths;
};

// The one place that decides whether an interface is a unit the link can use.
// An interface the system already names as foreign is never opened; with a
// unit already taken, another accepted one is not needed and gets no reader.
// A unit whose reports cannot carry a frame or a picture line, or that cannot
// be read, is of no use: it is passed over like any other interface, rather
// than kept half-open.
verdict examine(const std::string& path, const std::optional<interface_identity>& id, bool taken)
{
    verdict v;
    if (known_foreign(id)) {
        return v;
    }
    if (taken && id) {
        v.status = interface_status::not_needed;
        return v;
    }
    const int handle = platform->open(path);
    if (handle < 0) {
        // Without identifiers a node that cannot be opened tells nothing.
        v.status = !id ? interface_status::not_a_unit
                       : (handle == open_denied ? interface_status::no_permission : interface_status::unusable);
        return v;
    }
    v.identified = platform->get_attributes(handle, v.attributes);
    v.lengths_known = platform->get_report_lengths(handle, v.lengths);
    int reader = -1;
    if (!v.identified || !accepted(v.attributes.vendor, v.attributes.product)) {
        v.status = interface_status::not_a_unit;
    } else if (taken) {
        v.status = interface_status::not_needed;
    } else {
        reader = platform->open_for_reading(path);
        v.status = usable(v.lengths) && reader >= 0 ? interface_status::used : interface_status::unusable;
    }
    if (v.status == interface_status::used) {
        v.handle = handle;
        v.reader = reader;
        return v;
    }
    if (reader >= 0) {
        platform->close(reader);
    }
    platform->close(handle);
    return v;
}

}  // namespace

bool find_device()
{
    device_detected = false;
    denied.clear();
    if (platform == nullptr) {
        return false;
    }
    for (const std::string& path : platform->list_interfaces()) {
        const verdict v = examine(path, platform->identify(path), false);
        if (v.status == interface_status::no_permission && denied.empty()) {
            denied = path;
        }
        if (v.status == interface_status::used) {
            device_path = path;
            device_handle = v.handle;
            read_handle = v.reader;
            input_report_length = v.lengths.input;
            output_report_length = v.lengths.output;
            output_report.assign(output_report_length, 0);
            input_report.assign(input_report_length, 0);
            device_detected = true;
            return true;
        }
    }
    return false;
}

bool find_again_if_gone()
{
    if (platform == nullptr) {
        return false;
    }
    // A unit lost in the middle of a command is looked for as well: the
    // command that takes it next starts on the unit there is now.
    if (!device_detected) {
        return find_device();
    }
    if (!platform->gone(device_handle) && !platform->gone(read_handle)) {
        return true;
    }
    close_handles();
    device_detected = false;
    device_path.clear();
    stream_frames_left = 0;
    return find_device();
}

std::vector<interface_entry> survey_interfaces()
{
    std::vector<interface_entry> entries;
    if (platform == nullptr) {
        return entries;
    }
    bool one_used = false;
    for (const std::string& path : platform->list_interfaces()) {
        interface_entry& e = entries.emplace_back();
        e.path = path;
        const std::optional<interface_identity> id = platform->identify(path);
        if (id) {
            e.vendor = id->attributes.vendor;
            e.product = id->attributes.product;
            e.input_length = id->lengths.input;
            e.output_length = id->lengths.output;
            e.serial = id->serial;
        }
        const verdict v = examine(path, id, one_used);
        e.status = v.status;
        if (v.identified) {
            e.vendor = v.attributes.vendor;
            e.product = v.attributes.product;
        }
        if (v.lengths_known) {
            e.input_length = v.lengths.input;
            e.output_length = v.lengths.output;
        }
        // The survey only looks: even the interface it would use is closed.
        if (v.status == interface_status::used) {
            one_used = true;
            platform->close(v.reader);
            platform->close(v.handle);
        }
    }
    return entries;
}

std::string denied_path()
{
    return denied;
}

void write_report(const frame& f)
{
    if (stream_frames_left > 0) {
        ++refused;
        last_write_refused = true;
        return;
    }
    last_write_refused = false;
    send(f);
}

namespace {

// One bounded read; with a pump, in slices with the pump run between them.
// Counted in slices rather than by the clock, so a platform that answers
// "nothing" at once is not asked again and again.
int read_reply(int timeout_ms)
{
    if (pump == nullptr) {
        return platform->read(read_handle, input_report, timeout_ms);
    }
    for (int left = timeout_ms;;) {
        const int slice = std::min(left, read_pump_slice_ms);
        const int got = platform->read(read_handle, input_report, slice);
        left -= slice;
        if (got != 0 || left <= 0) {
            return got;
        }
        ++pumping_reads;
        pump();
        --pumping_reads;
        // The pump may have run a handler that closed the handles.
        if (!device_detected || read_handle < 0) {
            return 0;
        }
    }
}

}  // namespace

void set_read_pump(read_pump p)
{
    pump = p;
}

bool reply_pending()
{
    return pumping_reads > 0;
}

std::uint8_t reply_byte(std::size_t n)
{
    return n < input_report.size() ? input_report[n] : 0;
}

void read_report()
{
    read_report_within(read_timeout_ms);
}

void read_report_within(int timeout_ms)
{
    std::fill(input_report.begin(), input_report.end(), 0);
    read_timed_out = true;
    if (last_write_refused || !device_detected || platform == nullptr) {
        return;
    }
    const int got = read_reply(timeout_ms);
    read_timed_out = got <= 0;
    if (got < 0) {
        std::fill(input_report.begin(), input_report.end(), 0);
        lose_unit();
    }
}

void begin_data_stream(std::uint32_t frames)
{
    stream_frames_left = frames;
}

void write_stream_frame(const frame& f)
{
    if (stream_frames_left > 0) {
        --stream_frames_left;
    }
    last_write_refused = false;
    send(f);
}

bool data_stream_active()
{
    return stream_frames_left > 0;
}

std::uint32_t refused_frames()
{
    return refused;
}

std::uint64_t lost_count()
{
    return losses;
}

bool last_read_timed_out()
{
    return read_timed_out;
}

void close_handles()
{
    if (platform != nullptr) {
        if (device_handle >= 0) {
            platform->close(device_handle);
        }
        if (read_handle >= 0) {
            platform->close(read_handle);
        }
    }
    device_handle = -1;
    read_handle = -1;
}

void reset_for_tests()
{
    command_frame = {};
    input_report.clear();
    device_detected = false;
    device_handle = -1;
    read_handle = -1;
    device_path.clear();
    input_report_length = 0;
    output_report_length = 0;
    output_report.clear();
    stream_frames_left = 0;
    refused = 0;
    last_write_refused = false;
    read_timed_out = false;
    denied.clear();
    pump = nullptr;
}

}  // namespace devicelink
