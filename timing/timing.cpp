/*
 * Holds the unit's timing area in a process-wide table and moves it between the unit, files and
 * parameter values. Reading enters timing access, takes the base address from that reply, then
 * reads fixed-size groups of entries into the table. Writes send 4-byte blocks to base-relative
 * addresses, and a separate frame makes the unit apply them. Parameter values are decoded from the
 * table or any byte image, with a 12-bit value split between a low entry and a high entry two
 * places above it. Files are range-checked before any of their bytes reach the table.
 */
#include "timing/timing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/texts.h"
#include "devicelink/tick_clock.h"
#include "files/replace_file.h"

namespace timing {

std::array<std::uint8_t, timing_table_size> timing_table{};
// Set only from the enter reply, and every address is relative to it, so the area must be read
// before any block is written.
std::array<std::uint8_t, 2> timing_base{};

namespace {

// Ten passes of eight entries, so a read fills table entries 0 to 79.
constexpr int read_passes = 10;
constexpr int read_step = 8;
constexpr int wait_after_step = 3;

using devicelink::reply_byte;

// The unit's address of entry k: a 16-bit sum, so that a base near the top of
// a 256-byte page carries into the high byte instead of wrapping.
std::uint16_t timing_address(int k)
{
    // Example: with base bytes 0xFC and 0x12 and k = 8, the sum is 0x12FC + 8 = 0x1304.
    return static_cast<std::uint16_t>(timing_base[0] + 256 * timing_base[1] + k);
}

bool go_on(const timing_step_hook& keep_going)
{
    // An empty hook always means go on.
    return !keep_going || keep_going();
}

}  // namespace

int timing_maximum(const timing_parameter& p)
{
    // Any parameter that is not 12 bits is treated as 8-bit.
    return p.bits == 12 ? 4095 : 255;
}

int timing_value(const timing_parameter& p)
{
    return timing_value_in(p, timing_table);
}

int timing_value_in(const timing_parameter& p, std::span<const std::uint8_t> image)
{
    const auto low = static_cast<std::size_t>(p.low_entry);
    // Example for a 12-bit parameter: entries 0x34 and 0x0F give 0x34 + 256 * 15 = 3892.
    return p.bits == 12 ? image[low] + 256 * image[low + 2] : image[low];
}

std::optional<std::size_t> timing_parameter_index(std::string_view name)
{
    // Linear search by exact name; an unknown name gives nothing.
    for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
        if (name == timing_parameters[i].name) {
            return i;
        }
    }
    return std::nullopt;
}

timing_end read_timing_area(const timing_step_hook& keep_going)
{
    // A reply that came from no unit is zeros: it must not pass for the
    // unit's base or its entries.
    const devicelink::loss_watch watch;
    devicelink::build::timing_mode(true);
    devicelink::exchange();
    if (watch.lost()) {
        return timing_end::lost_unit;
    }
    // Reply bytes 1 and 2 are the base's low and high bytes.
    timing_base = {reply_byte(1), reply_byte(2)};
    if (!go_on(keep_going)) {
        return timing_end::stopped;
    }
    for (int pass = 0; pass < read_passes; ++pass) {
        const int first = pass * read_step;
        const std::uint16_t address = timing_address(first);
        // Each pass reads from base + 8 * pass and fills eight entries from reply bytes 1 to 8.
        devicelink::build::timing_read(static_cast<std::uint8_t>(address & 0xFF),
                                       static_cast<std::uint8_t>(address >> 8));
        devicelink::exchange();
        if (watch.lost()) {
            return timing_end::lost_unit;
        }
        for (int n = 0; n < read_step; ++n) {
            timing_table[static_cast<std::size_t>(first + n)] = reply_byte(static_cast<std::size_t>(n + 1));
        }
        // The hook is asked after each pass. A stop leaves the later entries as they were before
        // the read.
        devicelink::wait_ticks(wait_after_step);
        if (!go_on(keep_going)) {
            return timing_end::stopped;
        }
    }
    return timing_end::done;
}

void leave_timing_access()
{
    devicelink::build::timing_mode(false);
    devicelink::exchange();
}

void write_timing_block(int k)
{
    // k must leave four entries in the table, because the block carries entries k to k + 3.
    const std::uint16_t address = timing_address(k);
    const auto first = timing_table.begin() + k;
    std::array<std::uint8_t, 4> block{};
    std::copy(first, first + 4, block.begin());
    devicelink::build::timing_write(static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8),
                                    block);
    devicelink::exchange();
}

void apply_timing_block()
{
    devicelink::build::timing_apply();
    devicelink::exchange();
}

void store_timing_value(std::size_t parameter, int value)
{
    const timing_parameter& p = timing_parameters[parameter];
    const auto low_entry = static_cast<std::size_t>(p.low_entry);
    // Example: 3892 stores 0x34 here and 0x0F two entries above.
    timing_table[low_entry] = static_cast<std::uint8_t>(value % 256);
    if (p.bits == 12) {
        timing_table[low_entry + 2] = static_cast<std::uint8_t>(value / 256);
    }
}

