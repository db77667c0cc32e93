/*
 * Serves the picture commands of the simulated unit. picture_command dispatches on frame byte 0 to
 * the info, line-read and freeze answers. A picture_info report gives the counts h and v, the fpga
 * value and the signal flag, and resets next_line to 0. Each line_read that follows streams row
 * next_line and then advances it. Every pixel comes from picture_pixel, which uses the loaded file
 * when its byte count matches (h + 7) × (v + 10) × 3, and the test pattern otherwise.
 */
#include "sim/picture.h"

#include <algorithm>
#include <cstdio>

#include "devicelink/commands.h"
#include "sim/unit.h"

namespace sim {

namespace {

using devicelink::code_line_read;
using devicelink::code_picture_info;
using devicelink::code_set_freeze;
// line_read answers in reports of this many bytes, and the count of reports comes from the request
// frame.
constexpr std::size_t report_bytes = 64;

constexpr std::array<rgb, 8> bars{{
    {0xC0, 0xC0, 0xC0},
    {0xFF, 0xFF, 0x00},
    {0x00, 0xFF, 0xFF},
    {0x00, 0xFF, 0x00},
    {0xFF, 0x00, 0xFF},
    {0xFF, 0x00, 0x00},
    {0x00, 0x00, 0xFF},
    {0x00, 0x00, 0x00},
}};

void answer_picture_info(unit& u)
{
    picture_state& p = u.picture;
    p.next_line = 0;
    // Layout: h low byte, h high byte, v low byte, v high byte, fpga, signal as 0 or 1, then two
    // zero bytes. With the defaults, h = 633 gives 0x79, 0x02.
    const std::array<std::uint8_t, 8> answer{static_cast<std::uint8_t>(p.h & 0xFF),
                                             static_cast<std::uint8_t>(p.h >> 8),
                                             static_cast<std::uint8_t>(p.v & 0xFF),
                                             static_cast<std::uint8_t>(p.v >> 8),
                                             p.fpga,
                                             static_cast<std::uint8_t>(p.signal ? 1 : 0),
                                             0,
                                             0};
    reply(u, answer);
}

// One line as a stream of reports × 64 bytes, red, green, blue per pixel.
void answer_line_read(unit& u, std::uint8_t reports)
{
    picture_state& p = u.picture;
    // The line is reports × 64 bytes: for example, 30 reports give 1920 bytes, which is 640
    // pixels. With no signal the line stays all zero. With 0 reports nothing is sent, but the line
    // counter still advances.
    std::vector<std::uint8_t> line(reports * report_bytes, 0);
    if (p.signal) {
        for (std::size_t s = 0; s < line.size(); s += 3) {
            const rgb c = picture_pixel(p, static_cast<std::uint32_t>(s / 3), p.next_line);
            // The bound on k handles lengths that are not a multiple of 3. One report of 64 bytes
            // holds 21 whole pixels plus only the red byte of pixel 21.
            for (std::size_t k = 0; k < 3 && s + k < line.size(); ++k) {
                line[s + k] = c[k];
            }
        }
    }
    // The line counter advances whether or not there is a signal, so the next read answers the
    // following row.
    ++p.next_line;
    for (std::size_t r = 0; r < reports; ++r) {
        reply(u, std::span<const std::uint8_t>(line).subspan(r * report_bytes, report_bytes));
    }
}

void answer_set_freeze(unit& u, std::uint8_t state)
{
    picture_state& p = u.picture;
    p.frozen = state != 0;
    p.freeze_log.push_back(state);
    if (u.trace) {
        u.trace(p.frozen ? "picture frozen" : "picture live");
    }
    const std::array<std::uint8_t, 8> answer{state, 0, 0, 0, 0, 0, 0, 0};
    reply(u, answer);
}

}  // namespace

rgb pattern_pixel(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y)
{
    // The outermost rows and columns form the one-pixel white border.
    if (x == 0 || y == 0 || x + 1 == width || y + 1 == height) {
        return {0xFF, 0xFF, 0xFF};
    }
    if (y < height / 2) {
        // The bar index is x × 8 / width. For a width of 640, x = 80 falls in bar 1 and x = 639
        // falls in bar 7.
        return bars[x * bars.size() / width];
    }
    // The width is at least 7 and the height at least 10 (h + 7 and v + 10), so width - 1 and
    // height - 1 are never zero.
    const auto red = static_cast<std::uint8_t>(x * 255 / (width - 1));
    const auto green = static_cast<std::uint8_t>(y * 255 / (height - 1));
    return {red, green, static_cast<std::uint8_t>(255 - red)};
}

std::uint32_t picture_width(const picture_state& p)
{
    return p.h + 7u;
}

std::uint32_t picture_height(const picture_state& p)
{
    return p.v + 10u;
}

rgb picture_pixel(const picture_state& p, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t width = picture_width(p);
    const std::uint32_t height = picture_height(p);
    if (y >= height) {
        return {0, 0, 0};
    }
    if (x >= width) {
        return beyond_line;
    }
    // A file that no longer fits the counts (changed after loading) gives way to the pattern.
    if (p.file_pixels.size() != static_cast<std::size_t>(width) * height * 3) {
        return pattern_pixel(width, height, x, y);
    }
    // The index is row-major, three bytes per pixel: with width 640, pixel (2, 1) starts at (640 +
    // 2) × 3 = 1926.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {p.file_pixels[at], p.file_pixels[at + 1], p.file_pixels[at + 2]};
}

bool picture_command(unit& u, std::span<const std::uint8_t, 8> f)
{
    // An unknown code returns false without touching the unit, so the caller can try other command
    // sets.
    switch (f[0]) {
    case code_picture_info:
        answer_picture_info(u);
        return true;
    case code_line_read:
        answer_line_read(u, f[1]);
        return true;
    case code_set_freeze:
        answer_set_freeze(u, f[1]);
        return true;
    default:
        return false;
    }
}

}  // namespace sim
