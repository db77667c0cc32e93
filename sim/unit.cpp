/*
 * Turns the program's output reports into 8-byte frames and plays the unit's side of each one.
 * receive_output_report drops the report ID and passes the next eight bytes to receive_frame.
 * receive_frame counts, logs and traces every frame, then sends it to flash_data while a
 * write_start region is still open, or else to the unit's handlers by code. Every answer goes
 * through reply, which applies the fault switches in options and queues a zero-filled input report
 * on u.replies.
 */
#include "sim/unit.h"

#include <algorithm>

#include "devicelink/commands.h"

namespace sim {

namespace {

using devicelink::code_presence_query;
using devicelink::code_write_start;

// The unit's answer to the presence query: its model and firmware version.
void answer_presence(unit& u)
{
    // Model bytes, then the version low byte first: version 0x0111 gives 0x11, 0x01.
    const std::array<std::uint8_t, 8> answer{'Z',
                                             '3',
                                             static_cast<std::uint8_t>(u.opt.version & 0xFF),
                                             static_cast<std::uint8_t>(u.opt.version >> 8),
                                             0x01,
                                             0,
                                             0,
                                             0};
    reply(u, answer);
}

bool answering(const unit& u)
{
    // frames_received already counts the current frame, hence <=: with stop_after_frames 3 the
    // third frame is answered and the fourth is not. replies_made has not yet counted this reply,
    // hence <: a limit of 2 lets two replies through.
    return !u.opt.silent && (u.opt.stop_after_frames == 0 || u.frames_received <= u.opt.stop_after_frames) &&
           (u.opt.stop_after_replies == 0 || u.replies_made < u.opt.stop_after_replies);
}

}  // namespace

void reply(unit& u, std::span<const std::uint8_t> bytes)
{
    if (!answering(u)) {
        return;
    }
    // Dropped replies are counted too, so both drop_every_nth_reply and stop_after_replies see
    // them.
    ++u.replies_made;
    // With drop_every_nth_reply 3, replies 3, 6, 9 and so on are counted but never queued.
    if (u.opt.drop_every_nth_reply != 0 && u.replies_made % u.opt.drop_every_nth_reply == 0) {
        return;
    }
    // At least one byte, so the report ID 0 always fits. With input_length 65 a reply can carry 64
    // bytes, and longer replies are cut to that.
    report r(std::max<std::size_t>(u.opt.input_length, 1), 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), r.size() - 1), r.begin() + 1);
    u.replies.push_back(std::move(r));
}

void receive_output_report(unit& u, std::span<const std::uint8_t> output_report)
{
    frame f{};
    // An empty report or one holding only the ID gives an all-zero frame. A short report leaves
    // the rest of the frame zero.
    if (output_report.size() > 1) {
        std::copy_n(output_report.begin() + 1, std::min<std::size_t>(8, output_report.size() - 1), f.begin());
    }
    receive_frame(u, f);
}

void receive_frame(unit& u, const frame& f)
{
    ++u.frames_received;
    // Whether a frame is data is settled before its code is looked at. A data frame whose first
    // byte equals code_write_start is still taken as data.
    const bool data = u.data_frames_left > 0;
    u.log.push_back({f, data});
    if (u.trace) {
        u.trace(devicelink::frame_line(f, data));
    }
    if (data) {
        --u.data_frames_left;
        flash_data(u, f);
        return;
    }
    if (f[0] == code_write_start) {
        // Region length from bytes 5 to 7, low byte first, in 8-byte frames rounded down: 4096
        // bytes gives 512 data frames. The count is set before flash_write_start runs.
        u.data_frames_left = (f[5] | (f[6] << 8) | (f[7] << 16)) / 8;
        flash_write_start(u, f);
        return;
    }
    if (f[0] == code_presence_query) {
        answer_presence(u);
        return;
    }
    // The handlers are tried in this order, and the first that takes the frame ends the search.
    if (flash_command(u, f) || timing_command(u, f) || picture_command(u, f)) {
        return;
    }
    // Codes the unit does not know are logged and left unanswered.
}

std::vector<frame> command_frames(const unit& u)
{
    std::vector<frame> out;
    for (const logged_frame& f : u.log) {
        if (!f.data) {
            out.push_back(f.bytes);
        }
    }
    return out;
}

}  // namespace sim
