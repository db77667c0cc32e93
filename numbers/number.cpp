/*
 * Reads an unsigned number from text under rules the caller gives. read chooses the base from the
 * form and any "0x" prefix, then either applies the C-library leniency (trimming, a plus sign, a
 * second "0x") or caps the digit count. digits_value then adds up the digits, checking against max
 * at each step.
 */
#include "numbers/number.h"

#include <string>

namespace numbers {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool has_0x(std::string_view s)
{
    return s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

// Digits only, in base 10 or 16, at most max.
std::optional<std::uint64_t> digits_value(std::string_view digits, unsigned base, std::uint64_t max)
{
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int d = hex_digit(c);
        if (d < 0 || static_cast<unsigned>(d) >= base) {
            return std::nullopt;
        }
        // value * base + d stays within max exactly when value <= (max - d) / base. With base 10,
        // max 255 and value 25, d = 6 gives 249 / 10 = 24, so 256 is refused, while d = 5 gives
        // 250 / 10 = 25, so 255 is accepted.
        if (value > (max - static_cast<std::uint64_t>(d)) / base) {
            return std::nullopt;
        }
        value = value * base + static_cast<std::uint64_t>(d);
    }
    return value;
}

}  // namespace

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

std::optional<std::uint64_t> read(std::string_view text, const rules& r)
{
    bool hex = r.written == form::bare_hex;
    if (r.written == form::decimal_or_0x_hex && has_0x(text)) {
        hex = true;
        text.remove_prefix(2);
    }
    if (r.c_library) {
        text = trimmed(text);
        if (text.starts_with('+')) {
            text.remove_prefix(1);
        }
        // Reached only after a first "0x" was stripped above or the form is bare_hex, so "0x0x1F"
        // reads as 0x1F.
        if (hex && has_0x(text)) {
            text.remove_prefix(2);
        }
    } else {
        // 16 hex or 20 decimal digits hold any 64-bit value, so a longer run of leading zeros is
        // refused.
        const std::size_t widest = hex ? 16 : 20;
        if (text.size() > (r.digits != 0 ? r.digits : widest)) {
            return std::nullopt;
        }
    }
    // Applied in both modes, after trimming and prefix removal in the C-library one.
    if (r.digits != 0 && text.size() != r.digits) {
        return std::nullopt;
    }
    return digits_value(text, hex ? 16 : 10, r.max);
}

}  // namespace numbers
