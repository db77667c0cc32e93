// The one number reader, under the rules of each of its callers: zova3's
// command line, zova3-sim's options and the fields of a HEX record.
#include <QString>

#include <gtest/gtest.h>

#include <optional>

#include "numbers/number.h"

namespace {

// Text is UTF-16 so that full-width digits can be written; an empty value means the text must be
// rejected.
struct number_case {
    const char16_t* text;
    std::optional<std::uint64_t> value;
};

// The text is read as UTF-8, so a full-width digit reaches the reader as several non-ASCII bytes.
void expect_read(const numbers::rules& rules, std::initializer_list<number_case> cases)
{
    for (const number_case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(numbers::read(text.toStdString(), rules), c.value) << text.toStdString();
    }
}

TEST(numbers, the_virtual_units_options_are_read_as_the_c_library_reads_them)
{
    // Under C-library rules, whitespace around the number and a sign or space after 0x are
    // accepted, and even 0x0x1F reads as 0x1F. A leading 0 stays decimal, so 012 is 12. Whitespace
    // before 0x, values above max, any minus sign, a bare 0x, underscores, 0b, exponents and
    // full-width digits are rejected.
    expect_read({.max = 0xFFFF, .c_library = true}, {
                                                        {u"12", 12},
                                                        {u" 12", 12},
                                                        {u"12 ", 12},
                                                        {u"\t7\n", 7},
                                                        {u"+12", 12},
                                                        {u"012", 12},
                                                        {u"0x1F", 0x1F},
                                                        {u"0X1f", 0x1F},
                                                        {u"0x 1F", 0x1F},
                                                        {u"0x+1F", 0x1F},
                                                        {u"0x0x1F", 0x1F},
                                                        {u"0xFFFF", 0xFFFF},
                                                        {u"000000000000000000000000012", 12},
                                                        {u"0x10000", std::nullopt},
                                                        {u"65536", std::nullopt},
                                                        {u"-1", std::nullopt},
                                                        {u"0x-1", std::nullopt},
                                                        {u"", std::nullopt},
                                                        {u"0x", std::nullopt},
                                                        {u" 0x1F", std::nullopt},
                                                        {u"1_000", std::nullopt},
                                                        {u"0b1", std::nullopt},
                                                        {u"\uFF11\uFF12", std::nullopt},
                                                        {u"1e2", std::nullopt},
                                                    });
    // The boundary is exact: 4294967295 passes and one more fails. 18446744073709551616 is one
    // past the uint64 range, and it is rejected rather than wrapped to 0.
    expect_read({.max = 0xFFFFFFFF, .c_library = true},
                {{u"4294967295", 0xFFFFFFFFu}, {u"4294967296", std::nullopt}, {u"18446744073709551616", std::nullopt}});
}

TEST(numbers, a_hex_records_fields_are_exactly_their_count_of_bare_hexadecimal_digits)
{
    // A byte field is exactly two hex digits in either case; no prefix, sign or space is accepted.
    const numbers::rules byte{.written = numbers::form::bare_hex, .max = 0xFF, .digits = 2};
    for (const auto& [text, value] :
         std::initializer_list<std::pair<const char*, std::optional<std::uint64_t>>>{{"00", 0},
                                                                                     {"7d", 0x7D},
                                                                                     {"E8", 0xE8},
                                                                                     {"ff", 0xFF},
                                                                                     {"0", std::nullopt},
                                                                                     {"123", std::nullopt},
                                                                                     {"0x", std::nullopt},
                                                                                     {"G0", std::nullopt},
                                                                                     {" 1", std::nullopt},
                                                                                     {"+1", std::nullopt}}) {
        EXPECT_EQ(numbers::read(std::string_view(text), byte), value) << text;
    }
    // No max is given, so only the digit count limits the value: four digits give 0x7D80, three
    // are rejected.
    const numbers::rules offset{.written = numbers::form::bare_hex, .digits = 4};
    EXPECT_EQ(numbers::read(std::string_view("7D80"), offset), 0x7D80u);
    EXPECT_EQ(numbers::read(std::string_view("7D8"), offset), std::nullopt);
    for (const char c : std::string_view("0123456789abcdefABCDEF")) {
        EXPECT_GE(numbers::hex_digit(c), 0) << c;
    }
    // x, X, space, signs and DEL are not hex digits either, so hex_digit gives -1 for them.
    for (const char c : std::string_view("gG xX:+-\x7f")) {
        EXPECT_EQ(numbers::hex_digit(c), -1) << c;
    }
}

}  // namespace
