// The virtual unit's model as a small WebAssembly module for the browser
// tests: the WebHID stand-in (fake_webhid.js) hands it every output report a
// page sends and delivers the input reports it answers. The calls are plain C
// so that JavaScript reaches them through the module's exports.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "sim/flash.h"
#include "sim/picture.h"
#include "sim/unit.h"

namespace {

sim::unit the_unit;
std::string state_text;

void append_number(std::string& out, unsigned long long v)
{
    out += std::to_string(v);
}

void append_bytes(std::string& out, std::span<const std::uint8_t> bytes)
{
    out += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        append_number(out, bytes[i]);
    }
    out += ']';
}

void append_blocks(std::string& out, const std::vector<sim::timing_block>& blocks)
{
    out += '[';
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i != 0) {
            out += ',';
        }
        out += "{\"address\":";
        append_number(out, blocks[i].address);
        out += ",\"bytes\":";
        append_bytes(out, blocks[i].bytes);
        out += '}';
    }
    out += ']';
}

}  // namespace

extern "C" {

// A unit with the default state of a freshly plugged one, its log empty.
void unit_reset(std::uint16_t vendor, std::uint16_t product)
{
    the_unit = sim::unit{};
    the_unit.opt.vendor = vendor;
    the_unit.opt.product = product;
}

// The input picture the unit reports: its counts (the picture is h + 7
// pixels by v + 10 lines), its FPGA configuration and whether it has a signal.
void unit_set_picture(std::uint16_t h, std::uint16_t v, std::uint8_t fpga, std::uint32_t signal)
{
    the_unit.picture.h = h;
    the_unit.picture.v = v;
    the_unit.picture.fpga = fpga;
    the_unit.picture.signal = signal != 0;
}

// The pixel the unit sends at (x, y) into out: red, green, blue.
void unit_picture_pixel(std::uint32_t x, std::uint32_t y, std::uint8_t* out)
{
    const sim::rgb c = sim::picture_pixel(the_unit.picture, x, y);
    std::memcpy(out, c.data(), c.size());
}

std::uint16_t unit_input_length()
{
    return the_unit.opt.input_length;
}

std::uint16_t unit_output_length()
{
    return the_unit.opt.output_length;
}

// One output report as WebHID's sendReport gives it: the report ID apart,
// then its data. Returns how many input reports are now waiting.
std::uint32_t unit_output_report(std::uint8_t report_id, const std::uint8_t* data, std::uint32_t length)
{
    std::vector<std::uint8_t> report(length + 1);
    report[0] = report_id;
    if (length != 0) {
        std::memcpy(report.data() + 1, data, length);
    }
    sim::receive_output_report(the_unit, report);
    return static_cast<std::uint32_t>(the_unit.replies.size());
}

// Takes the oldest waiting input report (report ID first) into out, which
// holds at least unit_input_length() bytes; returns its length, 0 when none waits.
std::uint32_t unit_take_input_report(std::uint8_t* out)
{
    if (the_unit.replies.empty()) {
        return 0;
    }
    const sim::report r = std::move(the_unit.replies.front());
    the_unit.replies.pop_front();
    std::memcpy(out, r.data(), r.size());
    return static_cast<std::uint32_t>(r.size());
}

std::uint32_t unit_log_count()
{
    return static_cast<std::uint32_t>(the_unit.log.size());
}

// The i-th frame the unit received into out (8 bytes); returns 1 for a
// flash data frame, 0 for a command.
std::uint32_t unit_log_frame(std::uint32_t i, std::uint8_t* out)
{
    if (i >= the_unit.log.size()) {
        return 0;
    }
    std::memcpy(out, the_unit.log[i].bytes.data(), 8);
    return the_unit.log[i].data ? 1 : 0;
}

// The flash of a paced unit, as zova3-sim --link-pace has it: a 4 KiB sector
// erase 45 ms, a 32 KiB block erase 120 ms, a checksum 100 us per KiB. The
// link's own pace (a report a millisecond each way) is the stand-in's.
void unit_pace_flash()
{
    the_unit.opt.link_pace = true;
    the_unit.flash.sector_erase_time = std::chrono::milliseconds(45);
    the_unit.flash.block_erase_time = std::chrono::milliseconds(120);
    the_unit.flash.sum_time_per_kib = std::chrono::microseconds(100);
}

// How long the last frame keeps the unit busy (an erase), in microseconds;
// taken, as the server takes it.
std::uint32_t unit_take_busy()
{
    const auto busy = static_cast<std::uint32_t>(the_unit.busy.count());
    the_unit.busy = std::chrono::microseconds{0};
    return busy;
}

// How many bytes of the unit's flash were ever touched, from address 0: the
// flash as zova3-sim saves it, trailing erased bytes left out.
std::uint32_t unit_flash_size()
{
    const auto& m = the_unit.flash.memory;
    std::size_t n = m.size();
    while (n > 0 && m[n - 1] == 0xFF) {
        --n;
    }
    return static_cast<std::uint32_t>(n);
}

// count bytes of the unit's flash from address on into out (0xFF where
// nothing was ever written).
void unit_flash(std::uint32_t address, std::uint32_t count, std::uint8_t* out)
{
    const std::vector<std::uint8_t> bytes = sim::flash_bytes(the_unit, address, count);
    std::memcpy(out, bytes.data(), bytes.size());
}

// The unit's state that tests look at, as one JSON object.
const char* unit_state()
{
    const sim::timing_state& t = the_unit.timing;
    std::string& s = state_text;
    s = "{\"frames_received\":";
    append_number(s, the_unit.frames_received);
    s += ",\"in_timing_mode\":";
    s += t.in_timing_mode ? "true" : "false";
    s += ",\"timing_base\":";
    append_number(s, t.base);
    s += ",\"mode_enters\":";
    append_number(s, t.mode_enters);
    s += ",\"mode_leaves\":";
    append_number(s, t.mode_leaves);
    s += ",\"timing_writes\":";
    append_blocks(s, t.writes);
    s += ",\"timing_applies\":";
    append_blocks(s, t.applies);
    s += ",\"remote_keys\":";
    append_bytes(s, the_unit.remote_keys);
    s += ",\"freeze_log\":";
    append_bytes(s, the_unit.picture.freeze_log);
    s += '}';
    return s.c_str();
}

}  // extern "C"
