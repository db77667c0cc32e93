// Saving a picture as an uncompressed 24-bit bitmap file, top row first.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace capture {

// The chosen name with its extension, if any, replaced by ".bmp".
std::string bmp_file_name(const std::string& chosen);

// Writes width × height pixels (blue, green, red each, rows top down, no
// padding) to path: a 54-byte header, then the pixels byte for byte. The file
// is written beside its final place and renamed into it, so a failed save
// leaves an earlier file as it was; a link is followed, and an earlier
// file's permissions are kept. Writes nothing and returns false when the
// pixels are not width × height or the file cannot be written.
bool write_bmp(const std::string& path, std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height);

}  // namespace capture
