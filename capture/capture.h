// Reading the unit's picture out, line by line, into the program's store. No
// widgets: the capture window draws each line as it comes, zova3 prints its
// progress, both through the per-line hook.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "devicelink/link.h"

namespace capture {

// Capture state, one copy for the program's life.
extern std::int16_t freeze_state;    // last freeze state sent to the unit, 1 = frozen
extern std::int16_t stop_request;    // 1: end the read-out after the current line
extern std::int32_t transfer_width;  // pixels per line on the wire, a multiple of 64
extern std::int32_t picture_width;   // pixels per line kept, a multiple of 4
extern std::int32_t picture_height;  // lines
// The picture of the last accepted read-out: blue, green, red per pixel, rows
// top down, no padding. A rejected read-out changes the sizes above but not
// the store, so the store keeps the size it was read at.
extern std::vector<std::uint8_t> pixel_store;
extern std::int32_t store_width;
extern std::int32_t store_height;

// The unit's answer to the picture-info command.
struct picture_info {
    std::int32_t h = 0;     // active pixels per line, less 7
    std::int32_t v = 0;     // lines, less 10
    std::uint8_t fpga = 0;  // 2: the configuration that can capture
    bool signal = false;
};
// The wait for the reply can be shortened for a unit that has just missed one.
picture_info read_picture_info(int timeout_ms = devicelink::read_timeout_ms);
// The check a capture starts with: whether the unit is set up for capture.
bool capture_ready();

// Sends a freeze state without changing freeze_state.
void send_freeze(std::int16_t state);
// Sets freeze_state and sends it.
void set_freeze(std::int16_t state);
// The freeze switch: the other state, sent.
void switch_freeze();

// How a read-out ended.
enum class capture_end {
    complete,   // every line is in the store
    stopped,    // stop_request or the line hook ended it after a whole line
    lost_unit,  // the unit went away; the lines before are kept, and what came
                // of the line in hand (the rest of it black)
    no_answer,  // two reports in a row did not come (the replies to the freeze and
                // the picture info count too); kept as after a lost unit
    rejected,   // no input signal, or sizes that cannot be a picture; the store is untouched
};

struct capture_hooks {
    // The sizes are known and plausible; called before the first line.
    std::function<void()> accepted;
    // Line y is in the store. Returning false ends the read-out after it.
    std::function<bool(std::int32_t y)> line_done;
};

// The read-out: freezes the picture, takes its sizes, reads every line into
// a fresh store and gives the unit back the freeze state it had. After a lost
// unit nothing more is sent: the unit that comes back starts afresh.
// freeze_state ends as it began.
capture_end read_out(const capture_hooks& hooks);

}  // namespace capture
