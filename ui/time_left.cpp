/*
 * Counts the whole seconds left until a moment and splits them into units by integer division, so
 * each unit rounds down. Both formats share that count, where zero means the moment is reached or
 * passed.
 */
#include "ui/time_left.hpp"

#include <algorithm>
#include <string>

namespace kavra::ui {

namespace {

constexpr std::uint64_t kDay = 86'400;
constexpr std::uint64_t kHour = 3'600;
constexpr std::uint64_t kMinute = 60;

std::uint64_t seconds_left(std::uint32_t moment, std::chrono::system_clock::time_point now) {
  const std::int64_t since_1970 = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::int64_t now_seconds = std::max<std::int64_t>(since_1970, 0);
  // Signed 64-bit operands hold both values, so a past moment gives a negative number here instead
  // of wrapping to a huge time left.
  const std::int64_t left = static_cast<std::int64_t>(moment) - now_seconds;
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

}  // namespace

std::string format_time_left(std::uint32_t moment, std::chrono::system_clock::time_point now) {
  const std::uint64_t left = seconds_left(moment, now);
  if (left == 0) return "ended";
  // 183,600 seconds: 2 days, and the remaining 10,800 give 3 hours, "2d 3h".
  if (left >= kDay) return std::to_string(left / kDay) + "d " + std::to_string(left % kDay / kHour) + "h";
  return std::to_string(left / kHour) + "h " + std::to_string(left % kHour / kMinute) + "m";
}

std::string format_time_left(std::uint32_t moment) {
  return format_time_left(moment, std::chrono::system_clock::now());
}

std::string format_time_left_short(std::uint32_t moment, std::chrono::system_clock::time_point now) {
  const std::uint64_t left = seconds_left(moment, now);
  if (left == 0) return "ended";
  // The remainder is dropped: 172,799 seconds still read "1d".
  if (left >= kDay) return std::to_string(left / kDay) + "d";
  if (left >= kHour) return std::to_string(left / kHour) + "h";
  // 59 / 60 is 0, raised to 1 so that a moment still ahead never reads "0m".
  return std::to_string(std::max<std::uint64_t>(left / kMinute, 1)) + "m";
}

std::string format_time_left_short(std::uint32_t moment) {
  return format_time_left_short(moment, std::chrono::system_clock::now());
}

}  // namespace kavra::ui
