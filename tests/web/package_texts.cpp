// The programs' reading of every one- and two-byte package text, one line
// each: the bytes in hex, then the text the package check takes (UTF-8, in
// hex) or "-" when it refuses them. The browser test reads the same
// sequences in the page and compares.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "package/package.h"

namespace {

void print(const std::string& bytes)
{
    std::string line;
    const auto hex = [&line](std::string_view s) {
        for (const char c : s) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
            line += two;
        }
    };
    hex(bytes);
    line += ' ';
    const std::optional<std::string> text = package::checked_text(bytes);
    if (text) {
        hex(*text);
    } else {
        line += '-';
    }
    std::puts(line.c_str());
}

}  // namespace

int main()
{
    for (int a = 0; a < 256; ++a) {
        print(std::string(1, static_cast<char>(a)));
    }
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            print(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
    return 0;
}
