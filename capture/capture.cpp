#include "capture/capture.h"

#include <algorithm>
#include <array>
#include <optional>

#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace capture {

std::int16_t freeze_state = 0;
std::int16_t stop_request = 0;
std::int32_t transfer_width = 0;
std::int32_t picture_width = 0;
std::int32_t picture_height = 0;
std::vector<std::uint8_t> pixel_store;
std::int32_t store_width = 0;
std::int32_t store_height = 0;

namespace {

constexpr std::size_t report_bytes = 64;
constexpr int max_reports_per_line = 2047 / 64 * 3;
// One report that does not come is a late one and counts as black pixels;
// two in a row mean the unit has stopped answering.
constexpr int missing_reports_for_no_answer = 2;
// The report after a missing one is given a shorter wait, so that a unit that
// has gone quiet is reported well within two seconds; a working unit answers
// in a few milliseconds.
constexpr int wait_after_missing_report_ms = 400;

using devicelink::reply_byte;

capture_end read_lines(std::int32_t active_width, const capture_hooks& hooks)
{
    const int reports = transfer_width / 64 * 3;
    std::array<std::uint8_t, max_reports_per_line * report_bytes> line{};
    const auto row_bytes = static_cast<std::size_t>(picture_width) * 3;
    const devicelink::loss_watch watch;
    int missing_in_a_row = 0;

    for (std::int32_t y = 0; y < picture_height; ++y) {
        devicelink::build::line_read(static_cast<std::uint8_t>(reports));
        devicelink::write_report(devicelink::command_frame);
        // Set when the unit went away or stopped answering inside this line:
        // what came of the line is kept (the rest stays black) and it is the last.
        std::optional<capture_end> broken;
        int r = 0;
        for (; r < reports && !broken; ++r) {
            devicelink::read_report_within(missing_in_a_row > 0 ? wait_after_missing_report_ms
                                                                : devicelink::read_timeout_ms);
            if (watch.lost()) {
                broken = capture_end::lost_unit;
            } else if (devicelink::last_read_timed_out()) {
                if (++missing_in_a_row == missing_reports_for_no_answer) {
                    broken = capture_end::no_answer;
                }
            } else {
                missing_in_a_row = 0;
            }
            const auto at = line.begin() + static_cast<std::ptrdiff_t>(r * report_bytes);
            if (devicelink::input_report.size() > report_bytes) {
                std::copy_n(devicelink::input_report.begin() + 1, report_bytes, at);
            } else {
                std::fill_n(at, report_bytes, 0);
            }
        }
        // What a broken line did not get stays black.
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(r * report_bytes),
                  line.begin() + static_cast<std::ptrdiff_t>(reports * report_bytes), 0);

        // Red, green, blue on the wire; blue, green, red in the store. Pixels
        // past the kept width are dropped.
        std::uint8_t* row = pixel_store.data() + row_bytes * y;
        for (std::int32_t x = 0; x < picture_width; ++x) {
            row[x * 3] = line[x * 3 + 2];
            row[x * 3 + 1] = line[x * 3 + 1];
            row[x * 3 + 2] = line[x * 3];
        }
        // The rounding to whole pixel groups adds up to three pixels that the
        // unit never filled.
        for (std::int32_t x = active_width; x < picture_width; ++x) {
            std::fill_n(row + x * 3, 3, 0);
        }

        const bool go_on = !hooks.line_done || hooks.line_done(y);
        if (broken) {
            return *broken;
        }
        if (!go_on || stop_request == 1) {
            return y + 1 == picture_height ? capture_end::complete : capture_end::stopped;
        }
    }
    return capture_end::complete;
}

}  // namespace

picture_info read_picture_info(int timeout_ms)
{
    devicelink::build::picture_info();
    devicelink::write_report(devicelink::command_frame);
    devicelink::read_report_within(timeout_ms);
    picture_info info;
    info.h = reply_byte(1) + 256 * reply_byte(2);
    info.v = reply_byte(3) + 256 * reply_byte(4);
    info.fpga = reply_byte(5);
    info.signal = reply_byte(6) != 0;
    return info;
}

bool capture_ready()
{
    return read_picture_info().fpga == 2;
}

void send_freeze(std::int16_t state)
{
    devicelink::build::set_freeze(state == 1);
    devicelink::exchange();
}

void set_freeze(std::int16_t state)
{
    freeze_state = state;
    send_freeze(state);
}

void switch_freeze()
{
    set_freeze(freeze_state == 1 ? 0 : 1);
}

capture_end read_out(const capture_hooks& hooks)
{
    const devicelink::loss_watch watch;
    const std::int16_t remembered = freeze_state;
    stop_request = 0;
    set_freeze(1);
    const bool freeze_answered = !devicelink::last_read_timed_out();

    capture_end end = capture_end::lost_unit;
    if (!watch.lost()) {
        const picture_info info =
            read_picture_info(freeze_answered ? devicelink::read_timeout_ms : wait_after_missing_report_ms);
        const std::int32_t active_width = info.h + 7;
        // Zeros from a unit that did not answer twice in a row are no sizes.
        const bool answered = freeze_answered || !devicelink::last_read_timed_out();
        if (!watch.lost() && answered) {
            transfer_width = (info.h + 70) / 64 * 64;
            picture_width = (info.h + 10) / 4 * 4;
            picture_height = info.v + 10;
        }
        // Sizes outside the bounds below come from no real input; 2047 also caps a line at max_reports_per_line.
        if (watch.lost()) {
            end = capture_end::lost_unit;
        } else if (!answered) {
            end = capture_end::no_answer;
        } else if (info.signal && transfer_width >= 101 && transfer_width <= 2047 && picture_height >= 101 &&
                   picture_height <= 1299) {
            if (hooks.accepted) {
                hooks.accepted();
            }
            pixel_store.assign(static_cast<std::size_t>(picture_width) * picture_height * 3, 0);
            store_width = picture_width;
            store_height = picture_height;
            end = read_lines(active_width, hooks);
        } else {
            end = capture_end::rejected;
        }
    }

    // The ending, after the last line and after a rejection alike.
    freeze_state = remembered;
    if (end != capture_end::lost_unit) {
        devicelink::build::set_freeze(remembered == 1);
        devicelink::write_report(devicelink::command_frame);
        // A unit that has stopped answering gets the frame but is not waited for.
        if (end != capture_end::no_answer) {
            devicelink::read_report();
        }
    }
    return end;
}

}  // namespace capture
