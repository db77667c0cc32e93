// Writing a file that a reader may be reading, or that holds an owner's work:
// the old file or the new one is there at every moment, never a part of either.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace files {

// Writes bytes to path (in the system's encoding) through a temporary file
// beside it, synced, then renamed over it. A link is written through: the file
// it points to is replaced and the link stays. A replaced file keeps its
// permissions; a new one gets what the umask allows. False when anything
// failed; the old file is then as it was.
bool replace_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace files
