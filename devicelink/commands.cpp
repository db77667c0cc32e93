/*
 * Builds, sends and describes the unit's command frames, all from the rows of command_table. Each
 * builder in build calls put_frame, which checks at compile time that its values match the row's
 * fields, then write_frame writes the code and those fields into command_frame, low byte first,
 * leaving every other byte as it was. exchange sends command_frame and takes one reply, which
 * presence_answered examines for the start-up check. frame_line, decode_frame and decode_report
 * read the same rows back into text, so a field's place is stated only in the table.
 */
#include "devicelink/commands.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "devicelink/tick_clock.h"

namespace devicelink {

void exchange()
{
    write_report(command_frame);
    read_report();
}

bool unit_answers()
{
    // The && stops at a failed find_device, so with no unit nothing is sent and no ticks are
    // waited.
    return find_device() && presence_answered();
}

bool presence_answered()
{
    build::presence_query();
    exchange();
    // Byte 0 of input_report is the report ID, so bytes 1 to 8 are the reply; one non-zero byte is
    // enough, and eight zeros count as no answer.
    const bool answered =
        std::any_of(input_report.begin() + 1, input_report.begin() + 9, [](std::uint8_t b) { return b != 0; });
    // The pause runs whether or not the unit answered.
    wait_ticks(3);
    return answered;
}

const command_layout* find_command(std::uint8_t code)
{
    // A linear search; the first row with the code wins, and a code with no row gives nullptr.
    const auto row = std::find_if(command_table.begin(), command_table.end(),
                                  [code](const command_layout& c) { return c.code == code; });
    return row == command_table.end() ? nullptr : &*row;
}

std::string_view command_name(std::uint8_t code)
{
    const command_layout* c = find_command(code);
    return c == nullptr ? "unknown" : c->name;
}

namespace {

void append_hex(std::string& line, std::span<const std::uint8_t> bytes)
{
    // Room for a space, two hex digits and the terminating zero.
    char hex[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
}

// Byte i of a reply, zero beyond its end, as a read that got nothing leaves it.
std::uint8_t byte_at(std::span<const std::uint8_t> bytes, std::size_t i)
{
    return i < bytes.size() ? bytes[i] : 0;
}

void append_field(std::string& line, const field& f, std::span<const std::uint8_t> bytes)
{
    // Cleared fields and the terminating none are never shown; their cases in the switch below
    // only make it cover every kind.
    if (f.kind == field_kind::none || f.kind == field_kind::cleared || f.kind == field_kind::cleared24) {
        return;
    }
    const auto at = [&](std::size_t k) -> std::uint32_t { return byte_at(bytes, f.first + k); };
    line += ' ';
    line += f.name;
    line += '=';
    char text[16];
    switch (f.kind) {
    case field_kind::none:
    case field_kind::cleared:
    case field_kind::cleared24:
    case field_kind::flag:
    case field_kind::count:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at(0)));
        break;
    case field_kind::byte:
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(at(0)));
        break;
    case field_kind::address24:
        // Three bytes low first: 00 10 02 at f.first prints 0x021000.
        std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(at(0) | at(1) << 8 | at(2) << 16));
        break;
    case field_kind::length24:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at(0) | at(1) << 8 | at(2) << 16));
        break;
    case field_kind::hex16:
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(at(0) | at(1) << 8));
        break;
    case field_kind::number16:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at(0) | at(1) << 8));
        break;
    case field_kind::pattern24:
    case field_kind::bytes4:
    case field_kind::bytes8: {
        // Bytes shown as they stand, comma-joined with no 0x, e.g. 01,02,03 for pattern24.
        const std::size_t n = f.kind == field_kind::pattern24 ? 3 : f.kind == field_kind::bytes4 ? 4 : 8;
        std::string joined;
        for (std::size_t k = 0; k < n; ++k) {
            std::snprintf(text, sizeof text, k == 0 ? "%02X" : ",%02X", static_cast<unsigned>(at(k)));
            joined += text;
        }
        line += joined;
        return;
    }
    }
    line += text;
}

}  // namespace

std::string frame_line(const frame& f, bool data)
{
    std::string line(data ? std::string_view("data") : command_name(f[0]));
    // Pads the name to at least 16 columns without cutting a longer one, so the hex always starts
    // at column 16 or later.
    line.resize(std::max<std::size_t>(line.size(), 16), ' ');
    append_hex(line, f);
    return line;
}

