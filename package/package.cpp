#include "package/package.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "files/input_file.h"
#include "package/shift_jis.h"

namespace package {

namespace {

// Far beyond any flash address; keeps absurd numbers from overflowing.
constexpr std::int64_t address_clamp = std::int64_t{1} << 40;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// A decimal number of digits and at most one point, correctly rounded; false
// when it is out of a double's range.
bool read_decimal(std::string_view number, double& value)
{
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library reads no floating-point numbers with
    // from_chars; its strtod does, in the C locale, which is all it has.
    const std::string text(number);
    errno = 0;
    value = std::strtod(text.c_str(), nullptr);
    return errno != ERANGE;
#else
    return std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc{};
#endif
}

bool continuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Whether content is UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF. A character cut off by the end is no fault (it is dropped).
// cut is where such a character begins, or content.size().
bool valid_utf8(std::string_view content, std::size_t& cut)
{
    std::size_t i = 0;
    const std::size_t n = content.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(content[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Cut off by the end: only whether what came continues a character
        // counts (the decoder has not yet seen the character whole).
        if (i + length > n) {
            const bool continues =
                std::all_of(content.begin() + static_cast<std::ptrdiff_t>(i + 1), content.end(),
                            [](char next) { return continuation(static_cast<unsigned char>(next)); });
            cut = i;
            return continues;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(content[i + k]);
            if (k == 1 ? next < low || next > high : !continuation(next)) {
                return false;
            }
        }
        i += length;
    }
    cut = n;
    return true;
}

}  // namespace

std::optional<std::string> package_text(std::string_view content)
{
    if (content.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t cut = 0;
    if (valid_utf8(content, cut)) {
        std::string_view text = content.substr(0, cut);
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3);
        }
        return std::string(text);
    }
    return from_shift_jis(content);
}

namespace {

// A control character no package needs: every C0 control but tab, CR and LF,
// DEL, and U+0080. ICU and the browser decode these few bytes differently
// (ICU swaps 0x1A, 0x1C and 0x7F and refuses 0x80, which the browser keeps);
// refused in any text, they leave both reading every package alike.
bool stray_control(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) {
            return true;
        }
        // U+0080 in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> checked_text(std::string_view content)
{
    std::optional<std::string> text = package_text(content);
    if (!text || stray_control(*text)) {
        return std::nullopt;
    }
    return text;
}

std::int64_t parse_address(std::string_view field)
{
    return read_address(field).value_or(0);
}

std::optional<std::int64_t> read_address(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && blank(field[i])) {
        ++i;
    }
    if (i + 1 < field.size() && field[i] == '&' && (field[i + 1] == 'H' || field[i + 1] == 'h')) {
        // Unsigned: "&H8000" is 32768, an address, not a negative 16-bit number.
        std::int64_t value = 0;
        const std::size_t first = i + 2;
        for (i = first; i < field.size(); ++i) {
            const char c = field[i];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
            if (d < 0) {
                break;
            }
            value = std::min(value * 16 + d, address_clamp);
        }
        if (i == first) {
            return std::nullopt;
        }
        return value;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i++] == '-';
    }
    const std::size_t start = i;
    bool digits = false;
    bool point = false;
    bool whole_part = false;  // a digit other than 0 before the point
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            whole_part = whole_part || (!point && c != '0');
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    double value = 0;
    const std::string_view number = field.substr(start, i - start);
    if (!read_decimal(number, value)) {
        // Out of a double's range: too large is infinite, too small is zero.
        value = whole_part ? HUGE_VAL : 0.0;
    }
    value = std::nearbyint(negative ? -value : value);
    return static_cast<std::int64_t>(std::clamp(value, -double(address_clamp), double(address_clamp)));
}

