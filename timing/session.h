// A timing session with the unit, as the timing window, zova3 and the page
// run it: the opening, one change at a time, data loads, and the close. Each
// step says how it went in the same words for every front end, and a session
// whose unit went away sends nothing more: the unit that comes back is not in
// timing access and its base is not known.
#pragma once

#include <cstddef>
#include <functional>

#include "timing/timing.h"

namespace timing {

enum class session_result {
    done,       // the step went out whole
    unchanged,  // the table held the value already: nothing was sent
    refused,    // the file was refused: nothing changed, nothing was sent
    stopped,    // the caller's hook asked to stop; nothing more was sent
    no_answer,  // a read got no reply: what it left is not the unit's
    lost_unit,  // the unit went away; nothing more is sent in this session
};

// How the opening treats a read that got no reply.
enum class answer_check {
    // The zeros it leaves would look like the unit's values (or its base, for
    // the enter frame's reply): the opening stops with no_answer.
    stop,
    // The opening reads on, as the window always has.
    none,
};

// Enters timing access and reads the area into the table. After no_answer the
// unit is still in timing access: close the session.
session_result open_timing_session(answer_check check, const timing_step_hook& keep_going = {});

// One parameter's new value. When it differs from the table, its block goes
// to the unit and is applied (done); else nothing is sent (unchanged). When the
// unit went away with it, the table keeps what the unit last received.
session_result change_timing_value(std::size_t parameter, int value);

// A data load in two steps, for a front end that redraws its controls from the
// table in between: the file into the table and its blocks to the unit, then
// the frame that lets the unit apply them. Without a file (a dialog that was
// cancelled) the table goes out as it stands.
session_result send_timing_data(const timing_file* file, const timing_step_hook& keep_going = {});
session_result apply_timing_data();
// Both steps; before_apply runs once the blocks are out.
session_result load_timing_data(const timing_file* file, const timing_step_hook& keep_going = {},
                                const std::function<void()>& before_apply = {});

// Leaves timing access, unless the unit went away during the session.
session_result close_timing_session();

// True once the unit went away during the open session.
bool timing_session_lost();

}  // namespace timing
