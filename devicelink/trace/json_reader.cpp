/*
 * Turns one line of JSON text into a json tree by recursive descent, with a single cursor at_
 * moving forward over the text. document reads one value and then requires nothing but blanks to
 * remain. Each value is chosen by its first character as an object, array, string, literal or
 * number. Each reader advances at_ and returns false at the first thing out of place, and the
 * partly filled result is then thrown away. Strings are copied byte for byte where they are
 * well-formed UTF-8, and their escapes are decoded into UTF-8, with surrogate pairs joined into
 * one code point.
 */
#include "devicelink/trace/json_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>

#include "devicelink/trace/utf8.h"
#include "numbers/number.h"

namespace devicelink::trace {

namespace {

// Deeper nesting than this is no trace line.
constexpr int deepest_nesting = 1024;

// Encodes one code point in 1 to 4 bytes: U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9. escape passes at most 0x10FFFF and never a surrogate.
void append_utf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A strict reader of one line of JSON (RFC 8259), UTF-8 checked.
class json_reader {
public:
    explicit json_reader(std::string_view text) : s_(text) {}

    // The top value starts at depth 0; text such as "1 2" fails because the 2 is left after the
    // value.
    std::optional<json> document()
    {
        json v;
        skip_blanks();
        if (!value(v, 0)) {
            return std::nullopt;
        }
        skip_blanks();
        if (at_ != s_.size()) {
            return std::nullopt;
        }
        return v;
    }

private:
    void skip_blanks()
    {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) {
            ++at_;
        }
    }

    bool take(char c)
    {
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // substr stops at the end of the text, so a cut-off "tru" fails; letters after the word, as in
    // "truex", are left for the caller, where they fail.
    bool word(std::string_view w)
    {
        if (s_.substr(at_, w.size()) == w) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    // The depth limit bounds the recursion of object and array. Booleans also carry number, 1 for
    // true and 0 for false, and anything that starts no other kind is tried as a number, which
    // refuses it.
    bool value(json& v, int depth)
    {
        if (depth > deepest_nesting || at_ >= s_.size()) {
            return false;
        }
        switch (s_[at_]) {
        case '{':
            return object(v, depth);
        case '[':
            return array(v, depth);
        case '"':
            v.kind = json::type::string;
            return string(v.text);
        case 't':
            v.kind = json::type::boolean;
            v.number = 1;
            return word("true");
        case 'f':
            v.kind = json::type::boolean;
            return word("false");
        case 'n':
            v.kind = json::type::null;
            return word("null");
        default:
            v.kind = json::type::number;
            return number(v.number);
        }
    }

    // Entered with at_ on the brace. A name and its value are pushed together, so names[i] always
    // names items[i]; a repeated name is kept twice, and lookup takes the later one.
    bool object(json& v, int depth)
    {
        v.kind = json::type::object;
        ++at_;
        skip_blanks();
        if (take('}')) {
            return true;
        }
        for (;;) {
            skip_blanks();
            std::string name;
            if (!string(name)) {
                return false;
            }
            skip_blanks();
            if (!take(':')) {
                return false;
            }
            skip_blanks();
            json item;
            if (!value(item, depth + 1)) {
                return false;
            }
            v.names.push_back(std::move(name));
            v.items.push_back(std::move(item));
            skip_blanks();
            if (take('}')) {
                return true;
            }
            // A trailing comma, as in {"a":1,}, fails on the next pass because string() needs an
            // opening quote.
            if (!take(',')) {
                return false;
            }
        }
    }

    // Entered with at_ on the bracket; like object, [1,] fails because the closing bracket is no
    // value.
    bool array(json& v, int depth)
    {
        v.kind = json::type::array;
        ++at_;
        skip_blanks();
        if (take(']')) {
            return true;
        }
        for (;;) {
            skip_blanks();
            json item;
            if (!value(item, depth + 1)) {
                return false;
            }
            v.items.push_back(std::move(item));
            skip_blanks();
            if (take(']')) {
                return true;
            }
            if (!take(',')) {
                return false;
            }
        }
    }

    // Reads exactly four hex digits, most significant first: "00e9" gives 0xE9.
    bool hex4(std::uint32_t& code)
    {
        if (s_.size() - at_ < 4) {
            return false;
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = numbers::hex_digit(s_[at_++]);
            if (d < 0) {
                return false;
            }
            code = code * 16 + static_cast<std::uint32_t>(d);
        }
        return true;
    }

    bool escape(std::string& out)
    {
        if (at_ >= s_.size()) {
            return false;
        }
        const char c = s_[at_++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t code = 0;
        if (!hex4(code)) {
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF && s_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            std::uint32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                return true;
            }
            at_ = back;
        }
        // A lone surrogate stands for no character.
        append_utf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
        return true;
    }

    // The length of the well-formed UTF-8 sequence at at_, 0 when there is none.
    std::size_t utf8_sequence() const { return trace::utf8_sequence(s_.substr(at_)); }

    // Entered with at_ on the opening quote; text ending before the closing quote fails.
    bool string(std::string& out)
    {
        if (!take('"')) {
            return false;
        }
        while (at_ < s_.size()) {
            const char c = s_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                ++at_;
                if (!escape(out)) {
                    return false;
                }
                continue;
            }
            // Every character that is not a quote or an escape has to start a well-formed UTF-8
            // sequence; a malformed byte fails the whole line.
            const std::size_t n = utf8_sequence();
            if (n == 0) {
                return false;
            }
            out.append(s_.substr(at_, n));
            at_ += n;
        }
        return false;
    }

    bool number(double& out)
    {
        // The grammar is checked before converting: an optional minus, then 0 or digits led by 1
        // to 9, an optional fraction, then an optional exponent. "1." and "-" fail here, and ".5"
        // fails because '.' is no digit. "01" reads only the 0, and the 1 left over fails in the
        // caller.
        const std::size_t begin = at_;
        take('-');
        if (!take('0')) {
            if (at_ >= s_.size() || s_[at_] < '1' || s_[at_] > '9') {
                return false;
            }
            digits();
        }
        if (take('.') && !digits()) {
            return false;
        }
        if (take('e') || take('E')) {
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
#if defined(__cpp_lib_to_chars)
        // The conversion covers exactly the span just checked, so it must end at at_.
        const auto [end, ec] = std::from_chars(s_.data() + begin, s_.data() + at_, out);
        // Out of range: as large as a double goes, which no whole number here reaches.
        if (ec == std::errc::result_out_of_range) {
            // Beyond a double: no number a trace may hold.
            out = std::numeric_limits<double>::quiet_NaN();
        }
        return end == s_.data() + at_ && (ec == std::errc() || ec == std::errc::result_out_of_range);
#else
        // A standard library without from_chars for doubles (emscripten's, for
        // the browser page): the checked number is read in the C locale, and
        // one beyond a double is no number a trace may hold.
        std::istringstream in{std::string(s_.substr(begin, at_ - begin))};
        // The classic locale makes the decimal point '.', whatever locale the program runs in.
        in.imbue(std::locale::classic());
        in >> out;
        if (in.fail()) {
            out = std::numeric_limits<double>::quiet_NaN();
        }
        return true;
#endif
    }

    bool digits()
    {
        const std::size_t begin = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            ++at_;
        }
        // True only when at least one digit was taken.
        return at_ > begin;
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<json> read_json(std::string_view text)
{
    return json_reader(text).document();
}

}  // namespace devicelink::trace
