#include "core/pathfind.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kavra::core {
namespace {

using D = Direction;

// A floor of tiles drawn as text rows: '.' open ground, '#' not walkable, '~' walkable but to be
// avoided by routes, ' ' no tile at all. Row 0 is y 0, column 0 is x 0; the floor is z 7. With
// `open_everywhere` every position off the drawing is open ground too.
class GridTerrain : public PathTerrain {
 public:
  explicit GridTerrain(std::vector<std::string> rows, std::uint32_t speed = 100, bool open_everywhere = false)
      : rows_(std::move(rows)), speed_(speed), open_everywhere_(open_everywhere) {}

  GridTerrain& speed_at(std::int32_t x, std::int32_t y, std::uint32_t speed) {
    speeds_[key(x, y)] = speed;
    return *this;
  }

  bool walkable(Position p) const override {
    const char c = at(p);
    return c == '.' || c == '~';
  }
  bool passable_for_path(Position p) const override { return at(p) == '.'; }
  std::uint32_t ground_speed(Position p) const override {
    if (auto it = speeds_.find(key(p.x, p.y)); it != speeds_.end()) return it->second;
    return at(p) == ' ' ? k_default_ground_speed : speed_;
  }

 private:
  static std::int64_t key(std::int32_t x, std::int32_t y) { return (std::int64_t{x} << 32) ^ std::uint32_t(y); }
  char at(Position p) const {
    if (p.z != 7) return ' ';
    if (p.y >= 0 && p.y < std::int32_t(rows_.size()) && p.x >= 0 && p.x < std::int32_t(rows_[p.y].size())) {
      return rows_[p.y][p.x];
    }
    return open_everywhere_ ? '.' : ' ';
  }
  std::vector<std::string> rows_;
  std::uint32_t speed_;
  bool open_everywhere_;
  std::unordered_map<std::int64_t, std::uint32_t> speeds_;
};

// The same terrain answering whole blocks at once, as the map store does, from its tile answers.
class BlockAnswers : public PathTerrain {
 public:
  explicit BlockAnswers(const PathTerrain& inner) : inner_(inner) {}
  bool walkable(Position p) const override { return inner_.walkable(p); }
  bool passable_for_path(Position p) const override { return inner_.passable_for_path(p); }
  std::uint32_t ground_speed(Position p) const override { return inner_.ground_speed(p); }
  bool fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z, std::int32_t side,
                         std::span<std::uint32_t> speeds) const override {
    for (std::int32_t i = 0; i < side; ++i) {
      for (std::int32_t j = 0; j < side; ++j) {
        speeds[static_cast<std::size_t>(i * side + j)] =
            inner_.entry_speed(Position{x + i, y + j, z}).value_or(k_blocked_entry);
      }
    }
    return true;
  }

 private:
  const PathTerrain& inner_;
};

// The route found when the terrain is asked tile by tile, checked to be the one found when it
// answers whole blocks.
std::expected<Route, PathError> find_path_both_ways(Position start, Position goal, const PathTerrain& terrain,
                                                    GoalRule rule) {
  const auto by_tiles = kavra::core::find_path(start, goal, terrain, rule);
  EXPECT_EQ(kavra::core::find_path(start, goal, BlockAnswers(terrain), rule), by_tiles)
      << "from " << start.x << "," << start.y << " to " << goal.x << "," << goal.y;
  return by_tiles;
}

Position at(std::int32_t x, std::int32_t y) { return Position{x, y, 7}; }

// Where a route leads and what it costs on a terrain (diagonals at three times the cost).
std::pair<Position, std::uint64_t> walk(const GridTerrain& terrain, Position from, const Route& route) {
  std::uint64_t cost = 0;
  for (Direction d : route) {
    static constexpr int dx[] = {0, 1, 0, -1, 1, 1, -1, -1};
    static constexpr int dy[] = {-1, 0, 1, 0, -1, 1, 1, -1};
    const auto i = static_cast<int>(d);
    from.x += dx[i];
    from.y += dy[i];
    cost += std::uint64_t{std::max(terrain.ground_speed(from), k_min_step_cost)} * (i >= 4 ? 3 : 1);
  }
  return {from, cost};
}