namespace {

bool line_end(char c)
{
    return c == '\n' || c == '\r';
}

// Every CR LF, then every CR left, as LF.
std::string lf_line_ends(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// Calls take(field) for every field of text, in order; false, with nothing
// more taken, when a quoted field has no closing quote. Reads the text in
// place: a package of a million empty fields costs no list of them.
template <class Take>
bool for_each_field(std::string_view text, Take&& take)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        // Blanks and empty lines before a field. Packages come with CR LF line
        // ends; a CR alone ends a line too, so that a package saved with CR
        // line ends does not run its lines together (the next line's kind
        // would continue the address before it).
        while (i < n && (blank(text[i]) || line_end(text[i]))) {
            ++i;
        }
        if (i >= n) {
            return true;
        }
        std::string field;
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // Taking the rest of the file as one field would hide the entries
            // after it: the package is refused instead.
            if (close == std::string_view::npos) {
                return false;
            }
            field = lf_line_ends(text.substr(i + 1, close - i - 1));
            i = close + 1;
            while (i < n && text[i] != ',' && !line_end(text[i])) {
                ++i;
            }
        } else {
            const std::size_t start = i;
            while (i < n && text[i] != ',' && !line_end(text[i])) {
                ++i;
            }
            std::size_t end = i;
            while (end > start && blank(text[end - 1])) {
                --end;
            }
            field = std::string(text.substr(start, end - start));
        }
        take(std::move(field));
        if (i < n) {
            ++i;  // the comma or the line end
        }
    }
}

}  // namespace

std::optional<std::vector<std::string>> package_fields(std::string_view text)
{
    std::vector<std::string> fields;
    if (!for_each_field(text, [&](std::string f) { fields.push_back(std::move(f)); })) {
        return std::nullopt;
    }
    return fields;
}

package_contents parse_package(std::string_view content)
{
    package_contents p;
    const std::optional<std::string> text = checked_text(content);
    if (!text) {
        p.fault = package_fault::not_text;
        return p;
    }
    // No more fields than separators and one: the entries are allocated once,
    // instead of growing through copies a package of a million fields would
    // make large.
    const auto separators = std::count_if(text->begin(), text->end(), [](char c) { return c == ',' || line_end(c); });
    p.entries.reserve(static_cast<std::size_t>((separators + 1) / 3));
    // An incomplete last entry is read but never run.
    std::array<std::string, 3> fields;
    std::size_t counter = 0;
    const bool whole = for_each_field(*text, [&](std::string f) {
        fields[counter] = std::move(f);
        if (++counter == 3) {
            counter = 0;
            p.entries.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
        }
    });
    if (!whole) {
        return {package_fault::unterminated_quote, {}, {}};
    }
    for (std::size_t k = 0; k < counter; ++k) {
        p.incomplete.push_back(fields[k]);
    }
    return p;
}

package_contents parse_package(std::span<const std::uint8_t> content)
{
    return parse_package(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

package_fault package_fault_of(files::file_fault fault)
{
    switch (fault) {
    case files::file_fault::none:
        return package_fault::none;
    case files::file_fault::missing:
        return package_fault::missing;
    case files::file_fault::not_regular:
        return package_fault::not_regular;
    case files::file_fault::too_large:
        return package_fault::too_large;
    case files::file_fault::unreadable:
    case files::file_fault::empty:
    case files::file_fault::malformed:
    case files::file_fault::changed:
        break;
    }
    return package_fault::unreadable;
}

std::optional<files::file_fault> file_fault_of(package_fault fault)
{
    switch (fault) {
    case package_fault::none:
        return files::file_fault::none;
    case package_fault::missing:
        return files::file_fault::missing;
    case package_fault::not_regular:
        return files::file_fault::not_regular;
    case package_fault::too_large:
        return files::file_fault::too_large;
    case package_fault::unreadable:
        return files::file_fault::unreadable;
    case package_fault::not_text:
    case package_fault::unterminated_quote:
    case package_fault::nothing_to_write:
        break;
    }
    return std::nullopt;
}

package_contents read_package(const std::string& path)
{
    files::input_file file;
    if (const files::file_fault opened = files::open_regular_file(file, path, package_size_limit);
        opened != files::file_fault::none) {
        return {package_fault_of(opened), {}, {}};
    }
    // The limit was checked on the open file; read no more than it either way,
    // in case the file grows meanwhile.
    const std::optional<std::vector<std::uint8_t>> content = file.read_up_to(package_size_limit + 1);
    if (!content) {
        return {package_fault::unreadable, {}, {}};
    }
    if (static_cast<std::int64_t>(content->size()) > package_size_limit) {
        return {package_fault::too_large, {}, {}};
    }
    return parse_package(std::span<const std::uint8_t>(*content));
}

}  // namespace package
