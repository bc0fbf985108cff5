#pragma once
// How long one step takes: the glide of a walker from one tile to the next, which is also the time
// the server waits before it accepts that walker's next step. The player's predicted steps, the
// confirmed steps of every creature and the re-send test of a held walking key all time their
// steps here.
//
// Plain values only.

#include <array>
#include <chrono>
#include <cstdint>

#include "core/types.hpp"

namespace kavra::app {

// A glide time. Whole milliseconds: the formula never yields fractions.
using StepDuration = std::chrono::milliseconds;

// The ground speed that a missing or zero ground speed stands for.
inline constexpr std::uint32_t k_fallback_ground_speed = 150;

// Direction codes 4 to 7 are the diagonals.
constexpr bool is_diagonal(core::Direction direction) { return static_cast<std::uint8_t>(direction) >= 4; }

// One step in a direction, in map units (y grows southwards). A step never changes the floor.
struct StepOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  friend bool operator==(const StepOffset&, const StepOffset&) = default;
};

// Indexed by the direction's code; a code past 7 (never produced by the client) gives no offset.
constexpr StepOffset step_offset(core::Direction direction) {
  constexpr std::array<StepOffset, 8> k_offsets = {{
      {0, -1},
      {1, 0},
      {0, 1},
      {-1, 0},  // North, East, South, West
      {1, -1},
      {1, 1},
      {-1, 1},
      {-1, -1},  // NorthEast, SouthEast, SouthWest, NorthWest
  }};
  const auto code = static_cast<std::uint8_t>(direction);
  return code < k_offsets.size() ? k_offsets[code] : StepOffset{};
}

// The position one step from `from` in `direction`, on the same floor.
constexpr core::Position step_destination(core::Position from, core::Direction direction) {
  const StepOffset offset = step_offset(direction);
  return {from.x + offset.dx, from.y + offset.dy, from.z};
}

// Whose step is timed: the player's own speed 0 means "not known yet" and has fixed times; a
// creature's speed below 2 counts as 1.
enum class Walker : std::uint8_t { Player, Creature };

// The glide time of one step: ground speed G (0 for none: counts as 150) and walker speed S give
// t = max(50, 50 × ceil(floor(G × 1000 ÷ S) ÷ 50)) ms for a straight step and t × 5 ÷ 2 (whole ms)
// for a diagonal one. The player at speed 0 takes 700 ms straight and 1750 ms diagonal.
StepDuration step_duration(core::Direction direction, std::uint32_t ground_speed, std::uint16_t speed, Walker walker);

inline StepDuration player_step_duration(core::Direction direction, std::uint32_t ground_speed, std::uint16_t speed) {
  return step_duration(direction, ground_speed, speed, Walker::Player);
}
inline StepDuration creature_step_duration(core::Direction direction, std::uint32_t ground_speed, std::uint16_t speed) {
  return step_duration(direction, ground_speed, speed, Walker::Creature);
}

}  // namespace kavra::app