std::vector<std::string> open_square(int side) { return std::vector<std::string>(side, std::string(side, '.')); }

TEST(FindPath, SameAndDifferentFloorAreRefusedBeforeSearching) {
  const GridTerrain terrain(open_square(5));
  EXPECT_EQ(find_path_both_ways(at(2, 2), at(2, 2), terrain, GoalRule::Walkable).error(), PathError::SamePosition);
  EXPECT_EQ(find_path_both_ways(at(2, 2), Position{2, 2, 6}, terrain, GoalRule::Walkable).error(),
            PathError::DifferentFloor);
}

TEST(FindPath, ErrorsHaveTheirVariantNamesAsDebugText) {
  EXPECT_EQ(debug_text(PathError::SamePosition), "SamePosition");
  EXPECT_EQ(debug_text(PathError::DifferentFloor), "DifferentFloor");
  EXPECT_EQ(debug_text(PathError::GoalBlocked), "GoalBlocked");
  EXPECT_EQ(debug_text(PathError::NoPath), "NoPath");
  EXPECT_EQ(debug_text(PathError::TooFar), "TooFar");
}

struct BlockedGoalCase {
  const char* name;
  std::vector<std::string> rows;
  Position goal;
  GoalRule rule;
  std::expected<Route, PathError> expected;
};

TEST(FindPath, AGoalThatCannotBeEnteredEndsTheRouteBesideIt) {
  // Start at (0, 0) in a one-row corridor.
  const std::vector<BlockedGoalCase> cases = {
      {"wall one step away", {".#.."}, at(1, 0), GoalRule::Walkable, std::unexpected(PathError::GoalBlocked)},
      {"missing tile one step away", {". .."}, at(1, 0), GoalRule::Walkable, std::unexpected(PathError::GoalBlocked)},
      {"avoided tile one step away, strict",
       {".~.."},
       at(1, 0),
       GoalRule::WalkablePassable,
       std::unexpected(PathError::GoalBlocked)},
      {"avoided tile one step away, lenient", {".~.."}, at(1, 0), GoalRule::Walkable, Route{D::East}},
      {"wall three steps away", {"...#"}, at(3, 0), GoalRule::Walkable, Route{D::East, D::East}},
      {"avoided tile three steps away, strict",
       {"...~"},
       at(3, 0),
       GoalRule::WalkablePassable,
       Route{D::East, D::East}},
      // The goal is entered whatever the tile queries say, even when it blocks routes.
      {"avoided tile three steps away, lenient",
       {"...~"},
       at(3, 0),
       GoalRule::Walkable,
       Route{D::East, D::East, D::East}},
  };
  for (const auto& c : cases) {
    const GridTerrain terrain(c.rows);
    EXPECT_EQ(find_path_both_ways(at(0, 0), c.goal, terrain, c.rule), c.expected) << c.name;
  }
}

TEST(FindPath, DiagonalStepsCostThreeStraightOnes) {
  const GridTerrain terrain(open_square(7));
  const auto route = find_path_both_ways(at(2, 2), at(4, 4), terrain, GoalRule::Walkable);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->size(), 4u);
  for (Direction d : *route) EXPECT_LT(static_cast<int>(d), 4) << "a diagonal step was taken";
  EXPECT_EQ(walk(terrain, at(2, 2), *route), std::make_pair(at(4, 4), std::uint64_t{400}));
}

