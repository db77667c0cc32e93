// The command-file load: a file the owner picked, written as it is into the
// unit's flash (at 0xE8000 unless told otherwise) and verified by the unit's
// check sum. The same steps for the timing program's button and zova3 load.
#pragma once

#include <cstdint>
#include <string>

#include "files/input_file.h"
#include "flash/flash.h"

namespace flash {

// Why a command file is refused before anything is sent.
enum class command_file_refusal {
    none,
    cannot_open,  // see fault
    empty,        // nothing to write
    intel_hex,    // written as it is, its text would land in the command area
    firmware,     // its bytes, or the blocks erased for them, would reach the firmware
};

struct command_file_check {
    command_file_refusal refusal = command_file_refusal::none;
    files::file_fault fault = files::file_fault::none;
    std::uint32_t length = 0;  // the file's size, when it could be opened
};

// The flash that holds the firmware: the update's HEX image with the rest of
// its 32 KiB block, and the short image. A command file never goes there.
struct flash_area {
    std::uint32_t first = 0;
    std::uint32_t end = 0;  // one past the last byte
};
inline constexpr flash_area firmware_areas[] = {
    {static_cast<std::uint32_t>(image_address), 0x100000},
    {static_cast<std::uint32_t>(short_image_address),
     static_cast<std::uint32_t>(short_image_address) + short_image_length},
};
// The most a command file may hold at the default address: from 0xE8000 up
// to the HEX image at 0xF8000 (64 KiB).
inline constexpr std::uint32_t command_file_room =
    static_cast<std::uint32_t>(image_address) - static_cast<std::uint32_t>(command_file_address);

// Whether writing bytes from address touches the firmware: the bytes written
// and the whole blocks and sectors the unit erases for them.
bool reaches_firmware(std::uint32_t address, std::uint32_t bytes);

// Looks at a command file before the unit is asked anything (path in the
// system's encoding). raw takes a file that looks like Intel HEX as it is;
// overwrite_firmware lets it be written over the firmware.
command_file_check check_command_file(const std::string& path, bool raw,
                                      std::uint32_t address = static_cast<std::uint32_t>(command_file_address),
                                      bool overwrite_firmware = false);

// What vsadjust's main window says of a refused file (context "vsadjust", for
// each front end to translate): nothing for none, nor for cannot_open, which
// the load itself reports.
const char* command_file_refusal_text(command_file_refusal refusal);

// The load itself: the file from address, then its check sum compared. A
// file that cannot be used is reported by the download, as any other.
outcome load_command_file(reporter& r, const std::string& path,
                          std::uint32_t address = static_cast<std::uint32_t>(command_file_address));

}  // namespace flash
