// The timing session as every front end runs it: once the unit has gone away
// in the middle of a step, the session sends nothing more, and the table holds
// what the unit last received.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/timing.h"
#include "support/virtual_unit.h"
#include "timing/session.h"

namespace {

using timing::session_result;

int h2pos()
{
    return timing::timing_value(timing::timing_parameters[0]);
}

class timing_session : public testing_support::virtual_unit_test {
protected:
    void SetUp() override
    {
        virtual_unit_test::SetUp();
        timing::timing_table.fill(0);
        ASSERT_EQ(timing::open_timing_session(timing::answer_check::stop), session_result::done);
        unit.log.clear();
    }
    // The cable out and back in when the unit has received its n-th frame since the log was cleared.
    void pull_at(std::size_t n)
    {
        unit.trace = [this, n](const std::string&) {
            if (unit.log.size() == n) {
                platform.unplug(unit);
                platform.plug_back(unit);
            }
        };
    }
};

TEST_F(timing_session, a_change_the_unit_never_took_is_put_back_and_the_session_sends_nothing_more)
{
    struct step_case {
        const char* step;
        std::size_t pulled_at;  // frames the unit received before it went
        std::function<session_result()> run;
    };
    const timing::timing_file file = timing::timing_file_from_bytes(std::vector<std::uint8_t>(256, 1));
    const std::vector<step_case> cases{
        {"a change, at its block", 1, [] { return timing::change_timing_value(0, h2pos() + 1); }},
        {"a change, at its apply", 2, [] { return timing::change_timing_value(0, h2pos() + 1); }},
        {"a data load, at its tenth block", 10, [&file] { return timing::load_timing_data(&file); }},
        {"a data load, at its apply", 20, [&file] { return timing::load_timing_data(&file); }},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_EQ(timing::open_timing_session(timing::answer_check::stop), session_result::done);
        const int before = h2pos();
        unit.log.clear();
        pull_at(c.pulled_at);
        EXPECT_EQ(c.run(), session_result::lost_unit);
        unit.trace = nullptr;
        EXPECT_EQ(unit.log.size(), c.pulled_at);
        EXPECT_TRUE(timing::timing_session_lost());
        if (c.pulled_at <= 2) {
            EXPECT_EQ(h2pos(), before);
        }

        // The unit that came back is not in timing access: nothing reaches it.
        EXPECT_EQ(timing::change_timing_value(1, 123), session_result::lost_unit);
        EXPECT_EQ(timing::load_timing_data(&file), session_result::lost_unit);
        EXPECT_EQ(timing::apply_timing_data(), session_result::lost_unit);
        EXPECT_EQ(timing::close_timing_session(), session_result::lost_unit);
        EXPECT_EQ(unit.log.size(), c.pulled_at);
        EXPECT_EQ(unit.timing.mode_leaves, 0u);
    }
}

TEST_F(timing_session, a_refused_file_and_a_value_already_held_send_nothing)
{
    const timing::timing_file short_file = timing::timing_file_from_bytes(std::vector<std::uint8_t>(255, 0));
    EXPECT_EQ(timing::load_timing_data(&short_file), session_result::refused);
    const int held = timing::timing_value(timing::timing_parameters[2]);
    EXPECT_EQ(timing::change_timing_value(2, held), session_result::unchanged);
    EXPECT_TRUE(unit.log.empty());
    EXPECT_EQ(timing::change_timing_value(2, held + 1), session_result::done);
    EXPECT_EQ(sim::timing_value12(unit.timing, timing::timing_parameters[2].low_entry),
              static_cast<unsigned>(held + 1));
    EXPECT_EQ(timing::close_timing_session(), session_result::done);
    EXPECT_FALSE(unit.timing.in_timing_mode);
    EXPECT_EQ(unit.timing.mode_leaves, 1u);
}

}  // namespace