TEST(FindPath, StepCostsComeFromTheGroundSpeedWithAFloorOf50) {
  // Two ways from (0, 1) to (2, 1): straight through (1, 1), or round through row 0.
  struct Case {
    std::uint32_t middle_speed;
    Route expected;
  };
  const std::vector<Case> cases = {
      {10, {D::East, D::East}},   // counts as 50
      {290, {D::East, D::East}},  // 290 + 100 < 100 + 100 + 100 + 100
      {310, {D::North, D::East, D::East, D::South}},
  };
  for (const auto& c : cases) {
    GridTerrain terrain({"...", "...", "###"});
    terrain.speed_at(1, 1, c.middle_speed);
    EXPECT_EQ(find_path_both_ways(at(0, 1), at(2, 1), terrain, GoalRule::Walkable), c.expected) << c.middle_speed;
  }
}

TEST(FindPath, ADiagonalStepLooksOnlyAtItsTarget) {
  const GridTerrain terrain({".#", "#."});
  EXPECT_EQ(find_path_both_ways(at(0, 0), at(1, 1), terrain, GoalRule::Walkable), Route{D::SouthEast});
}

TEST(FindPath, LongRoutesAreCutTo127Steps) {
  const GridTerrain terrain({std::string(201, '.')});
  const auto route = find_path_both_ways(at(0, 0), at(200, 0), terrain, GoalRule::Walkable);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(*route, Route(127, D::East));
}

TEST(FindPath, AnEnclosedGoalHasNoPath) {
  const GridTerrain terrain({
      ".......",
      ".#####.",
      ".#...#.",
      ".#...#.",
      ".#####.",
      ".......",
  });
  EXPECT_EQ(find_path_both_ways(at(0, 0), at(3, 2), terrain, GoalRule::Walkable).error(), PathError::NoPath);
}

TEST(FindPath, AFarGoalInOpenLandIsTooFar) {
  // Open ground without end; the goal is walkable but walled in, so the search floods outwards
  // until it has recorded more than 50000 tiles.
  GridTerrain terrain({"#####", "#...#", "#...#", "#...#", "#####"}, 100, /*open_everywhere=*/true);
  EXPECT_EQ(find_path_both_ways(at(-200, 2), at(2, 2), terrain, GoalRule::Walkable).error(), PathError::TooFar);
}

TEST(FindPath, AGoalFarAlongACorridorIsReached) {
  const GridTerrain terrain({std::string(601, '.')});
  const auto route = find_path_both_ways(at(0, 0), at(600, 0), terrain, GoalRule::Walkable);
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(*route, Route(127, D::East));
}

TEST(FindPath, TiesGoToTheLargerCostSoFarThenLargerXThenLargerY) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    Position start;
    Position goal;
    Route expected;
    std::vector<std::tuple<int, int, std::uint32_t>> speeds = {};
  };
  const std::vector<Case> cases = {
      // Two routes of cost 675: north-about (N W W S W W N) and south-about (S W NW W W N).
      // Heads of both tie on their estimate along the way; expanding the one with the larger
      // cost so far first settles the north-about route (the other order finds south-about).
      {"larger cost so far first",
       {".#...", "...#.", "....."},
       at(4, 1),
       at(0, 0),
       {D::North, D::West, D::West, D::South, D::West, D::West, D::North},
       {{2, 0, 75}, {3, 0, 150}, {0, 1, 75}, {2, 1, 75}, {2, 2, 150}, {4, 2, 75}}},
      // East (1, 0) and South (0, 1) tie on estimate and cost; the larger x is expanded first
      // and claims the goal.
      {"larger x first", {"...", "...", "..."}, at(0, 0), at(1, 1), {D::East, D::South}},
      // Round a wall: the detours by row 0 and by row 2 cost the same; (1, 2) has the larger y.
      {"larger y first",
       {".....", ".....", "..#..", ".....", "....."},
       at(1, 2),
       at(3, 2),
       {D::South, D::East, D::East, D::North}},
  };
  for (const auto& c : cases) {
    GridTerrain terrain(c.rows);
    for (auto [x, y, speed] : c.speeds) terrain.speed_at(x, y, speed);
    EXPECT_EQ(find_path_both_ways(c.start, c.goal, terrain, GoalRule::Walkable), c.expected) << c.name;
  }
}

