// The size a window of a fixed design takes on a screen: its design where it
// fits with its frame, else the room there is, with a scroll bar's width or
// height added on the side that does not scroll where the screen has it.
#include <gtest/gtest.h>

#include "desktop/screen_fit.h"

namespace {

struct fit_case {
    const char* what;
    QSize designed;
    QRect available;
    QMargins frame;
    QSize expected;
};

TEST(screen_fit, a_window_keeps_its_design_where_it_fits_and_takes_the_room_where_not)
{
    constexpr int bar = 16;
    const fit_case cases[] = {
        {"remote on a large screen", {224, 579}, {0, 0, 1280, 1024}, {1, 30, 1, 3}, {224, 579}},
        {"remote exactly fitting", {224, 579}, {0, 0, 1024, 612}, {0, 30, 0, 3}, {224, 579}},
        {"remote on 1024x600 with a title bar", {224, 579}, {0, 0, 1024, 600}, {0, 30, 0, 3}, {240, 567}},
        {"remote beside a panel", {224, 579}, {0, 32, 1024, 568}, {0, 0, 0, 0}, {240, 568}},
        {"too wide only", {567, 300}, {0, 0, 500, 600}, {2, 20, 2, 2}, {496, 316}},
        {"too wide and too high", {800, 900}, {0, 0, 640, 480}, {0, 24, 0, 0}, {640, 456}},
    };
    for (const fit_case& c : cases) {
        EXPECT_EQ(desktop::fitted_size(c.designed, c.available, c.frame, bar), c.expected) << c.what;
    }
}

}  // namespace
