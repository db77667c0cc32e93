// Flash programming, shared by vsadjust, vsupdate and zova3: the unit's erase,
// write and checksum protocol, the download-and-verify procedures for files and
// for the HEX memory image, and the Intel HEX loaders. No widgets here: the
// procedures tell a reporter what they reach and return an outcome; each
// program turns those into its own texts.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "files/input_file.h"

namespace flash {

inline constexpr std::size_t image_buffer_size = 32768;
inline constexpr std::uint32_t image_length = 32760;       // what bindownload sends
inline constexpr std::uint32_t short_image_length = 4088;  // what bindownload_short sends
inline constexpr std::uint32_t file_length_limit = 0x100000;
inline constexpr std::int32_t image_address = 0xF8000;
inline constexpr std::int32_t short_image_address = 0x1F1000;
inline constexpr std::uint32_t block_size = 0x8000;
inline constexpr std::uint32_t sector_size = 0x1000;
// Where vsadjust's command-file load writes, and zova3 load by default.
inline constexpr std::int32_t command_file_address = 0xE8000;
// A 32 KiB image in Intel HEX is under 100 KB; anything this large is not one.
inline constexpr std::int64_t hex_file_limit = 4 * 1024 * 1024;

// Where the next download starts; set by its caller.
extern std::int32_t flash_address;
// The memory image that the HEX loaders build for the image downloads.
extern std::array<std::uint8_t, image_buffer_size> image_buffer;

// How a write of some bytes lies on the flash: the bytes sent (whole data
// frames of eight), and the 32 KiB blocks and then 4 KiB sectors erased
// before it; the last piece of up to 32 KiB is always erased in sectors.
struct region_plan {
    std::uint32_t address = 0;
    std::uint32_t length = 0;  // bytes written, a multiple of 8
    std::uint32_t blocks = 0;
    std::uint32_t sectors = 0;
    std::uint32_t data_frames() const { return length / 8; }
    std::uint32_t erases() const { return blocks + sectors; }
    // One past the last byte erased.
    std::uint32_t erased_end() const { return address + blocks * block_size + sectors * sector_size; }
};
region_plan plan_region(std::uint32_t address, std::uint32_t bytes);

// ---- The unit's flash protocol ----
// Each of these stops sending at once when the link loses its unit
// (devicelink::loss_watch tells the caller).

// Erases the blocks and sectors that cover length bytes from address; the last
// piece of up to 32 KiB is always erased in sectors. after_block runs after
// every block erase. False when the unit was lost.
bool erase_region(std::uint32_t address, std::uint32_t length, const std::function<void()>& after_block = {});

// Supplies the eight bytes at offset n of the region just before they are
// sent; may do work of its own (events, progress). False gives up the write.
using byte_source = std::function<bool(std::uint32_t n, std::span<std::uint8_t, 8> bytes)>;

// write_start, then length / 8 data frames from source, then the closing
// wait and read. When the source gives up, the rest of the announced region
// is sent as erased bytes so that the unit leaves its data mode, and the
// result is false. A lost unit ends the write at once, also false.
bool write_region(std::uint32_t address, std::uint32_t length, const byte_source& source);

// The unit's 16-bit sum of count bytes from address; nothing when the unit
// has not reported it ready within the poll limit, or was lost.
std::optional<std::uint16_t> read_checksum(std::uint32_t address, std::uint32_t count);

// Starts the rewrite of the unit's microcontroller from the image written
// before: one frame, no reply read and no wait. Bytes 2 to 7 go out as the
// previous command left them.
void start_mcu_write();

inline constexpr std::chrono::milliseconds status_poll_limit{10000};
// Test-only: a shorter bound for the status poll; zero restores the normal one.
void set_status_poll_limit_for_tests(std::chrono::milliseconds limit);

// ---- Download and verify ----

// Points a download reaches, in this order.
enum class stage {
    erased_block,    // after each 32 KiB block erase
    downloading,     // the write is about to start
    download_end,    // after the closing read of the write
    checksum_start,  // before the second pass over a file (file downloads only)
};

enum class failure {
    none,
    file,       // the file could not be used; nothing was sent, or the write was cut short
    lost_unit,  // the unit went away; sending stopped at once
    not_ready,  // the unit never reported its checksum ready
    mismatch,   // the unit's sum differs from the file's
};

// Why a file could not be used: the programs' one list (files/input_file.h).
using files::file_fault;

struct outcome {
    bool ok = false;
    std::uint16_t unit_sum = 0;  // 0 when the unit never gave one
    std::uint16_t file_sum = 0;
    failure kind = failure::none;
    file_fault cause = file_fault::none;  // for failure::file
};

// What a download tells the program that runs it. Every call happens on the
// user-interface thread at a fixed point of the download.
class reporter {
public:
    virtual ~reporter() = default;
    // path is the one the procedure was given (a file name in the system's
    // encoding) (the HEX loaders pass theirs on).
    virtual void stage(flash::stage reached, const std::string& path);
    // Before every data frame of a file download; n is the offset of its first byte.
    virtual void frame(std::uint32_t n);
    // Every 16th data frame: n of length bytes are on their way.
    virtual void progress(std::uint32_t n, std::uint32_t length);
    // Where the download lets other handlers run: after every data frame of a
    // file download, every 16 frames of an image download, after a result.
    virtual void pump();
    // The end of a download that got as far as its file or its checksum.
    // Not called for an empty path, which is neither shown nor sent.
    virtual void finished(const outcome& result);
};

// A binary file, at most 1 MiB of it, at flash_address.
outcome download_f(reporter& r, const std::string& path);
// image_buffer[0..32759] or [0..4087] at flash_address; path only names it.
outcome bindownload(reporter& r, const std::string& path);
outcome bindownload_short(reporter& r, const std::string& path);

// Intel HEX images into image_buffer, then the image download at 0xF8000
// (":10" records) or 0x1F1000 (":10" and ":0E" records). A file over
// hex_file_limit is refused before it is read; it is read line by line.
outcome hex_f(reporter& r, const std::string& path);
outcome hex_f_short(reporter& r, const std::string& path);

// The HEX loader of hex_f (short_image false) and hex_f_short (true), without
// a download: reads path into image, which is left alone on failure.
file_fault load_hex(const std::string& path, bool short_image, std::array<std::uint8_t, image_buffer_size>& image);

// Whether an opened file begins as Intel HEX does: a first line shaped as one
// whole record (a colon, then at least the count, address, type and check sum
// in hexadecimal digits), judged as the HEX loaders judge a record's form.
// Such a file written into flash as it is would put its text there; what the
// user meant is an update package entry. Reads from the file's current position.
bool looks_like_intel_hex(files::input_file& file);
// The same test on a file's first bytes.
bool looks_like_intel_hex(std::span<const std::uint8_t> first_bytes);

}  // namespace flash
