/*
 * Checks the hourly rate worked out from timed experience totals. Each test pushes totals in time
 * order, then ticks the history at a chosen moment; times are passed in, so no test waits. A rate
 * appears a minute after the first total or the last fall.
 */
#include "ui/exp_rate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kavra::ui {
namespace {

// An epoch far enough back that the ten-minute window can always be formed.
const ExpClock::time_point k_base = ExpClock::time_point{} + std::chrono::hours(1);

ExpClock::time_point at(double seconds) {
  return k_base + std::chrono::duration_cast<ExpClock::duration>(std::chrono::duration<double>(seconds));
}

TEST(ExpRate, NothingDuringTheFirstMinuteThenTheRate) {
  ExpHistory h;
  exp_history_push(h, 1000, at(0));
  exp_history_push(h, 1500, at(59));
  EXPECT_FALSE(exp_history_tick(h, at(59.9)));
  exp_history_push(h, 2000, at(120));
  // 1,000 gained in 120 seconds: 1,000 * 3,600 / 120 = 30,000 an hour.
  EXPECT_EQ(exp_history_tick(h, at(120)), 30000u);
}

TEST(ExpRate, SteadyGainOverTwentyMinutesCountsTheLastTenOnly) {
  ExpHistory h;
  // 10 per second for the first ten minutes, then 20 per second.
  std::uint64_t exp = 0;
  for (int s = 0; s <= 1200; ++s) {
    exp_history_push(h, exp, at(s));
    exp += s < 600 ? 10 : 20;
  }
  // From 6,000 at 600 s to 18,000 at 1,200 s is 20 a second; the whole run would average 15.
  EXPECT_EQ(exp_history_tick(h, at(1200)), 20u * 3600u);
}

TEST(ExpRate, FallingExperienceRestartsTheWarmUp) {
  ExpHistory h;
  exp_history_push(h, 1000, at(0));
  exp_history_push(h, 5000, at(100));
  ASSERT_TRUE(exp_history_tick(h, at(100)));
  exp_history_push(h, 4000, at(101));
  EXPECT_FALSE(exp_history_tick(h, at(150)));
  exp_history_push(h, 4600, at(161));
  // Counted from the fall at 101 s: 600 in 60 seconds is 10 a second.
  EXPECT_EQ(exp_history_tick(h, at(161)), 36000u);
}

TEST(ExpRate, NoGainGivesZero) {
  ExpHistory h;
  exp_history_push(h, 700, at(0));
  EXPECT_EQ(exp_history_tick(h, at(90)), 0u);
}

TEST(ExpRate, HugeGainClampsToTheLargestValue) {
  ExpHistory h;
  exp_history_push(h, 0, at(0));
  // An hour at this pace would be 60 times what 64 bits hold.
  exp_history_push(h, std::numeric_limits<std::uint64_t>::max(), at(60));
  EXPECT_EQ(exp_history_tick(h, at(60)), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace kavra::ui
