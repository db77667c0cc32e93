// Numbers written in text: on a command line, in a virtual unit's options, in
// a HEX record's fields. One reader, told by each caller what it accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace numbers {

enum class form {
    decimal_or_0x_hex,  // "950272" or "0xE8000" (either case of x and of the digits)
    bare_hex,           // "E8", as a HEX record writes its fields
};

struct rules {
    form written = form::decimal_or_0x_hex;
    std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    // Exactly this many digits when not 0; otherwise at most as many as a
    // 64-bit number has, so that a run of leading zeros is no number either.
    std::size_t digits = 0;
    // As the C library reads a number: blanks around it, a plus sign before
    // its digits and, after "0x", a second "0x" are let through, and leading
    // zeros are not counted. zova3-sim's options have always been read so.
    bool c_library = false;
};

// The value of one ASCII hexadecimal digit, -1 for any other character.
int hex_digit(char c);

// Nothing when the text (UTF-8) is not a number by these rules or is above
// max. Characters outside ASCII are never digits nor blanks.
std::optional<std::uint64_t> read(std::string_view text, const rules& r);

}  // namespace numbers
