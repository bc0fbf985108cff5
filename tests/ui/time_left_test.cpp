/*
 * Checks the long and short texts for the time left until a moment in unsigned 32-bit Unix
 * seconds, given the current time.
 */
#include "ui/time_left.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace kavra::ui {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

constexpr std::uint32_t kNow = 1'700'000'000;

system_clock::time_point left_at(std::int64_t unix_seconds) { return system_clock::time_point(seconds(unix_seconds)); }

struct TimeCase {
  std::int64_t left;
  const char* full;
  const char* short_form;
};

// The long form rounds down, so 59 seconds read "0h 0m", but the short form shows at least "1m"
// until the moment is reached.
TEST(TimeLeft, DaysAndHoursOrHoursAndMinutesRoundedDown) {
  const TimeCase cases[] = {
      {90'061, "1d 1h", "1d"}, {86'400, "1d 0h", "1d"},  {86'399, "23h 59m", "23h"}, {3'661, "1h 1m", "1h"},
      {3'600, "1h 0m", "1h"},  {3'599, "0h 59m", "59m"}, {119, "0h 1m", "1m"},       {60, "0h 1m", "1m"},
      {59, "0h 0m", "1m"},     {1, "0h 0m", "1m"},       {0, "ended", "ended"},      {-5'000, "ended", "ended"},
  };
  for (const TimeCase& c : cases) {
    const auto moment = static_cast<std::uint32_t>(kNow + c.left);
    EXPECT_EQ(format_time_left(moment, left_at(kNow)), c.full) << c.left;
    EXPECT_EQ(format_time_left_short(moment, left_at(kNow)), c.short_form) << c.left;
  }
}

// Without the clamp to 0, the first case would count 1,003,661 seconds and read "11d 14h".
TEST(TimeLeft, AClockBefore1970CountsAsTheStartOf1970) {
  EXPECT_EQ(format_time_left(3'661, left_at(-1'000'000)), "1h 1m");
  EXPECT_EQ(format_time_left_short(90'061, left_at(-1)), "1d");
  EXPECT_EQ(format_time_left(0, left_at(-1)), "ended");
}

// 4,294,967,295 seconds are 49,710 whole days and 23,295 seconds, hence 6 hours.
TEST(TimeLeft, TheLatestMomentFarAheadStaysInDays) {
  EXPECT_EQ(format_time_left(0xffffffffu, left_at(0)), "49710d 6h");
}

}  // namespace
}  // namespace kavra::ui
