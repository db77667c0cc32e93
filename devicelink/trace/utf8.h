// Well-formed UTF-8, as the trace format's writer and reader both judge it:
// what the writer passes through is exactly what the reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace devicelink::trace {

// The length of the well-formed UTF-8 sequence at the start of s (1 for
// ASCII), 0 when it is not one: a stray or missing continuation byte, an
// overlong form, a surrogate, beyond U+10FFFF. s is not empty.
inline std::size_t utf8_sequence(std::string_view s)
{
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = b(0);
    std::size_t n = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (b(i) & 0x3F);
    }
    return code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : n;
}

}  // namespace devicelink::trace
