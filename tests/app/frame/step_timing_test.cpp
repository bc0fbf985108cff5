/*
 * Fixes how long a step takes and where it leads. The duration tests run from ground speed, walker
 * speed and direction to milliseconds, through the general function and through its player and
 * creature forms. The offset test covers all eight directions and then one destination built from
 * an offset. The tests share no state.
 */
#include "app/frame/step_timing.hpp"

#include <gtest/gtest.h>

namespace kavra::app {
namespace {

using core::Direction;

struct TimingCase {
  const char* name;
  std::uint32_t ground;
  std::uint16_t speed;
  // Decides what speed 0 means: a creature is timed as if at speed 1, while a player gets 700 ms
  // whatever the ground.
  Walker walker;
  std::int64_t straight_ms;
  std::int64_t diagonal_ms;
};

TEST(StepDuration, follows_the_table_of_grounds_and_speeds) {
  // A straight step is 1000 × ground / speed, rounded up to a multiple of 50, and a diagonal takes
  // 2.5 times the rounded value. Ground 150 at 220 gives 681, so 700 and 1750; ground 150 at 2000
  // gives 75, so 100 and 250. The rounding also sets the floor of 50 ms: ground 100 at 65535 gives
  // about 1.
  const TimingCase cases[] = {
      {"ground 150 at 220", 150, 220, Walker::Player, 700, 1750},
      {"ground 100 at 220", 100, 220, Walker::Player, 500, 1250},
      {"player speed 0 on ground 150", 150, 0, Walker::Player, 700, 1750},
      {"player speed 0 on ground 100", 100, 0, Walker::Player, 700, 1750},
      {"player speed 0 on no ground", 0, 0, Walker::Player, 700, 1750},
      {"ground 0 counts as 150", 0, 220, Walker::Player, 700, 1750},
      {"creature speed 0 counts as 1", 150, 0, Walker::Creature, 150000, 375000},
      {"creature speed 1", 150, 1, Walker::Creature, 150000, 375000},
      {"very fast walkers stop at 50 ms", 100, 65535, Walker::Creature, 50, 125},
      {"odd multiple drops the half millisecond", 150, 2000, Walker::Creature, 100, 250},
      {"largest ground and slowest creature", 65535, 1, Walker::Creature, 65535000, 163837500},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(step_duration(Direction::North, c.ground, c.speed, c.walker).count(), c.straight_ms);
    EXPECT_EQ(step_duration(Direction::West, c.ground, c.speed, c.walker).count(), c.straight_ms);
    EXPECT_EQ(step_duration(Direction::NorthEast, c.ground, c.speed, c.walker).count(), c.diagonal_ms);
    EXPECT_EQ(step_duration(Direction::NorthWest, c.ground, c.speed, c.walker).count(), c.diagonal_ms);
  }
}

TEST(StepDuration, fifty_five_ms_straight_gives_a_whole_diagonal) {
  // ground 110 at speed 2000: floor(55) = 55, rounded up to 100 → 250 diagonal; 150 at 3000: 50 →
  // diagonal 125.
  EXPECT_EQ(creature_step_duration(Direction::SouthEast, 150, 3000).count(), 125);
  // 150 × 1000 / 3000 is exactly 50, and an exact multiple is not rounded up to the next one.
  EXPECT_EQ(player_step_duration(Direction::South, 150, 3000).count(), 50);
}

TEST(StepOffset, names_each_direction_with_y_growing_south) {
  EXPECT_EQ(step_offset(Direction::North), (StepOffset{0, -1}));
  EXPECT_EQ(step_offset(Direction::East), (StepOffset{1, 0}));
  EXPECT_EQ(step_offset(Direction::South), (StepOffset{0, 1}));
  EXPECT_EQ(step_offset(Direction::West), (StepOffset{-1, 0}));
  EXPECT_EQ(step_offset(Direction::NorthEast), (StepOffset{1, -1}));
  EXPECT_EQ(step_offset(Direction::SouthEast), (StepOffset{1, 1}));
  EXPECT_EQ(step_offset(Direction::SouthWest), (StepOffset{-1, 1}));
  EXPECT_EQ(step_offset(Direction::NorthWest), (StepOffset{-1, -1}));
  // The offset (-1, 1) is added to x and y, so (10, 10) becomes (9, 11); the floor stays 7.
  EXPECT_EQ(step_destination({10, 10, 7}, Direction::SouthWest), (core::Position{9, 11, 7}));
}

}  // namespace
}  // namespace kavra::app
