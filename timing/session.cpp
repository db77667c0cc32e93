/*
 * Runs each session step over the timing table routines and records in one file-wide flag whether
 * the unit went away. Each step watches the link while it sends, and a loss sets the flag. After
 * that, every later step except the opening returns lost_unit without sending anything. Opening
 * clears the flag, so each session starts afresh.
 */
#include "timing/session.h"

#include "devicelink/link.h"

namespace timing {

namespace {

bool lost = false;

session_result lose()
{
    lost = true;
    return session_result::lost_unit;
}

// A step of one frame, unless the unit went away earlier in the session.
session_result one_frame(void (*send)())
{
    if (lost) {
        return session_result::lost_unit;
    }
    // The watch starts just before the frame, so only a loss during this send counts.
    const devicelink::loss_watch watch;
    send();
    return watch.lost() ? lose() : session_result::done;
}

}  // namespace

session_result open_timing_session(answer_check check, const timing_step_hook& keep_going)
{
    lost = false;
    bool silent = false;
    // The hook runs between reads. A timed-out read sets silent and stops the loop, which
    // read_timing_area reports as stopped, so silent is tested before the stopped result.
    const timing_end end = read_timing_area([&] {
        silent = check == answer_check::stop && devicelink::last_read_timed_out();
        return !silent && (!keep_going || keep_going());
    });
    if (end == timing_end::lost_unit) {
        return lose();
    }
    if (silent) {
        return session_result::no_answer;
    }
    return end == timing_end::stopped ? session_result::stopped : session_result::done;
}

session_result change_timing_value(std::size_t parameter, int value)
{
    if (lost) {
        return session_result::lost_unit;
    }
    // Kept so a lost write can be undone in the table, because set_timing_value stores the new
    // value before sending it.
    const int before = timing_value(timing_parameters[parameter]);
    const devicelink::loss_watch watch;
    const bool sent = set_timing_value(parameter, value);
    if (watch.lost()) {
        store_timing_value(parameter, before);
        return lose();
    }
    return sent ? session_result::done : session_result::unchanged;
}

session_result send_timing_data(const timing_file* file, const timing_step_hook& keep_going)
{
    // A bad file is refused before the lost flag is checked, so it gives refused even in a lost
    // session.
    if (file != nullptr && file->problem != timing_file_problem::none) {
        return session_result::refused;
    }
    if (lost) {
        return session_result::lost_unit;
    }
    if (file != nullptr) {
        take_timing_file(*file);
    }
    switch (send_timing_blocks(keep_going)) {
    case timing_end::lost_unit:
        return lose();
    case timing_end::stopped:
        return session_result::stopped;
    case timing_end::done:
        break;
    }
    return session_result::done;
}

session_result apply_timing_data()
{
    return one_frame(apply_timing_block);
}

session_result load_timing_data(const timing_file* file, const timing_step_hook& keep_going,
                                const std::function<void()>& before_apply)
{
    const session_result sent = send_timing_data(file, keep_going);
    if (sent != session_result::done) {
        return sent;
    }
    // Runs only when every block went out, just before the apply frame.
    if (before_apply) {
        before_apply();
    }
    return apply_timing_data();
}

session_result close_timing_session()
{
    return one_frame(leave_timing_access);
}

bool timing_session_lost()
{
    return lost;
}

}  // namespace timing
