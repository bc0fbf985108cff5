/*
 * Turns the shared value types into log text and a step vector into one of eight directions; each
 * function works from its arguments alone.
 */
#include "core/types.hpp"

#include <cmath>

#include <fmt/format.h>

namespace kavra::core {

std::string debug_text(const Position& position) {
  return fmt::format("Position {{ x: {}, y: {}, z: {} }}", position.x, position.y, static_cast<int>(position.z));
}

std::string debug_text(Direction direction) {
  switch (direction) {
    case Direction::North:
      return "North";
    case Direction::East:
      return "East";
    case Direction::South:
      return "South";
    case Direction::West:
      return "West";
    case Direction::NorthEast:
      return "NorthEast";
    case Direction::SouthEast:
      return "SouthEast";
    case Direction::SouthWest:
      return "SouthWest";
    case Direction::NorthWest:
      return "NorthWest";
  }
  // Reached by a value that matches no enumerator: code 9 gives "Direction(9)".
  return fmt::format("Direction({})", static_cast<unsigned>(direction));
}

Direction direction_from_delta(std::int32_t dx, std::int32_t dy) {
  // y is negated so that north is positive; a zero dy becomes -0.0, and atan2(-0.0, 0.0) is -0.0,
  // which is not below zero, so the zero vector lands in the East sector.
  double angle = std::atan2(-static_cast<double>(dy), static_cast<double>(dx));
  // Moves the negative half of atan2's range up a full turn, so (0, 1) goes from -90 to 270
  // degrees, which is South.
  if (angle < 0.0) angle += 6.283185307179586;
  const double degrees = angle * 57.29577951308232;
  // East straddles 0 degrees and so needs two tests. The later tests check only an upper bound, so
  // their ascending order matters: (2, -1) is about 26.6 degrees, NorthEast.
  if (degrees >= 337.5) return Direction::East;
  if (degrees < 22.5) return Direction::East;
  if (degrees < 67.5) return Direction::NorthEast;
  if (degrees < 112.5) return Direction::North;
  if (degrees < 157.5) return Direction::NorthWest;
  if (degrees < 202.5) return Direction::West;
  if (degrees < 247.5) return Direction::SouthWest;
  if (degrees < 292.5) return Direction::South;
  return Direction::SouthEast;
}

std::string debug_text(ClientVersion version) {
  switch (version) {
    case ClientVersion::Kavra772:
      return "Kavra772";
    case ClientVersion::Kavra740:
      return "Kavra740";
  }
  // Without a default label above, compilers can warn about an enumerator that has no case.
  return fmt::format("ClientVersion({})", static_cast<unsigned>(version));
}

}  // namespace kavra::core
