// The windows on a Wayland screen of 1024x600.
#include <gtest/gtest.h>

#include "support/small_screen_cases.h"

namespace {

// Runs the shared small-screen cases on Wayland. The cases themselves, and the screen they expect,
// come from the base fixture.
class small_wayland_screen : public testing_support::small_screen_cases {
protected:
    void SetUp() override
    {
        // This check comes before the base SetUp, so a skipped run does none of the base's setup.
        if (qEnvironmentVariableIsSet("ZOVA_NO_WESTON")) {
            GTEST_SKIP() << "weston is not installed: the small screen is not tried on Wayland";
        }
        small_screen_cases::SetUp();
    }
};

TEST_F(small_wayland_screen, every_remote_key_can_be_reached)
{
    every_remote_key_can_be_reached();
}

TEST_F(small_wayland_screen, windows_that_fit_keep_their_design)
{
    windows_that_fit_keep_their_design();
}

}  // namespace
