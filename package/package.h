// Reading a "*.z3b" update package: its entries, or why it is no package.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_file.h"

namespace package {

// A package is a short list of file names; anything larger is not one.
inline constexpr std::int64_t package_size_limit = 1024 * 1024;

struct entry {
    // UTF-8, whichever encoding the package was written in.
    std::string kind;
    std::string name;     // the image's file name, relative to the package's folder
    std::string address;  // as written in the package
};

// What is wrong with a package: the file faults an open finds, then what is
// wrong with a package's content.
enum class package_fault {
    none,
    missing,
    not_regular,
    too_large,  // over package_size_limit; refused before reading
    unreadable,
    not_text,            // a NUL byte or another stray control, or neither UTF-8 nor Shift-JIS
    unterminated_quote,  // a quoted field without its closing quote
    nothing_to_write,    // not one entry (found by the whole-package check)
};

// The package fault of a refused open; the file fault a package fault is,
// nothing for a fault of the content.
package_fault package_fault_of(files::file_fault fault);
std::optional<files::file_fault> file_fault_of(package_fault fault);

struct package_contents {
    package_fault fault = package_fault::none;
    std::vector<entry> entries;           // complete entries only; an incomplete last one is dropped
    std::vector<std::string> incomplete;  // the one or two fields of an incomplete last entry
};

// Reads the package at path (a file name in the system's encoding): a regular
// file of at most package_size_limit bytes.
package_contents read_package(const std::string& path);
// The same checks on a package's bytes.
package_contents parse_package(std::span<const std::uint8_t> content);
package_contents parse_package(std::string_view content);

// A package's text as UTF-8: the bytes as they are when they are UTF-8 (a
// byte order mark at the start dropped), else read as Shift-JIS, the encoding
// packages written on Japanese Windows carry. A multi-byte character cut off
// at the very end is dropped. Nothing when the bytes hold a NUL or are
// neither.
std::optional<std::string> package_text(std::string_view content);
// The text as a package's check takes it: package_text, and nothing when
// the text holds a control character other than tab, CR and LF (DEL and
// U+0080 among them), which no package needs and which the programs' and the
// browser's Shift-JIS decoders read differently.
std::optional<std::string> checked_text(std::string_view content);

// The fields of a package: separated by commas or line ends, blanks before a
// field skipped, double quotes around a field not part of it. Nothing when a
// quoted field has no closing quote.
std::optional<std::vector<std::string>> package_fields(std::string_view text);

// A package's address field read as a number: blanks skipped, a decimal
// number with sign and fraction, or "&H" and hexadecimal digits (unsigned);
// the reading stops at the first character that does not continue the
// number, and no number at all is 0. Rounded to an integer.
std::int64_t parse_address(std::string_view field);
// The same reading; nothing when the field holds no number at all (an empty
// field, "&H" alone, "&HZZ"), which parse_address reads as 0.
std::optional<std::int64_t> read_address(std::string_view field);

}  // namespace package
