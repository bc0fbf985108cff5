#pragma once
// The small value types that the whole client shares.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kavra::core {

// A map coordinate: x grows east, y grows south, z is the floor.
struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int8_t z = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

// One of eight directions; the straight ones first, clockwise from north, then the diagonals.
enum class Direction : std::uint8_t {
  North = 0,
  East = 1,
  South = 2,
  West = 3,
  NorthEast = 4,
  SouthEast = 5,
  SouthWest = 6,
  NorthWest = 7,
};

}  // namespace kavra::core

template <>
struct std::hash<kavra::core::Position> {
  std::size_t operator()(const kavra::core::Position& p) const noexcept {
    std::size_t h = std::hash<std::int32_t>{}(p.x);
    h ^= std::hash<std::int32_t>{}(p.y) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<std::int8_t>{}(p.z) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
  }
};
