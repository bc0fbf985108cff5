#pragma once
// The small value types that the whole client shares: map positions, the eight directions and
// the layout dialect of the thing-type file. Plain values only; including this costs <string>.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kavra::core {

// A map coordinate: x grows east, y grows south, z is the floor.
struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int8_t z = 0;

  friend bool operator==(const Position&, const Position&) = default;
};

// "Position { x: 100, y: 200, z: 7 }", the form log lines print.
std::string debug_text(const Position& position);

// One of eight directions; the straight ones first, clockwise from north, then the diagonals.
// Tables indexed by a direction use these codes.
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

// The variant name ("NorthEast"); a code outside 0..7 prints as "Direction(<code>)".
std::string debug_text(Direction direction);

// The direction of a step vector in map units (dx grows east, dy grows south), by 45-degree
// sectors centred on the axes and the diagonals. A zero vector counts as East.
Direction direction_from_delta(std::int32_t dx, std::int32_t dy);

// Which layout of the thing-type file is read: the later one has a pattern-z byte in the frame
// block and its own attribute numbering.
enum class ClientVersion : std::uint8_t {
  Kavra772 = 0,
  Kavra740 = 1,
};

// The variant name ("Kavra772").
std::string debug_text(ClientVersion version);

}  // namespace kavra::core

// Hashes x, then y, then z with the standard library's hash; iteration order of maps keyed by
// positions carries no meaning.
template <>
struct std::hash<kavra::core::Position> {
  std::size_t operator()(const kavra::core::Position& p) const noexcept {
    std::size_t h = std::hash<std::int32_t>{}(p.x);
    h ^= std::hash<std::int32_t>{}(p.y) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= std::hash<std::int8_t>{}(p.z) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
  }
};
