// Builders for the unit's command frames. Each writes only the bytes its
// command defines into command_frame; every other byte keeps what the previous
// command left there, and goes out on the wire with it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "devicelink/link.h"

namespace devicelink {

enum command_code : std::uint8_t {
    code_status_poll = 0x00,
    code_write_start = 0x01,
    code_presence_query = 0x02,
    code_erase_sector = 0x04,
    code_erase_block = 0x05,
    code_checksum_request = 0x06,
    code_mcu_write = 0x0B,
    code_timing_mode = 0x0F,
    code_timing_read = 0x10,
    code_timing_write = 0x11,
    code_timing_apply = 0x12,
    code_remote_key = 0x13,
    code_picture_info = 0x14,
    code_line_read = 0x15,
    code_set_freeze = 0x16,
};

// How a field of a frame or of a reply is read and shown.
enum class field_kind : std::uint8_t {
    none,       // ends a row's fields
    flag,       // one byte, 0 or 1
    byte,       // one byte, a key code or a status, in hex
    count,      // one byte, in decimal
    address24,  // three bytes, low first, in hex
    length24,   // three bytes, low first, in decimal
    pattern24,  // three bytes as they stand in the frame
    hex16,      // two bytes, low first, in hex
    number16,   // two bytes, low first, in decimal
    bytes4,     // four bytes as they stand
    bytes8,     // eight bytes as they stand
    cleared,    // one byte the frame sets to zero; not shown
    cleared24,  // three bytes the frame sets to zero; not shown
};

struct field {
    std::string_view name;
    field_kind kind = field_kind::none;
    std::uint8_t first = 0;  // frame byte, or input report byte (report ID at 0)
};

// One command: its code, its name, the bytes its frame defines and the reply
// bytes the programs examine. Bytes a frame keeps from the one before are not
// fields; a reply without fields is read and not examined. The builders below
// write a frame from its row, so each byte's place is stated here alone.
struct command_layout {
    command_code code;
    std::string_view name;
    std::array<field, 3> frame_fields;
    std::array<field, 4> reply_fields;
};

using fk = field_kind;
inline constexpr std::array<command_layout, 15> command_table{{
    {code_status_poll, "status_poll", {}, {{{"ready", fk::flag, 1}, {"checksum", fk::hex16, 2}}}},
    {code_write_start,
     "write_start",
     {{{"", fk::cleared, 1}, {"address", fk::address24, 2}, {"length", fk::length24, 5}}},
     {}},
    {code_presence_query,
     "presence_query",
     {{{"", fk::cleared, 1}, {"", fk::cleared24, 2}, {"", fk::cleared24, 5}}},
     {{{"answer", fk::bytes8, 1}}}},
    {code_erase_sector,
     "erase_sector",
     {{{"", fk::cleared, 1}, {"address", fk::address24, 2}, {"pattern", fk::pattern24, 5}}},
     {}},
    {code_erase_block,
     "erase_block",
     {{{"", fk::cleared, 1}, {"address", fk::address24, 2}, {"pattern", fk::pattern24, 5}}},
     {}},
    {code_checksum_request,
     "checksum_request",
     {{{"", fk::cleared, 1}, {"address", fk::address24, 2}, {"count", fk::length24, 5}}},
     {}},
    {code_mcu_write, "mcu_write", {{{"", fk::cleared, 1}}}, {}},
    {code_timing_mode, "timing_mode", {{{"enter", fk::flag, 1}}}, {{{"base", fk::hex16, 1}}}},
    {code_timing_read, "timing_read", {{{"", fk::cleared, 1}, {"address", fk::hex16, 2}}}, {{{"data", fk::bytes8, 1}}}},
    {code_timing_write,
     "timing_write",
     {{{"", fk::cleared, 1}, {"address", fk::hex16, 2}, {"data", fk::bytes4, 4}}},
     {}},
    {code_timing_apply, "timing_apply", {}, {}},
    {code_remote_key, "remote_key", {{{"key", fk::byte, 1}}}, {}},
    {code_picture_info,
     "picture_info",
     {},
     {{{"h", fk::number16, 1}, {"v", fk::number16, 3}, {"fpga", fk::count, 5}, {"signal", fk::byte, 6}}}},
    {code_line_read, "line_read", {{{"reports", fk::count, 1}}}, {}},
    {code_set_freeze, "set_freeze", {{{"freeze", fk::flag, 1}}}, {}},
}};

// The row of a code; nullptr for a code the unit does not know.
const command_layout* find_command(std::uint8_t code);
// A code's name; "unknown" for a code the unit does not know.
std::string_view command_name(std::uint8_t code);

// The flash data frames that follow an output report (report ID first): the
// count its write_start announces, 0 for any other command.
std::uint32_t data_frames_announced(std::span<const std::uint8_t> output_report);

// A frame as the virtual unit traces it: the command's name ("data" for a
// flash data frame, known only by its place after write_start) in 16 columns,
// then its eight bytes in hex.
std::string frame_line(const frame& f, bool data);

// One output report (report ID first) as a readable line: the command's name
// and its fields, then, when the input report that answered it is given, the
// fields of the reply after " => ". A reply the programs do not examine shows
// its eight bytes.
std::string decode_report(std::span<const std::uint8_t> output_report, std::span<const std::uint8_t> reply = {},
                          bool data = false);
std::string decode_frame(const frame& f, std::span<const std::uint8_t> reply = {}, bool data = false);

// The status poll never passes through command_frame, so a checksum request
// stays there while the unit is polled.
inline constexpr frame status_poll{};

namespace build {

void presence_query();
void write_start(std::uint32_t address, std::uint32_t length);
void erase_sector(std::uint32_t address);
void erase_block(std::uint32_t address);
void checksum_request(std::uint32_t address, std::uint32_t count);
void mcu_write();
void timing_mode(bool enter);
void timing_read(std::uint8_t address_low, std::uint8_t address_high);
void timing_write(std::uint8_t address_low, std::uint8_t address_high, std::span<const std::uint8_t, 4> data);
void timing_apply();
void remote_key(std::uint8_t key_code);
void picture_info();
void line_read(std::uint8_t reports);
void set_freeze(bool freeze);
// A flash data frame: eight image bytes, no command code.
void data(std::span<const std::uint8_t, 8> bytes);

}  // namespace build

// Writes command_frame and reads the one reply that most commands have.
void exchange();

// The start-up check of both programs: looks for the unit, sends it the
// presence query and pauses 3 ticks. True when at least one of reply bytes 1
// to 8 is not zero; no unit means no frame and no pause.
bool unit_answers();
// The presence query alone, to the unit already found.
bool presence_answered();

}  // namespace devicelink
