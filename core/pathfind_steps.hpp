#pragma once
// What the searches of core/pathfind share: the neighbour order, step costs and the estimate.

#include <array>
#include <cstdint>
#include <limits>

#include "core/pathfind.hpp"
#include "core/types.hpp"

namespace kavra::core::pathfind_detail {

// The neighbours in the order they are visited, with the direction of the step into each.
struct Step {
  std::int8_t dx;
  std::int8_t dy;
  Direction dir;
};
inline constexpr std::array<Step, 8> k_steps = {{
    {-1, -1, Direction::NorthWest},
    {-1, 0, Direction::West},
    {-1, 1, Direction::SouthWest},
    {0, -1, Direction::North},
    {0, 1, Direction::South},
    {1, -1, Direction::NorthEast},
    {1, 0, Direction::East},
    {1, 1, Direction::SouthEast},
}};

inline bool is_diagonal(Direction dir) { return static_cast<std::uint8_t>(dir) >= 4; }

// The step of a direction.
inline const Step& step_of(Direction dir) {
  for (const Step& s : k_steps) {
    if (s.dir == dir) return s;
  }
  return k_steps[0];
}

inline constexpr std::uint32_t k_u32_max = std::numeric_limits<std::uint32_t>::max();

inline std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum < a ? k_u32_max : sum;
}

// `unit` per tile of Manhattan distance; saturates instead of wrapping.
inline std::uint32_t heuristic(std::int32_t x, std::int32_t y, Position goal, std::uint32_t unit) {
  const auto abs_diff = [](std::int32_t a, std::int32_t b) {
    const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
  };
  const std::uint64_t sum = abs_diff(goal.x, x) + abs_diff(goal.y, y);
  if (sum > k_u32_max) return k_u32_max;
  const std::uint64_t product = sum * unit;
  return product > k_u32_max ? k_u32_max : static_cast<std::uint32_t>(product);
}

}  // namespace kavra::core::pathfind_detail