TEST(FindPath, BlockAnswersGiveTheRoutesOfTileAnswers) {
  // Random floors of walls, avoided tiles, holes and mixed speeds, some searches crossing block
  // edges and negative coordinates, some next to the edge of the coordinate range; goals near,
  // far, walled in and off the floor.
  std::mt19937 random(5);
  int routes = 0;
  for (int round = 0; round < 24; ++round) {
    std::vector<std::string> rows(48, std::string(64, '.'));
    for (std::string& row : rows) {
      for (char& c : row) {
        const unsigned roll = random() % 100;
        c = roll < 12 ? '#' : roll < 16 ? '~' : roll < 19 ? ' ' : '.';
      }
    }
    GridTerrain terrain(rows, 100, /*open_everywhere=*/round % 3 == 0);
    for (int i = 0; i < 300; ++i) {
      terrain.speed_at(static_cast<std::int32_t>(random() % 64), static_cast<std::int32_t>(random() % 48),
                       static_cast<std::uint32_t>(random() % 400));
    }
    for (int search = 0; search < 10; ++search) {
      const Position start = at(static_cast<std::int32_t>(random() % 64), static_cast<std::int32_t>(random() % 48));
      const Position goal =
          at(static_cast<std::int32_t>(random() % 80) - 8, static_cast<std::int32_t>(random() % 64) - 8);
      const GoalRule rule = search % 2 ? GoalRule::Walkable : GoalRule::WalkablePassable;
      routes += find_path_both_ways(start, goal, terrain, rule).has_value() ? 1 : 0;
    }
  }
  EXPECT_GT(routes, 60);

  const GridTerrain open({"."}, 100, /*open_everywhere=*/true);
  constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(find_path_both_ways(Position{top - 2, 5, 7}, Position{top, 9, 7}, open, GoalRule::Walkable)->size(), 6u);
  EXPECT_EQ(find_path_both_ways(Position{bottom + 3, 5, 7}, Position{bottom, 1, 7}, open, GoalRule::Walkable)->size(),
            7u);
}

// A closed room of 250 x 200 tiles from (0, 0) with `nooks` more tiles on its east side, whose
// start tile may be closed (as when the player stands on it).
class Room : public PathTerrain {
 public:
  Room(int nooks, Position start, bool start_open) : nooks_(nooks), start_(start), start_open_(start_open) {}
  bool walkable(Position p) const override {
    if (p.z != 7 || (p == start_ && !start_open_)) return false;
    return (p.x >= 0 && p.x < 250 && p.y >= 0 && p.y < 200) || (p.x == 250 && p.y >= 0 && p.y < nooks_);
  }
  bool passable_for_path(Position p) const override { return walkable(p); }
  std::uint32_t ground_speed(Position) const override { return 100; }

 private:
  int nooks_;
  Position start_;
  bool start_open_;
};

TEST(FindPath, TheSearchGivesUpOnlyOnceMoreThan50000TilesAreRecorded) {
  // A step back into the start records it too, when the start may be entered.
  struct Case {
    int nooks;
    bool start_open;
    PathError error;
  };
  const Case cases[] = {
      {0, true, PathError::NoPath},   // 50000 tiles recorded, the start among them
      {1, true, PathError::TooFar},   // 50001
      {1, false, PathError::NoPath},  // 50000 besides the closed start
      {2, false, PathError::TooFar},  // 50001
  };
  for (const Case& c : cases) {
    const Position start = at(10, 10);
    const Room room(c.nooks, start, c.start_open);
    const auto found = find_path_both_ways(start, at(1000, 1000), room, GoalRule::Walkable);
    ASSERT_FALSE(found.has_value());
    EXPECT_EQ(found.error(), c.error) << c.nooks << " nooks, start open " << c.start_open;
  }
}

}  // namespace
}  // namespace kavra::core
