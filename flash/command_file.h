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
    intel_hex,    // written as it is, its text would land in the command area
};

struct command_file_check {
    command_file_refusal refusal = command_file_refusal::none;
    files::file_fault fault = files::file_fault::none;
};

// Looks at a command file before the unit is asked anything (path in the
// system's encoding). raw takes a file that looks like Intel HEX as it is.
command_file_check check_command_file(const std::string& path, bool raw);

// The load itself: the file from address, then its check sum compared. A
// file that cannot be used is reported by the download, as any other.
outcome load_command_file(reporter& r, const std::string& path,
                          std::uint32_t address = static_cast<std::uint32_t>(command_file_address));

}  // namespace flash
