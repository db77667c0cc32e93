/*
 * Logs every HID exchange to a FILE by standing in as the devicelink platform: the constructor
 * installs it, and the destructor flushes and puts the inner platform back. write keeps each
 * command report in pending_ until read gets its reply, then prints the two decoded on one line; a
 * report with no read after it is printed alone by flush at the next write. After a report that
 * announces flash data frames, that many following writes are only counted, and the reply to the
 * last one closes a single summary line.
 */
#include "cli/exchange_log.h"

#include <algorithm>

#include "devicelink/commands.h"
#include "devicelink/link.h"

namespace cli {

exchange_log::exchange_log(devicelink::hid_platform& inner, std::FILE* to) : forwarding_platform(inner), to_(to)
{
    devicelink::set_platform(this);
}

exchange_log::~exchange_log()
{
    flush();
    devicelink::set_platform(&inner());
}

namespace {

// At most bytes 1 to 8 are printed; for example, a 3-byte reply prints bytes 1 and 2.
void print_hex(std::FILE* to, std::span<const std::uint8_t> reply)
{
    // The bytes after the report ID, as the decoder shows a reply it does not examine.
    for (std::size_t i = 1; i < std::min<std::size_t>(reply.size(), 9); ++i) {
        std::fprintf(to, " %02X", reply[i]);
    }
}

}  // namespace

void exchange_log::flush()
{
    // The unanswered stream summary goes out before the unanswered report, matching the order they
    // were sent.
    if (stream_end_) {
        std::fprintf(to_, "zova3: sent %u flash data frames\n", data_sent_);
        std::fflush(to_);
        stream_end_ = false;
    }
    if (!pending_.empty()) {
        std::fprintf(to_, "zova3: sent %s\n", devicelink::decode_report(pending_).c_str());
        std::fflush(to_);
        pending_.clear();
    }
}

bool exchange_log::write(int handle, std::span<const std::uint8_t> report)
{
    // Flushing first prints an earlier report that got no reply before the new one replaces it.
    flush();
    if (data_left_ > 0) {
        --data_left_;
        ++data_sent_;
        // Example: with 3 frames announced, the three writes leave data_left_ at 2, 1 and 0 and
        // data_sent_ at 1, 2 and 3, and the third write sets stream_end_.
        stream_end_ = data_left_ == 0;
    } else {
        pending_.assign(report.begin(), report.end());
        // The frames announced by write_start carry data, whatever their first byte.
        if (const std::uint32_t announced = devicelink::data_frames_announced(report); announced > 0) {
            data_left_ = announced;
            data_sent_ = 0;
        }
    }
    return inner().write(handle, report);
}

int exchange_log::read(int handle, std::span<std::uint8_t> buffer, int timeout_ms)
{
    // A zero return logs nothing and leaves pending_ as it is, so the report can still pair with a
    // later reply.
    const int got = inner().read(handle, buffer, timeout_ms);
    if (got > 0) {
        const std::span<const std::uint8_t> reply = buffer.first(static_cast<std::size_t>(got));
        if (!pending_.empty()) {
            std::fprintf(to_, "zova3: sent %s\n", devicelink::decode_report(pending_, reply).c_str());
            pending_.clear();
        } else if (stream_end_) {
            std::fprintf(to_, "zova3: sent %u flash data frames =>", data_sent_);
            print_hex(to_, reply);
            std::fputc('\n', to_);
            stream_end_ = false;
        } else {
            std::fprintf(to_, "zova3: received");
            print_hex(to_, reply);
            std::fputc('\n', to_);
        }
        std::fflush(to_);
    } else if (got < 0) {
        // Whatever was still unanswered is printed before the loss line, so the log shows the last
        // thing sent.
        flush();
        std::fprintf(to_, "zova3: the unit went away\n");
        std::fflush(to_);
    }
    return got;
}

}  // namespace cli
