#include "app/frame/step_timing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavra::app {

namespace {

constexpr std::uint64_t k_unknown_speed_straight_ms = 700;
constexpr std::uint64_t k_unknown_speed_diagonal_ms = 1750;

// A non-negative double to whole milliseconds: negative (and NaN) to 0, too large to the top.
std::uint64_t saturating_ms(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(value);
}

StepDuration to_duration(std::uint64_t ms) {
  constexpr auto k_max = static_cast<std::uint64_t>(std::numeric_limits<StepDuration::rep>::max());
  return StepDuration{static_cast<StepDuration::rep>(std::min(ms, k_max))};
}

}  // namespace

StepDuration step_duration(core::Direction direction, std::uint32_t ground_speed, std::uint16_t speed, Walker walker) {
  const bool diagonal = is_diagonal(direction);
  if (walker == Walker::Player && speed == 0) {
    return StepDuration{diagonal ? k_unknown_speed_diagonal_ms : k_unknown_speed_straight_ms};
  }
  // Only a creature can still have a speed below 2 here (the player's 1 stays 1).
  const double walker_speed = speed < 2 ? 1.0 : static_cast<double>(speed);
  const double ground = ground_speed > 0 ? static_cast<double>(ground_speed) * 1000.0
                                         : static_cast<double>(k_fallback_ground_speed) * 1000.0;
  const double base = std::floor(ground / walker_speed);
  const std::uint64_t straight = saturating_ms(std::max(50.0, 50.0 * std::ceil(base / 50.0)));
  if (!diagonal) return to_duration(straight);
  // Whole milliseconds: the fraction of a half is dropped. The straight time is at most
  // 65,535,000 ms, far from overflowing here.
  return to_duration(straight / 2 * 5 + (straight % 2) * 5 / 2);
}

}  // namespace kavra::app