std::string decode_frame(const frame& f, std::span<const std::uint8_t> reply, bool data)
{
    // A data frame carries image bytes in byte 0, not a code, so it is never looked up.
    const command_layout* c = data ? nullptr : find_command(f[0]);
    std::string line;
    if (c == nullptr) {
        line = data ? "data" : "unknown";
        append_hex(line, f);
    } else {
        line = c->name;
        for (const field& k : c->frame_fields) {
            append_field(line, k, f);
        }
    }
    if (reply.empty()) {
        return line;
    }
    line += " =>";
    // A row whose reply_fields were left as {} has none as its first kind, so its reply is shown
    // raw.
    if (c == nullptr || c->reply_fields[0].kind == field_kind::none) {
        // The reply bytes after the report ID.
        for (std::size_t i = 1; i <= 8; ++i) {
            char hex[4];
            // byte_at gives zero past a short reply, so eight values are always printed.
            std::snprintf(hex, sizeof hex, " %02X", byte_at(reply, i));
            line += hex;
        }
        return line;
    }
    for (const field& k : c->reply_fields) {
        append_field(line, k, reply);
    }
    return line;
}

std::string decode_report(std::span<const std::uint8_t> output_report, std::span<const std::uint8_t> reply, bool data)
{
    frame f{};
    // Skips the report ID at byte 0 and copies at most eight bytes; a shorter report leaves the
    // rest zero, and an empty one leaves an all-zero frame, which decodes as status_poll since its
    // code is 0x00.
    if (!output_report.empty()) {
        std::copy_n(output_report.begin() + 1, std::min<std::size_t>(f.size(), output_report.size() - 1), f.begin());
    }
    return decode_frame(f, reply, data);
}

namespace {

// The bytes each kind of frame field takes.
constexpr std::size_t width_of(field_kind kind)
{
    switch (kind) {
    case field_kind::none:
        return 0;
    case field_kind::flag:
    case field_kind::byte:
    case field_kind::count:
    case field_kind::cleared:
        return 1;
    case field_kind::hex16:
    case field_kind::number16:
        return 2;
    case field_kind::address24:
    case field_kind::length24:
    case field_kind::pattern24:
    case field_kind::cleared24:
        return 3;
    case field_kind::bytes4:
        return 4;
    case field_kind::bytes8:
        return 8;
    }
    // Reached only by a value outside the listed kinds.
    return 0;
}

// One value of a frame, in the order of its row's named fields: a number for
// the numeric kinds, bytes for bytes4 and bytes8.
struct field_value {
    std::uint32_t number = 0;
    std::span<const std::uint8_t> bytes{};
    // Implicit so that put_frame can build the list from plain numbers and spans alike.
    field_value(std::uint32_t n) : number(n) {}                 // NOLINT: values are written as plain numbers
    field_value(std::span<const std::uint8_t> b) : bytes(b) {}  // NOLINT
};

// Whether a frame field is written from one of the builder's values; the
// cleared fields are written as zeros.
constexpr bool takes_value(const field& f)
{
    return width_of(f.kind) != 0 && f.kind != field_kind::cleared && f.kind != field_kind::cleared24;
}

// The place of a code's row in command_table; its size for a code without one.
constexpr std::size_t row_index(command_code code)
{
    std::size_t i = 0;
    // Returns command_table.size() when no row has the code; put_frame's first static_assert turns
    // that into a compile error.
    while (i < command_table.size() && command_table[i].code != code) {
        ++i;
    }
    return i;
}

// How many values a code's frame takes.
constexpr std::size_t value_count(command_code code)
{
    std::size_t n = 0;
    for (const field& f : command_table[row_index(code)].frame_fields) {
        n += takes_value(f) ? 1 : 0;
    }
    return n;
}

// Whether value n of a code's frame is bytes (bytes4, bytes8) rather than a number.
constexpr bool takes_bytes(command_code code, std::size_t n)
{
    for (const field& f : command_table[row_index(code)].frame_fields) {
        // Counts n down over the fields that take values: for timing_write with n = 1, the cleared
        // byte is passed over, address uses up n, and data (bytes4) is the one returned true.
        if (takes_value(f) && n-- == 0) {
            return f.kind == field_kind::bytes4 || f.kind == field_kind::bytes8;
        }
    }
    return false;
}

template <typename T>
constexpr bool is_bytes = std::is_convertible_v<T, std::span<const std::uint8_t>>;

// Whether the values are bytes exactly where the code's frame takes bytes.
template <command_code code, typename... Values>
constexpr bool bytes_where_bytes_go()
{
    std::size_t n = 0;
    bool all = true;
    ((all &= takes_bytes(code, n++) == is_bytes<Values>), ...);
    return all;
}

// Writes the command's code and every byte its row defines, low byte first;
// the bytes it does not define keep what the previous command left.
void write_frame(const command_layout& row, std::initializer_list<field_value> values)
{
    command_frame[0] = row.code;
    const field_value* next = values.begin();
    for (const field& f : row.frame_fields) {
        const std::size_t width = width_of(f.kind);
        // Cleared bytes are zeroed on every build, whatever the previous frame left there.
        if (f.kind == field_kind::cleared || f.kind == field_kind::cleared24) {
            std::fill_n(command_frame.begin() + f.first, width, std::uint8_t{0});
            continue;
        }
        // A field with no value left to take is not written.
        if (width == 0 || next == values.end()) {
            continue;
        }
        const field_value& v = *next++;
        if (f.kind == field_kind::bytes4 || f.kind == field_kind::bytes8) {
            // A span shorter than the field leaves the field's remaining bytes as they were.
            std::copy_n(v.bytes.begin(), std::min(width, v.bytes.size()), command_frame.begin() + f.first);
            continue;
        }
        const std::uint32_t n = f.kind == field_kind::flag ? (v.number != 0 ? 1U : 0U) : v.number;
        for (std::size_t k = 0; k < width; ++k) {
            // address 0x021000 at first 2 writes bytes 2, 3, 4 as 00 10 02.
            command_frame[f.first + k] = static_cast<std::uint8_t>((n >> (8 * k)) & 0xFF);
        }
    }
}

// The frame of code from its row. A builder that gives its row too few or
// too many values, or bytes where the row takes a number (or the other way
// round), does not compile.
template <command_code code, typename... Values>
void put_frame(const Values&... values)
{
    constexpr std::size_t row = row_index(code);
    static_assert(row < command_table.size(), "a command without a row in command_table");
    static_assert(sizeof...(Values) == value_count(code), "one value for each field the row's frame takes");
    static_assert(bytes_where_bytes_go<code, Values...>(), "bytes for the row's bytes fields, numbers for the others");
    // The row is found at compile time, so write_frame runs without a lookup.
    write_frame(command_table[row], {field_value(values)...});
}

constexpr std::uint32_t erase_pattern = 0x55AA55;  // bytes 55 AA 55 in frame order

std::uint32_t address16(std::uint8_t low, std::uint8_t high)
{
    // Low 0x34 and high 0x12 give 0x1234.
    return static_cast<std::uint32_t>(low | high << 8);
}

}  // namespace