bool set_timing_value(std::size_t parameter, int value)
{
    const timing_parameter& p = timing_parameters[parameter];
    const auto low_entry = static_cast<std::size_t>(p.low_entry);
    const auto low = static_cast<std::uint8_t>(value % 256);
    const auto high = static_cast<std::uint8_t>(value / 256);
    // Nothing is sent when the table already holds the value, so repeating a value never reaches
    // the unit.
    const bool same = timing_table[low_entry] == low && (p.bits != 12 || timing_table[low_entry + 2] == high);
    if (same) {
        return false;
    }
    store_timing_value(parameter, value);
    // A block the unit never took must not be applied by the unit that comes back.
    const devicelink::loss_watch watch;
    // The block starts at the low entry, so it also carries the high byte two entries above it.
    write_timing_block(p.low_entry);
    if (!watch.lost()) {
        apply_timing_block();
    }
    return true;
}

timing_file_problem check_timing_bytes(std::span<const std::uint8_t> bytes)
{
    // Only the high bytes of 12-bit parameters are checked. Keeping each at 15 or less keeps every
    // value at or below 4095.
    if (bytes.size() < timing_file_loaded_bytes) {
        return timing_file_problem::too_short;
    }
    const bool in_range =
        std::all_of(timing_parameters.begin(), timing_parameters.end(), [&](const timing_parameter& p) {
            return p.bits != 12 || bytes[static_cast<std::size_t>(p.low_entry + 2)] <= 15;
        });
    return in_range ? timing_file_problem::none : timing_file_problem::out_of_range;
}

timing_file timing_file_from_bytes(std::span<const std::uint8_t> content)
{
    timing_file result;
    // Bytes past timing_file_loaded_bytes are ignored. A shorter content fails as too_short and
    // leaves bytes empty.
    const std::span<const std::uint8_t> loaded = content.first(std::min(content.size(), timing_file_loaded_bytes));
    result.problem = check_timing_bytes(loaded);
    if (result.problem == timing_file_problem::none) {
        result.bytes.assign(loaded.begin(), loaded.end());
    }
    return result;
}

timing_file read_timing_file(const std::string& path)
{
    timing_file result;
    files::input_file file;
    if (const files::file_fault failure = files::open_regular_file(file, path); failure != files::file_fault::none) {
        result.open_failure = failure;
        result.problem = timing_file_problem::cannot_open;
        return result;
    }
    std::array<std::uint8_t, timing_file_loaded_bytes> content{};
    const std::int64_t got = file.read(content);
    // A failed or empty read gives an empty span, which is reported as too_short.
    return timing_file_from_bytes(std::span(content).first(got > 0 ? static_cast<std::size_t>(got) : 0));
}

const char* describe(const timing_file& file)
{
    switch (file.problem) {
    case timing_file_problem::none:
        // QT_TRANSLATE_NOOP only marks the text for translation in the "input files" context and
        // returns it unchanged.
        return QT_TRANSLATE_NOOP("input files", "ok");
    case timing_file_problem::cannot_open:
        return files::describe(file.open_failure);
    case timing_file_problem::too_short:
        return QT_TRANSLATE_NOOP("input files", "shorter than 256 bytes");
    case timing_file_problem::out_of_range:
        return QT_TRANSLATE_NOOP("input files", "a 12-bit value above 4095");
    }
    return QT_TRANSLATE_NOOP("input files", "unknown");
}

std::span<const std::uint8_t> timing_image(const timing_file& file)
{
    return file.bytes;
}

void take_timing_file(const timing_file& file)
{
    // A refused file leaves the table untouched; entries past timing_file_loaded_bytes keep their
    // values either way.
    if (file.problem != timing_file_problem::none || file.bytes.size() < timing_file_loaded_bytes) {
        return;
    }
    std::copy_n(file.bytes.begin(), timing_file_loaded_bytes, timing_table.begin());
}

timing_end send_timing_blocks(const timing_step_hook& keep_going)
{
    const devicelink::loss_watch watch;
    // Blocks go out at entries 0, 4, 8 and so on, with a wait after each. A stop leaves only the
    // earlier blocks sent and nothing applied.
    for (int block = 0; block < timing_load_blocks; ++block) {
        write_timing_block(block * 4);
        if (watch.lost()) {
            return timing_end::lost_unit;
        }
        devicelink::wait_ticks(wait_after_step);
        if (!go_on(keep_going)) {
            return timing_end::stopped;
        }
    }
    return timing_end::done;
}

std::span<const std::uint8_t, timing_table_size> timing_file_content()
{
    return timing_table;
}

bool write_timing_file(const std::string& path)
{
    // Writes the whole table, timing_table_size bytes, through the same file replacement the
    // profiles use.
    return files::replace_file(path, timing_file_content());
}

}  // namespace timing
