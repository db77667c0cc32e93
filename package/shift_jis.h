// How a package's Shift-JIS bytes become text. The programs decode with ICU's
// converter; the browser page has no ICU and decodes with the browser's own
// decoder, which it sets here before it reads a package.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace package {

// Shift-JIS as Windows writes it, to UTF-8; nothing when the bytes are not
// Shift-JIS. A lead byte cut off by the very end is dropped, not a fault.
using shift_jis_decoder = std::optional<std::string> (*)(std::string_view bytes);

// The decoder from now on. The programs keep ICU's, which is the default
// where ICU is built in; without one every Shift-JIS package is no text.
void set_shift_jis_decoder(shift_jis_decoder decoder);

// The bytes through the decoder in use.
std::optional<std::string> from_shift_jis(std::string_view bytes);

}  // namespace package
