// What the flash of a virtual unit must hold after a package was written, for
// the window, the command line and the hidraw tests alike.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sim/flash.h"
#include "sim/unit.h"
#include "support/build_paths.h"

namespace testing_support {

// The three images of a package of an application binary, a program HEX file
// and a short boot HEX file (4080 bytes of data), each where its kind puts it
// and padded with zeros to the length written.
inline void expect_three_images(const sim::unit& u, const std::vector<std::uint8_t>& app,
                                const std::vector<std::uint8_t>& prog, const std::vector<std::uint8_t>& boot)
{
    auto app_written = app;
    app_written.resize(40008, 0x00);
    EXPECT_EQ(sim::flash_bytes(u, 0xE8000, 40008), app_written);
    // Records at 0x7D80 and above are not taken.
    auto prog_written = std::vector<std::uint8_t>(prog.begin(), prog.begin() + 0x7D80);
    prog_written.resize(32760, 0);
    EXPECT_EQ(sim::flash_bytes(u, 0xF8000, 32760), prog_written);
    auto boot_written = std::vector<std::uint8_t>(boot.begin(), boot.begin() + 4080);
    boot_written.resize(4088, 0);
    EXPECT_EQ(sim::flash_bytes(u, 0x1F1000, 4088), boot_written);
}

// The example package's application image in the flash and its one write of
// the microcontroller. Wrap in ASSERT_NO_FATAL_FAILURE to stop the test when
// either is missing.
inline void expect_example_package_written(const sim::unit& u)
{
    QFile bin(testing_support::source_path("examples/app.bin"));
    ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
    const QByteArray app = bin.readAll();
    EXPECT_EQ(sim::flash_bytes(u, 0xE8000, app.size()), std::vector<std::uint8_t>(app.begin(), app.end()));
    ASSERT_EQ(u.flash.mcu_writes.size(), 1u);
    EXPECT_EQ(u.flash.mcu_writes[0], (std::array<std::uint8_t, 8>{0x0B, 0x00, 0x00, 0x80, 0x0F, 0xF8, 0x7F, 0x00}));
}

}  // namespace testing_support
