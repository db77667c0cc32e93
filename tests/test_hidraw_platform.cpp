/*
 * Checks devicelink::parse_hid_uevent against a table: each case pairs uevent text with the vendor
 * and product it should yield, or with none, and the test first compares whether a result came
 * back before comparing the two ids.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "devicelink/transport/hidraw_platform.h"

namespace {

struct uevent_case {
    const char* text;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> ids;
};

class hid_uevent : public ::testing::TestWithParam<uevent_case> {};

TEST_P(hid_uevent, vendor_and_product_come_from_the_hid_id_line)
{
    const uevent_case& c = GetParam();
    const auto got = devicelink::parse_hid_uevent(c.text);
    ASSERT_EQ(got.has_value(), c.ids.has_value()) << c.text;
    if (got) {
        EXPECT_EQ(got->vendor, c.ids->first);
        EXPECT_EQ(got->product, c.ids->second);
    }
}

// Only a line that begins with HID_ID= counts, as the third case shows: an HID_ID inside the
// HID_NAME value is passed over. A missing field, a non-hex digit, an empty field, a vendor past
// 16 bits or empty text gives no ids.
INSTANTIATE_TEST_SUITE_P(
    table, hid_uevent,
    ::testing::Values(
        uevent_case{"DRIVER=hid-generic\nHID_ID=0003:000017A7:00000001\nHID_NAME=unit\n", {{0x17A7, 0x0001}}},
        uevent_case{"HID_ID=0003:000004d8:00000000", {{0x04D8, 0x0000}}},
        uevent_case{"HID_NAME=HID_ID=0003:000017A7:00000001\nHID_ID=0005:0000046D:0000B342\n", {{0x046D, 0xB342}}},
        uevent_case{"DRIVER=hid-generic\nHID_NAME=no id\n", std::nullopt},
        uevent_case{"HID_ID=0003:000017A7\n", std::nullopt},
        uevent_case{"HID_ID=0003:000117A7:00000001\n", std::nullopt},  // vendor beyond 16 bits
        uevent_case{"HID_ID=0003:0000XYZW:00000001\n", std::nullopt},
        uevent_case{"HID_ID=0003::00000001\n", std::nullopt}, uevent_case{"", std::nullopt}));

}  // namespace