std::uint32_t data_frames_announced(std::span<const std::uint8_t> output_report)
{
    // A report shorter than the ID plus a full frame, or one whose byte 1 is not write_start,
    // announces nothing.
    if (output_report.size() < 1 + frame{}.size() || output_report[1] != code_write_start) {
        return 0;
    }
    const command_layout* row = find_command(code_write_start);
    // The length field's place and width come from the row, so the table stays the only statement
    // of them.
    const auto length = std::find_if(row->frame_fields.begin(), row->frame_fields.end(),
                                     [](const field& f) { return f.name == "length"; });
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < width_of(length->kind); ++k) {
        // Offset by 1 because output_report starts with its report ID.
        n |= static_cast<std::uint32_t>(output_report[1 + length->first + k]) << (8 * k);
    }
    // Each data frame carries eight image bytes: a length of 256 announces 32 frames, and a
    // remainder is dropped, so a length of 12 gives 1.
    return n / 8;
}

namespace build {

void presence_query()
{
    // Every frame field of this row is cleared, so bytes 1 to 7 are sent as zeros.
    put_frame<code_presence_query>();
}

void write_start(std::uint32_t address, std::uint32_t length)
{
    put_frame<code_write_start>(address, length);
}

void erase_sector(std::uint32_t address)
{
    // Address in bytes 2 to 4, erase_pattern in bytes 5 to 7.
    put_frame<code_erase_sector>(address, erase_pattern);
}

void erase_block(std::uint32_t address)
{
    put_frame<code_erase_block>(address, erase_pattern);
}

void checksum_request(std::uint32_t address, std::uint32_t count)
{
    put_frame<code_checksum_request>(address, count);
}

void mcu_write()
{
    put_frame<code_mcu_write>();
}

void timing_mode(bool enter)
{
    // The flag field stores any non-zero value as 1.
    put_frame<code_timing_mode>(enter ? 1U : 0U);
}

void timing_read(std::uint8_t address_low, std::uint8_t address_high)
{
    put_frame<code_timing_read>(address16(address_low, address_high));
}

void timing_write(std::uint8_t address_low, std::uint8_t address_high, std::span<const std::uint8_t, 4> data)
{
    // The 16-bit address goes to bytes 2 and 3, the four data bytes to bytes 4 to 7.
    put_frame<code_timing_write>(address16(address_low, address_high), std::span<const std::uint8_t>(data));
}

void timing_apply()
{
    put_frame<code_timing_apply>();
}

void remote_key(std::uint8_t key_code)
{
    put_frame<code_remote_key>(key_code);
}

void picture_info()
{
    put_frame<code_picture_info>();
}

void line_read(std::uint8_t reports)
{
    put_frame<code_line_read>(reports);
}

void set_freeze(bool freeze)
{
    put_frame<code_set_freeze>(freeze ? 1U : 0U);
}

void data(std::span<const std::uint8_t, 8> bytes)
{
    // Overwrites all eight bytes, byte 0 included, so the frame holds no code and only its place
    // after write_start marks it as data.
    std::copy(bytes.begin(), bytes.end(), command_frame.begin());
}

}  // namespace build
}  // namespace devicelink
