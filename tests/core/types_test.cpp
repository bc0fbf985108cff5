/*
 * Fixes the observable form of the basic value types: their debug text, numeric codes, equality
 * and hashing, and how a step on the map becomes a direction. The codes and names are compared
 * literally, so reordering or renaming an enumerator fails here.
 */
#include "core/types.hpp"

#include <unordered_set>

#include <gtest/gtest.h>

namespace kavra::core {
namespace {

TEST(PositionTest, debug_text_is_structure_form_with_signed_floor) {
  EXPECT_EQ(debug_text(Position{5, 5, 7}), "Position { x: 5, y: 5, z: 7 }");
  EXPECT_EQ(debug_text(Position{100, 200, -1}), "Position { x: 100, y: 200, z: -1 }");
  EXPECT_EQ(debug_text(Position{-3, 70000, 15}), "Position { x: -3, y: 70000, z: 15 }");
}

TEST(PositionTest, equal_positions_hash_alike_and_fields_tell_them_apart) {
  // Four entries leave three, because the repeated position must hash and compare equal. {2, 1, 3}
  // holds the same numbers in another order and must stay separate.
  std::unordered_set<Position> set{{1, 2, 3}, {1, 2, 3}, {2, 1, 3}, {1, 2, 4}};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(Position{2, 1, 3}));
  EXPECT_NE((Position{1, 2, 3}), (Position{1, 2, -3}));
}

TEST(DirectionTest, codes_and_debug_names) {
  struct Case {
    Direction direction;
    int code;
    const char* name;
  };
  // The diagonals come after the four straight directions, so a code is not a position around the
  // compass: adding 1 to North gives East, not NorthEast.
  const Case cases[] = {{Direction::North, 0, "North"},         {Direction::East, 1, "East"},
                        {Direction::South, 2, "South"},         {Direction::West, 3, "West"},
                        {Direction::NorthEast, 4, "NorthEast"}, {Direction::SouthEast, 5, "SouthEast"},
                        {Direction::SouthWest, 6, "SouthWest"}, {Direction::NorthWest, 7, "NorthWest"}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.direction), c.code);
    EXPECT_EQ(debug_text(c.direction), c.name);
  }
  static_assert(sizeof(Direction) == 1);
}

TEST(DirectionTest, direction_from_delta_picks_the_sector) {
  struct Case {
    int dx, dy;
    Direction expected;
  };
  // Negative dy means north, so the angle is taken from (-dy, dx), counter-clockwise from east,
  // with negative results moved up by 360. Each direction owns 45 degrees around its own axis. For
  // (2, -1) the angle is 26.57, past the 22.5 border, so it is NorthEast; (1, 3) gives 288.4,
  // short of 292.5, so it is still South.
  const Case cases[] = {
      {0, 0, Direction::East},  // atan2(-0.0, 0.0) is -0.0, not below zero
      {1, 0, Direction::East},       {0, -1, Direction::North},     {-1, 0, Direction::West},
      {0, 1, Direction::South},      {1, -1, Direction::NorthEast}, {-1, -1, Direction::NorthWest},
      {-1, 1, Direction::SouthWest}, {1, 1, Direction::SouthEast},  {2, -1, Direction::NorthEast},  // 26.57 degrees
      {3, -1, Direction::East},                                                                     // 18.43 degrees
      {-5, 1, Direction::West},                                                                     // 191.3 degrees
      {3, 1, Direction::East},       // 341.57 degrees, past 337.5
      {1, 3, Direction::South},      // 288.4 degrees
      {1, 2, Direction::SouthEast},  // 296.6 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(direction_from_delta(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
  }
}

TEST(ClientVersionTest, codes_and_debug_names) {
  // Kavra772 holds code 0, so a zero-initialised ClientVersion means that one.
  EXPECT_EQ(static_cast<int>(ClientVersion::Kavra772), 0);
  EXPECT_EQ(static_cast<int>(ClientVersion::Kavra740), 1);
  EXPECT_EQ(debug_text(ClientVersion::Kavra772), "Kavra772");
  EXPECT_EQ(debug_text(ClientVersion::Kavra740), "Kavra740");
}

}  // namespace
}  // namespace kavra::core
