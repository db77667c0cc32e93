/*
 * Checks the devicelink command builders, which all write into the one shared command_frame, and
 * the decoders that turn frames back into text. Each builder sets only the bytes of its own row
 * and leaves the rest, so bytes of an earlier command carry into the next frame; the kept_bytes
 * table pre-fills 0xEE to see which bytes a builder writes, and command_sequence traces the
 * carry-over. command_table is checked as the single source of codes and names, and decode_frame,
 * decode_report and frame_line are held to fixed text lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "devicelink/commands.h"

namespace {

using devicelink::command_frame;
using devicelink::frame;
namespace build = devicelink::build;

struct builder_case {
    const char* name;
    std::function<void()> build;
    frame expected;  // 0xEE marks a byte the command keeps
};

// No row writes this value, so any byte still equal to K was left alone by the builder.
constexpr std::uint8_t K = 0xEE;

class kept_bytes : public ::testing::TestWithParam<builder_case> {};

TEST_P(kept_bytes, each_builder_sets_only_the_bytes_of_its_row)
{
    const builder_case& c = GetParam();
    // Prefilled so that bytes the builder does not write stay K.
    command_frame.fill(K);
    c.build();
    EXPECT_EQ(command_frame, c.expected) << c.name;
}

// Copied as given into bytes 4 to 7 of the timing_write frame.
const std::array<std::uint8_t, 4> timing_data{0xE8, 0x07, 0x03, 0x00};

// Addresses and lengths are three little-endian bytes: write_start(0xF8000, 8) gives 00 80 0F and
// 08 00 00, and 0x12345678 with 0x1000008 keep only their low 24 bits, 78 56 34 and 08 00 00.
INSTANTIATE_TEST_SUITE_P(
    command_table, kept_bytes,
    ::testing::Values(
        builder_case{"presence_query", [] { build::presence_query(); }, {0x02, 0, 0, 0, 0, 0, 0, 0}},
        builder_case{"write_start", [] { build::write_start(0xF8000, 8); }, {0x01, 0, 0x00, 0x80, 0x0F, 0x08, 0, 0}},
        builder_case{
            "erase_sector", [] { build::erase_sector(0x1F1000); }, {0x04, 0, 0x00, 0x10, 0x1F, 0x55, 0xAA, 0x55}},
        builder_case{"erase_block", [] { build::erase_block(0xE8000); }, {0x05, 0, 0x00, 0x80, 0x0E, 0x55, 0xAA, 0x55}},
        builder_case{"checksum_request",
                     [] { build::checksum_request(0x1F1000, 4088); },
                     {0x06, 0, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00}},
        builder_case{"address above 24 bits",
                     [] { build::write_start(0x12345678, 0x1000008); },
                     {0x01, 0, 0x78, 0x56, 0x34, 0x08, 0, 0}},
        builder_case{"mcu_write", [] { build::mcu_write(); }, {0x0B, 0, K, K, K, K, K, K}},
        builder_case{"timing_mode enter", [] { build::timing_mode(true); }, {0x0F, 1, K, K, K, K, K, K}},
        builder_case{"timing_mode leave", [] { build::timing_mode(false); }, {0x0F, 0, K, K, K, K, K, K}},
        builder_case{"timing_read", [] { build::timing_read(0x52, 0x01); }, {0x10, 0, 0x52, 0x01, K, K, K, K}},
        builder_case{"timing_write",
                     [] { build::timing_write(0x22, 0x01, timing_data); },
                     {0x11, 0, 0x22, 0x01, 0xE8, 0x07, 0x03, 0x00}},
        builder_case{"timing_apply", [] { build::timing_apply(); }, {0x12, K, K, K, K, K, K, K}},
        builder_case{"remote_key", [] { build::remote_key(0x4B); }, {0x13, 0x4B, K, K, K, K, K, K}},
        builder_case{"picture_info", [] { build::picture_info(); }, {0x14, K, K, K, K, K, K, K}},
        builder_case{"line_read", [] { build::line_read(30); }, {0x15, 30, K, K, K, K, K, K}},
        builder_case{"set_freeze on", [] { build::set_freeze(true); }, {0x16, 1, K, K, K, K, K, K}},
        builder_case{"set_freeze off", [] { build::set_freeze(false); }, {0x16, 0, K, K, K, K, K, K}}),
    [](const auto& test_info) {
        std::string n = test_info.param.name;
        // gtest parameter names may hold only letters, digits and underscores.
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

TEST(command_sequence, kept_bytes_carry_from_one_window_to_the_next)
{
    command_frame.fill(0);
    build::timing_write(0x22, 0x01, timing_data);
    // timing_write set all eight bytes; remote_key rewrites only bytes 0 and 1, so 22 01 E8 07 03
    // 00 carry over.
    build::remote_key(0x05);
    EXPECT_EQ(command_frame, (frame{0x13, 0x05, 0x22, 0x01, 0xE8, 0x07, 0x03, 0x00}));

    build::set_freeze(true);
    // set_freeze left 01 in byte 1, and picture_info replaces only byte 0.
    build::picture_info();
    EXPECT_EQ(command_frame, (frame{0x14, 0x01, 0x22, 0x01, 0xE8, 0x07, 0x03, 0x00}));

    build::checksum_request(0xF8000, 32760);
    const frame before = command_frame;
    // The status poll is a frame of its own and leaves the request in place.
    EXPECT_EQ(devicelink::status_poll, frame{});
    // Reading status_poll does not touch the shared command_frame.
    EXPECT_EQ(command_frame, before);
    build::mcu_write();
    // mcu_write sets byte 0 and clears byte 1; the address 00 80 0F and the count 32760 = 0x7FF8
    // from the checksum request stay.
    EXPECT_EQ(command_frame, (frame{0x0B, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
}

TEST(command_sequence, data_frame_overwrites_all_eight_bytes)
{
    command_frame.fill(K);
    const std::array<std::uint8_t, 8> image{9, 8, 7, 6, 5, 4, 3, 2};
    // A data frame is the eight image bytes with no code byte, so nothing is kept.
    build::data(image);
    EXPECT_EQ(command_frame, (frame{9, 8, 7, 6, 5, 4, 3, 2}));
}

// The table is the one source of the codes: every code once, every name once,
// and the builders' frames carry the code of the row that bears their name.
TEST(command_table, codes_and_names_are_unique_and_match_the_builders)
{
    std::set<std::uint8_t> codes;
    std::set<std::string_view> names;
    for (const auto& c : devicelink::command_table) {
        // insert reports false for a value already present, and the row's name is printed with the
        // failure.
        EXPECT_TRUE(codes.insert(c.code).second) << c.name;
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
    }
    const std::vector<std::pair<std::function<void()>, std::string_view>> built{
        {[] { build::presence_query(); }, "presence_query"},
        {[] { build::write_start(0, 8); }, "write_start"},
        {[] { build::erase_sector(0); }, "erase_sector"},
        {[] { build::erase_block(0); }, "erase_block"},
        {[] { build::checksum_request(0, 8); }, "checksum_request"},
        {[] { build::mcu_write(); }, "mcu_write"},
        {[] { build::timing_mode(true); }, "timing_mode"},
        {[] { build::timing_read(0, 0); }, "timing_read"},
        {[] { build::timing_write(0, 0, timing_data); }, "timing_write"},
        {[] { build::timing_apply(); }, "timing_apply"},
        {[] { build::remote_key(1); }, "remote_key"},
        {[] { build::picture_info(); }, "picture_info"},
        {[] { build::line_read(3); }, "line_read"},
        {[] { build::set_freeze(true); }, "set_freeze"},
    };
    for (const auto& [build_it, name] : built) {
        // Each builder's byte 0 must map back to the name it was listed with.
        build_it();
        EXPECT_EQ(devicelink::command_name(command_frame[0]), name);
    }
    EXPECT_EQ(devicelink::command_name(devicelink::status_poll[0]), "status_poll");
    // Codes absent from the table: lookup gives nullptr and the name unknown.
    for (std::uint8_t unused : {0x03, 0x07, 0x0A, 0x0C, 0x0E, 0x17, 0xFF}) {
        EXPECT_EQ(devicelink::find_command(unused), nullptr) << int(unused);
        EXPECT_EQ(devicelink::command_name(unused), "unknown");
    }
}

struct decode_case {
    frame bytes;
    std::vector<std::uint8_t> reply;  // input report, report ID first; empty: none given
    bool data;
    const char* line;
};

TEST(command_decoder, turns_a_frame_and_its_reply_into_one_line)
{
    // Replies start with report ID 0; D0 01 reads little-endian as base 0x01D0.
    const std::vector<std::uint8_t> base{0, 0xD0, 0x01, 0, 0, 0, 0, 0, 0};
    const std::vector<std::uint8_t> timing{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Ready flag 1, then 34 12 giving checksum 0x1234.
    const std::vector<std::uint8_t> checksum{0, 0x01, 0x34, 0x12};
    // 80 02 is 640 and E0 01 is 480, then fpga 2 and signal 0x01.
    const std::vector<std::uint8_t> picture{0, 0x80, 0x02, 0xE0, 0x01, 0x02, 0x01, 0, 0};
    // Replies shown raw print eight bytes, zero-filled past the bytes given.
    const std::vector<std::uint8_t> ack{0, 0x11, 0x01};
    const std::vector<decode_case> cases{
        {{0x01, 0, 0x00, 0x80, 0x0F, 0x08, 0, 0}, {}, false, "write_start address=0x0F8000 length=8"},
        {{0x04, 0, 0x00, 0x10, 0x1F, 0x55, 0xAA, 0x55}, {}, false, "erase_sector address=0x1F1000 pattern=55,AA,55"},
        {{0x06, 0, 0x00, 0x10, 0x1F, 0xF8, 0x0F, 0x00}, {}, false, "checksum_request address=0x1F1000 count=4088"},
        {{}, checksum, false, "status_poll => ready=1 checksum=0x1234"},
        {{0x0F, 1, 9, 9, 9, 9, 9, 9}, base, false, "timing_mode enter=1 => base=0x01D0"},
        {{0x10, 0, 0xF8, 0x01, 9, 9, 9, 9},
         timing,
         false,
         "timing_read address=0x01F8 => data=01,02,03,04,05,06,07,08"},
        {{0x11, 0, 0x12, 0x02, 0x23, 0x01, 0, 0},
         ack,
         false,
         "timing_write address=0x0212 data=23,01,00,00 => 11 01 00 00 00 00 00 00"},
        {{0x12, 0, 0x12, 0x02, 0x23, 0x01, 0, 0}, {}, false, "timing_apply"},
        {{0x13, 0x4B, 9, 9, 9, 9, 9, 9}, {}, false, "remote_key key=0x4B"},
        {{0x14, 1, 9, 9, 9, 9, 9, 9}, picture, false, "picture_info => h=640 v=480 fpga=2 signal=0x01"},
        {{0x15, 30, 9, 9, 9, 9, 9, 9}, {}, false, "line_read reports=30"},
        {{0x16, 0, 9, 9, 9, 9, 9, 9}, {}, false, "set_freeze freeze=0"},
        {{0x0B, 0, 1, 2, 3, 4, 5, 6}, {}, false, "mcu_write"},
        {{0x02, 0, 0, 0, 0, 0, 0, 0}, {0, 'Z', '3'}, false, "presence_query => answer=5A,33,00,00,00,00,00,00"},
        {{0x11, 0, 0x12, 0x02, 0x23, 0x01, 0, 0}, {}, true, "data 11 00 12 02 23 01 00 00"},
        {{0x07, 1, 2, 3, 4, 5, 6, 7}, {}, false, "unknown 07 01 02 03 04 05 06 07"},
    };
    for (const decode_case& c : cases) {
        EXPECT_EQ(devicelink::decode_frame(c.bytes, c.reply, c.data), c.line);
        // decode_report takes the output report, ID 0 then the frame, and must yield the same line
        // as decode_frame.
        std::vector<std::uint8_t> report{0};
        report.insert(report.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(devicelink::decode_report(report, c.reply, c.data), c.line);
    }
}

TEST(command_decoder, trace_line_is_the_name_in_sixteen_columns_then_the_bytes)
{
    // The name is padded to 16 columns and followed by one space: checksum_request fills all 16,
    // timing_read gets five spaces of padding.
    EXPECT_EQ(devicelink::frame_line({0x10, 0, 0xF8, 0x01, 0, 0, 0, 0}, false),
              "timing_read      10 00 F8 01 00 00 00 00");
    EXPECT_EQ(devicelink::frame_line({0x06, 0, 0, 0x10, 0x1F, 0xF8, 0x0F, 0}, false),
              "checksum_request 06 00 00 10 1F F8 0F 00");
    EXPECT_EQ(devicelink::frame_line({0x06, 1, 2, 3, 4, 5, 6, 7}, true), "data             06 01 02 03 04 05 06 07");
    EXPECT_EQ(devicelink::frame_line({0x09, 0, 0, 0, 0, 0, 0, 0}, false), "unknown          09 00 00 00 00 00 00 00");
}

}  // namespace
