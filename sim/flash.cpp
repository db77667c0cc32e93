/*
 * Simulates the unit's flash. The memory is made on first use, filled with 0xFF; erases reset
 * whole aligned sectors or blocks, and data frames program bytes at a running write address set by
 * the write start. flash_command picks a frame by its first byte and returns false for any code it
 * leaves to others. A checksum request stores the sum, and later status polls answer with it only
 * once its ready conditions are met. Every address is masked into the memory.
 */
#include "sim/flash.h"

#include <algorithm>

#include "devicelink/commands.h"
#include "sim/unit.h"

namespace sim {

namespace {

using devicelink::code_checksum_request;
using devicelink::code_erase_block;
using devicelink::code_erase_sector;
using devicelink::code_mcu_write;
using devicelink::code_status_poll;
constexpr std::uint32_t address_mask = flash_size - 1;

// Little-endian 24 bits from three frame bytes: bytes 0x00, 0x10, 0x02 at first give 0x021000.
std::uint32_t get24(std::span<const std::uint8_t, 8> f, std::size_t first)
{
    return static_cast<std::uint32_t>(f[first] | (f[first + 1] << 8) | (f[first + 2] << 16));
}

// A unit never written reads as 0xFF through flash_byte without this memory existing.
std::vector<std::uint8_t>& memory(unit& u)
{
    if (u.flash.memory.empty()) {
        u.flash.memory.assign(flash_size, 0xFF);
    }
    return u.flash.memory;
}

void erase(unit& u, std::uint32_t address, std::uint32_t size)
{
    // Aligns down to the erase size, so size must be a power of two: address 0x012345 with a
    // 0x1000 sector erases 0x012000 to 0x012FFF.
    const std::uint32_t start = address & address_mask & ~(size - 1);
    auto& m = memory(u);
    std::fill_n(m.begin() + start, size, 0xFF);
}

// The answer to an erase and to the end of the data: the program reads it and
// never looks at it, but a real unit sends one.
void acknowledge(unit& u, std::uint8_t code)
{
    const std::array<std::uint8_t, 2> answer{code, 0x01};
    reply(u, answer);
}

void answer_poll(unit& u)
{
    flash_state& s = u.flash;
    // A sum still being read answers "not ready", however many polls came.
    const bool summing = std::chrono::steady_clock::now() < s.checksum_ready_at;
    // A pending sum that may become ready and whose reading time has passed still answers "not
    // ready" to polls_before_ready polls: with 2, two polls get 0x00 and the third gets the sum,
    // low byte first.
    if (s.checksum_pending && !s.never_ready && !summing) {
        if (s.polls_left == 0) {
            const std::array<std::uint8_t, 3> ready{0x01, static_cast<std::uint8_t>(s.checksum & 0xFF),
                                                    static_cast<std::uint8_t>(s.checksum >> 8)};
            reply(u, ready);
            return;
        }
        --s.polls_left;
    }
    const std::array<std::uint8_t, 1> not_ready{0x00};
    reply(u, not_ready);
}

}  // namespace

// The mask wraps any address into the memory.
std::uint8_t flash_byte(const unit& u, std::uint32_t address)
{
    return u.flash.memory.empty() ? 0xFF : u.flash.memory[address & address_mask];
}

std::vector<std::uint8_t> flash_bytes(const unit& u, std::uint32_t address, std::uint32_t count)
{
    std::vector<std::uint8_t> out(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = flash_byte(u, address + i);
    }
    return out;
}

// Kept to its low 16 bits: 300 bytes of 0xFF sum to 76500, reported as 0x2AD4.
std::uint16_t flash_sum(const unit& u, std::uint32_t address, std::uint32_t count)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        sum += flash_byte(u, address + i);
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

void flash_write_start(unit& u, std::span<const std::uint8_t, 8> f)
{
    u.flash.write_address = get24(f, 2);
    // A sum from before this write must not answer the polls that follow it.
    u.flash.checksum_pending = false;
}

void flash_data(unit& u, std::span<const std::uint8_t, 8> f)
{
    flash_state& s = u.flash;
    auto& m = memory(u);
    for (std::uint8_t value : f) {
        const std::uint32_t a = s.write_address & address_mask;
        // NOR programming can only clear bits: writing over data that was not
        // erased leaves a mix of both.
        m[a] &= value;
        // Flips the low bit of the byte written there, so that a verification mismatch can be
        // provoked.
        if (s.corrupt_address && *s.corrupt_address == a) {
            m[a] ^= 0x01;
        }
        s.write_address = (s.write_address + 1) & address_mask;
    }
    // The end of the data is acknowledged once, after the frame that brings data_frames_left to
    // zero.
    if (u.data_frames_left == 0) {
        acknowledge(u, 0x01);
    }
}

bool flash_command(unit& u, std::span<const std::uint8_t, 8> f)
{
    flash_state& s = u.flash;
    switch (f[0]) {
    case code_status_poll:
        answer_poll(u);
        return true;
    case code_erase_sector:
    case code_erase_block:
        // The memory changes, so a stored sum no longer holds.
        s.checksum_pending = false;
        erase(u, get24(f, 2), f[0] == code_erase_block ? flash_block_size : flash_sector_size);
        u.busy = f[0] == code_erase_block ? s.block_erase_time : s.sector_erase_time;
        acknowledge(u, f[0]);
        return true;
    case code_checksum_request:
        // Bytes 2 to 4 give the start and 5 to 7 the count; 2048 bytes wait twice
        // sum_time_per_kib.
        s.checksum = flash_sum(u, get24(f, 2), get24(f, 5));
        s.checksum_pending = true;
        s.polls_left = s.polls_before_ready;
        s.checksum_ready_at = std::chrono::steady_clock::now() + s.sum_time_per_kib * get24(f, 5) / 1024;
        return true;
    case code_mcu_write: {
        std::array<std::uint8_t, 8> copy{};
        std::copy(f.begin(), f.end(), copy.begin());
        // Each frame is kept whole, in order, and gets no answer.
        s.mcu_writes.push_back(copy);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace sim
