// The unit's timing area as vsadjust and zova3 see it: the program's image of
// the area, the parameters it holds, and the procedures that read it, change
// it and move it to and from timing data files. No widgets: the timing window
// and the command line both sit on top of this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devicelink/texts.h"
#include "files/input_file.h"

namespace timing {

// The program's image of the unit's timing area: entry k belongs to unit
// address timing_base + k. It outlives the window.
inline constexpr std::size_t timing_table_size = 257;
extern std::array<std::uint8_t, timing_table_size> timing_table;
// The unit's address of entry 0, low byte first, as reported at the last opening.
extern std::array<std::uint8_t, 2> timing_base;

// A group box of the timing window: its caption (a text of the windows) and
// where it sits, in twips. The window's layout is kept beside the parameters
// so that a new parameter is one row here and every front end follows it.
struct timing_group {
    const char* caption;
    int left, top, width, height;
};

inline constexpr std::array<timing_group, 4> timing_groups{{
    {QT_TRANSLATE_NOOP("timing", "入力信号タイミング"), 120, 120, 3855, 2295},
    {QT_TRANSLATE_NOOP("timing", "入力信号Clamp"), 4320, 240, 3735, 1455},
    {QT_TRANSLATE_NOOP("timing", "出力同期タイミング"), 4320, 1920, 3855, 2295},
    {QT_TRANSLATE_NOOP("timing", "出力信号タイミング"), 120, 2520, 3855, 2295},
}};

struct timing_parameter {
    const char* name;   // of its scroll bar (its text box adds "_txt"), and on the command line
    const char* label;  // caption of the label left of the scroll bar
    int bits;           // 12: low byte at low_entry, high byte two entries on; 8: one byte
    int low_entry;
    // Its row: the group (an index of timing_groups) and, in twips within the
    // group, the row's top and the label's span. Rows are read top to bottom.
    int group;
    int row_top;
    int label_left;
    int label_width;
};

// In the order of their entries, which is also the order the controls are refreshed in.
inline constexpr std::array<timing_parameter, 14> timing_parameters{{
    {"h2pos", "h2pos", 12, 2, 0, 360, 120, 615},
    {"v2pos", "v2pos", 12, 6, 0, 840, 120, 615},
    {"h2size", "h2size", 12, 10, 0, 1320, 120, 615},
    {"v2size", "v2size", 12, 14, 0, 1800, 120, 615},
    {"clamp_start", "clamp_start", 8, 18, 1, 240, 480, 975},
    {"clamp_width", "clamp width", 8, 20, 1, 720, 480, 975},
    {"hst", "hst", 12, 40, 2, 360, 240, 615},
    {"vst", "vst", 12, 44, 2, 840, 240, 615},
    {"hsw", "hsw", 8, 48, 2, 1320, 960, 615},
    {"vsw", "vsw", 8, 50, 2, 1800, 960, 615},
    {"ph1pos", "ph1pos", 12, 54, 3, 360, 120, 615},
    {"ph1size", "ph1size", 12, 58, 3, 1320, 120, 615},
    {"pv1pos", "pv1pos", 12, 62, 3, 840, 120, 615},
    {"pv1size", "pv1size", 12, 66, 3, 1800, 120, 615},
}};

// The parameters in reading order: group by group, each top to bottom. Tab
// follows it in the window, and the page lists its rows in it.
constexpr std::array<std::size_t, timing_parameters.size()> timing_reading_order()
{
    std::array<std::size_t, timing_parameters.size()> order{};
    std::size_t n = 0;
    for (int g = 0; g < static_cast<int>(timing_groups.size()); ++g) {
        const std::size_t first = n;
        for (std::size_t i = 0; i < timing_parameters.size(); ++i) {
            if (timing_parameters[i].group != g) {
                continue;
            }
            std::size_t at = n++;
            // Insertion by row_top keeps equal rows in table order.
            while (at > first && timing_parameters[order[at - 1]].row_top > timing_parameters[i].row_top) {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = i;
        }
    }
    return order;
}
static_assert(
    [] {
        for (const timing_parameter& p : timing_parameters) {
            if (p.group < 0 || p.group >= static_cast<int>(timing_groups.size())) {
                return false;
            }
        }
        return true;
    }(),
    "every timing parameter sits in one of the window's groups");

// A timing data file holds the whole table; a load takes the first 256 bytes.
inline constexpr std::size_t timing_file_loaded_bytes = 256;
// Blocks a load sends: entries 0 to 75, four at a time.
inline constexpr int timing_load_blocks = 19;

// The largest value a parameter's control can take: 4095 or 255.
int timing_maximum(const timing_parameter& p);
// The parameter's value in the table; may exceed timing_maximum when the unit holds more.
int timing_value(const timing_parameter& p);
// The parameter's value in an image of the timing area laid out as the table
// (a timing data file's bytes); image holds at least the first 80 entries.
int timing_value_in(const timing_parameter& p, std::span<const std::uint8_t> image);
// The index in timing_parameters of the parameter of that name.
std::optional<std::size_t> timing_parameter_index(std::string_view name);

// How a sequence of frames to the unit ended.
enum class timing_end {
    done,
    stopped,    // the step hook asked to stop; nothing more was sent
    lost_unit,  // the unit went away; nothing more was sent
};

// Called after every pause of a sequence (the pauses pump events); returning
// false stops the sequence before its next frame.
using timing_step_hook = std::function<bool()>;

// The opening steps: enters timing access, takes the base, and reads entries 0
// to 79, ten reads of eight with a 3-tick pause after each. keep_going is also
// asked once the base is taken, before the first read, so that a caller can
// refuse a base from a reply that never came.
timing_end read_timing_area(const timing_step_hook& keep_going = {});
// Leaves timing access.
void leave_timing_access();

// One block of four table entries from entry k to the unit, at base + k.
void write_timing_block(int k);
// Lets the unit apply the block that was written last.
void apply_timing_block();

// A new value for one parameter: the table takes it, and when it differs from
// what the table held, its block goes to the unit and is applied (not when the
// unit went away with the block). True when frames were sent.
bool set_timing_value(std::size_t parameter, int value);
// The table alone takes the value; nothing is sent. For putting back what the
// unit holds after a change it never received.
void store_timing_value(std::size_t parameter, int value);

// What is wrong with a timing data file, if anything.
enum class timing_file_problem {
    none,
    cannot_open,   // open_failure says why
    too_short,     // fewer than 256 bytes
    out_of_range,  // a 12-bit parameter above 4095
};
struct timing_file {
    timing_file_problem problem = timing_file_problem::none;
    files::file_fault open_failure = files::file_fault::none;
    std::vector<std::uint8_t> bytes;  // the first 256 bytes when there is no problem
};
// Checks the first 256 bytes of a file's content.
timing_file_problem check_timing_bytes(std::span<const std::uint8_t> bytes);
// Checks a timing data file's content, as read_timing_file does once it has
// read it: for content that comes from elsewhere than a path.
timing_file timing_file_from_bytes(std::span<const std::uint8_t> content);
// Reads and checks a timing data file (path in the system's encoding); regular
// files only, so a FIFO or a device is refused at once instead of blocking the
// program.
timing_file read_timing_file(const std::string& path);
// Why a timing data file was refused: a short English text, translated in
// context "input files".
const char* describe(const timing_file& file);
// A checked file's bytes as an image of the timing area, for timing_value_in.
std::span<const std::uint8_t> timing_image(const timing_file& file);
// Copies a checked file's 256 bytes into the table; entry 256 keeps its value.
void take_timing_file(const timing_file& file);

// The data load: the 19 blocks of entries 0 to 75, each followed by a 3-tick
// pause. The apply that completes a load is the caller's next step.
timing_end send_timing_blocks(const timing_step_hook& keep_going = {});

// What a save writes: the whole table, 257 bytes.
std::span<const std::uint8_t, timing_table_size> timing_file_content();

// Saves timing_file_content() to path (in the system's encoding). Written
// beside the old file and renamed over it, so a failed save never leaves a
// truncated file where a good one was.
bool write_timing_file(const std::string& path);

}  // namespace timing
