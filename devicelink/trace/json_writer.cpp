/*
 * Writes a string as a quoted JSON string, one byte or one UTF-8 sequence at a time. Bytes from
 * 0x80 up must start a well-formed sequence, which is copied whole; otherwise that single byte
 * becomes U+FFFD and the scan moves on by one.
 */
#include "devicelink/trace/json_writer.h"

#include "devicelink/trace/utf8.h"

namespace devicelink::trace {

void append_json_string(std::string& out, std::string_view s)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8_sequence(s.substr(i));
            if (n == 0) {
                // The UTF-8 encoding of U+FFFD.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += digits[c >> 4];
                out += digits[c & 0x0F];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace devicelink::trace
