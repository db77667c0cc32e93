// The device link: one unit per program, found among the HID interfaces and
// spoken to through 8-byte command frames.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devicelink/hid_platform.h"

namespace devicelink {

using frame = std::array<std::uint8_t, 8>;

// Accepted units; the version number is never examined.
struct accepted_unit {
    std::uint16_t vendor;
    std::uint16_t product;
};
#include "devicelink/accepted_units.inc"

inline constexpr int read_timeout_ms = 1000;
inline constexpr std::uint16_t minimum_output_report_length = 9;
inline constexpr std::uint16_t minimum_input_report_length = 65;

// Module state, shared by every window of the program.
extern frame command_frame;
extern std::vector<std::uint8_t> input_report;
extern bool device_detected;
extern int device_handle;
extern int read_handle;
extern std::string device_path;
extern std::uint16_t input_report_length;
extern std::uint16_t output_report_length;

// The platform the link talks through; set once at start-up (tests swap it).
void set_platform(hid_platform* platform);

bool find_device();
// Called as a command begins: a unit whose interface went away while nothing
// was said to it (stopped and started again, unplugged and plugged back
// between two commands) is forgotten and looked for again, so that the
// command's first frame reaches it wherever it came back. Nothing was under
// way, so this is no loss (lost_count stays). A unit that was lost during an
// earlier command is looked for too. Whether a unit is found.
bool find_again_if_gone();
void write_report(const frame& f);
// Waits at most read_timeout_ms for the unit's reply.
void read_report();
// Byte n of the last input report (report ID at 0); zero when no unit was ever
// found and there is no report buffer yet.
std::uint8_t reply_byte(std::size_t n);
// The same with a wait of its own, for a caller that already knows the unit
// has missed a reply.
void read_report_within(int timeout_ms);

// Called every read_pump_slice_ms while a read waits, so that the windows
// repaint during a second-long wait. Whatever it runs must not send: a reply is
// still due (reply_pending). Unset, a read waits in one piece.
using read_pump = void (*)();
inline constexpr int read_pump_slice_ms = 50;
void set_read_pump(read_pump pump);
// True while a read waits for its reply with the pump running: a handler that
// would send now must wait until the exchange is over.
bool reply_pending();
// Closes both handles; used by the main windows on unload.
void close_handles();
// Forgets the unit and its handles without touching the platform (tests only).
void reset_for_tests();

bool accepted(std::uint16_t vendor, std::uint16_t product);

// A flash data stream: once begun, only write_stream_frame may send until the
// announced number of frames has gone out, so no other window's command can
// land among the data.
void begin_data_stream(std::uint32_t frames);
void write_stream_frame(const frame& f);
bool data_stream_active();
// Frames refused because a data stream was running (for tests and diagnostics).
std::uint32_t refused_frames();

// How many times the link has noticed its unit go away since the program
// started. A long operation keeps the count it began with and asks whether it
// has moved (loss_watch), so that no caller has to reset anything.
std::uint64_t lost_count();
struct loss_watch {
    std::uint64_t start = lost_count();
    bool lost() const { return lost_count() != start; }
};

enum class interface_status { used, not_a_unit, no_permission, unusable, not_needed };
struct interface_entry {
    std::string path;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t input_length = 0;  // report ID byte included; 0 when not known
    std::uint16_t output_length = 0;
    std::string serial;  // empty when the system gives none
    interface_status status = interface_status::not_a_unit;
};
// Every interface discovery looks at, in its order, and what discovery makes of
// each: the one it would use, or why not (not_needed: an accepted unit after the
// one used; unusable: reports too short or second open failed). Opens only
// accepted interfaces and closes what it opened; sends nothing.
std::vector<interface_entry> survey_interfaces();
// The node of an accepted unit that discovery found but was not allowed to open
// (empty when there is none): what the windows and zova3 name in their note
// (devicelink/qt/denied_note.h).
std::string denied_path();

// Whether the last read_report got no input report within its time-out (or
// none could be read): a unit that is there but does not answer.
bool last_read_timed_out();

}  // namespace devicelink
