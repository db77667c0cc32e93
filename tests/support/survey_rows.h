// The rows the interface survey must give, compared field by field so that a
// failure names the interface and the field that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devicelink/link.h"

namespace testing_support {

struct survey_row {
    const char* path;
    std::uint16_t vendor, product, input, output;
    devicelink::interface_status status;
};

// Wrap in ASSERT_NO_FATAL_FAILURE to stop the test when the number of rows differs.
inline void expect_survey(const std::vector<devicelink::interface_entry>& entries,
                          const std::vector<survey_row>& expected)
{
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(entries[i].path, expected[i].path);
        EXPECT_EQ(entries[i].vendor, expected[i].vendor);
        EXPECT_EQ(entries[i].product, expected[i].product);
        EXPECT_EQ(entries[i].input_length, expected[i].input);
        EXPECT_EQ(entries[i].output_length, expected[i].output);
        EXPECT_EQ(entries[i].status, expected[i].status);
    }
}

}  // namespace testing_support
