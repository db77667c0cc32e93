#include <algorithm>
#include <chrono>

#include "devicelink/commands.h"
#include "devicelink/link.h"
#include "devicelink/tick_clock.h"
#include "flash/flash.h"

namespace flash {

namespace {

std::chrono::milliseconds poll_limit = status_poll_limit;

// The unit is paced from this side: a pause before and after every read that
// follows an erase or the end of the data.
void paced_read()
{
    devicelink::wait_ticks(2);
    devicelink::read_report();
    devicelink::wait_ticks(2);
}

void send_data(std::span<const std::uint8_t, 8> bytes)
{
    devicelink::build::data(bytes);
    devicelink::write_stream_frame(devicelink::command_frame);
}

}  // namespace

void start_mcu_write()
{
    devicelink::build::mcu_write();
    devicelink::write_report(devicelink::command_frame);
}

region_plan plan_region(std::uint32_t address, std::uint32_t bytes)
{
    region_plan plan;
    plan.address = address;
    plan.length = (bytes + 7) & ~std::uint32_t{7};
    if (plan.length == 0) {
        return plan;
    }
    plan.blocks = (plan.length - 1) / block_size;
    const std::uint32_t rest = plan.length - plan.blocks * block_size;
    plan.sectors = (rest + sector_size - 1) / sector_size;
    return plan;
}

bool erase_region(std::uint32_t address, std::uint32_t length, const std::function<void()>& after_block)
{
    const devicelink::loss_watch watch;
    const region_plan plan = plan_region(address, length);
    for (std::uint32_t k = 0; k < plan.blocks; ++k) {
        devicelink::build::erase_block(address + k * block_size);
        devicelink::write_report(devicelink::command_frame);
        paced_read();
        if (watch.lost()) {
            return false;
        }
        if (after_block) {
            after_block();
        }
    }
    for (std::uint32_t j = 0; j < plan.sectors; ++j) {
        devicelink::build::erase_sector(address + plan.blocks * block_size + j * sector_size);
        devicelink::write_report(devicelink::command_frame);
        paced_read();
        if (watch.lost()) {
            return false;
        }
    }
    return true;
}

bool write_region(std::uint32_t address, std::uint32_t length, const byte_source& source)
{
    const devicelink::loss_watch watch;
    devicelink::build::write_start(address, length);
    devicelink::write_report(devicelink::command_frame);
    if (watch.lost()) {
        return false;
    }
    devicelink::begin_data_stream(length / 8);
    std::array<std::uint8_t, 8> bytes{};
    for (std::uint32_t n = 0; n < length; n += 8) {
        if (!source(n, bytes)) {
            // The unit counts the announced frames; erased bytes program nothing.
            bytes.fill(0xFF);
            for (; n < length && !watch.lost(); n += 8) {
                send_data(bytes);
            }
            return false;
        }
        // The source may have pumped events in which the unit went away; a
        // unit that is gone must not be looked for again in the middle of the
        // data, so nothing more goes out.
        if (watch.lost()) {
            return false;
        }
        send_data(bytes);
        if (watch.lost()) {
            return false;
        }
    }
    paced_read();
    return !watch.lost();
}

std::optional<std::uint16_t> read_checksum(std::uint32_t address, std::uint32_t count)
{
    const devicelink::loss_watch watch;
    devicelink::build::checksum_request(address, count);
    devicelink::write_report(devicelink::command_frame);
    if (watch.lost()) {
        return std::nullopt;
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        devicelink::wait_ticks(2);
        devicelink::write_report(devicelink::status_poll);
        devicelink::read_report();
        if (watch.lost()) {
            return std::nullopt;
        }
        if (devicelink::reply_byte(1) == 1) {
            break;
        }
        // An unplugged or stuck unit must not hold the program for ever.
        if (std::chrono::steady_clock::now() - start >= poll_limit) {
            return std::nullopt;
        }
    }
    devicelink::wait_ticks(2);
    return static_cast<std::uint16_t>(devicelink::reply_byte(2) | (devicelink::reply_byte(3) << 8));
}

void set_status_poll_limit_for_tests(std::chrono::milliseconds limit)
{
    poll_limit = limit > std::chrono::milliseconds::zero() ? limit : status_poll_limit;
}

}  // namespace flash
