// The windows on an X11 screen of 1024x600 (no window manager: a title bar is
// allowed for).
#include <gtest/gtest.h>

#include "support/small_screen_cases.h"

namespace {

class small_x11_screen : public testing_support::small_screen_cases {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet("ZOVA_NO_XVFB")) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed: the small screen is not tried on X11";
        }
        small_screen_cases::SetUp();
    }
};

TEST_F(small_x11_screen, every_remote_key_can_be_reached)
{
    every_remote_key_can_be_reached();
}

TEST_F(small_x11_screen, windows_that_fit_keep_their_design)
{
    windows_that_fit_keep_their_design();
}

}  // namespace
