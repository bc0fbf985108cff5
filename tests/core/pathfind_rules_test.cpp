// find_path against a plain, slow search written straight from the rules (a binary heap of
// (f, g, x, y) and a hashed parent table), on random floors: the same routes and errors, tie
// for tie, whether the terrain answers tile by tile or in blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/pathfind.hpp"

namespace kavra::core {
namespace {

// The floor z 7 without end; which tiles are open and their speeds follow from a hash of the
// position, so that large searches need no stored map. `wall_percent` of the tiles are not
// walkable, as many again are avoided by routes; speeds are drawn from `speeds`.
class HashedFloor : public PathTerrain {
 public:
  HashedFloor(std::uint32_t seed, unsigned wall_percent, std::vector<std::uint32_t> speeds, bool blocks,
              bool tells_least_cost = false)
      : seed_(seed),
        wall_percent_(wall_percent),
        speeds_(std::move(speeds)),
        blocks_(blocks),
        tells_least_cost_(tells_least_cost) {}

  bool walkable(Position p) const override { return p.z == 7 && roll(p, 1) >= wall_percent_; }
  bool passable_for_path(Position p) const override { return p.z == 7 && roll(p, 2) >= wall_percent_; }
  std::uint32_t ground_speed(Position p) const override {
    return speeds_[hash(p, 3) % static_cast<std::uint32_t>(speeds_.size())];
  }
  bool fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z, std::int32_t side,
                         std::span<std::uint32_t> speeds) const override {
    if (!blocks_) return false;
    for (std::int32_t i = 0; i < side; ++i) {
      for (std::int32_t j = 0; j < side; ++j) {
        speeds[static_cast<std::size_t>(i * side + j)] =
            entry_speed(Position{x + i, y + j, z}).value_or(k_blocked_entry);
      }
    }
    return true;
  }
  // Every tile's speed, the goal's included, is one of `speeds`.
  std::uint32_t least_step_cost(std::int8_t z) const override {
    if (!tells_least_cost_) return PathTerrain::least_step_cost(z);
    return std::max(*std::min_element(speeds_.begin(), speeds_.end()), std::uint32_t{50});
  }

 private:
  std::uint32_t hash(Position p, std::uint32_t salt) const {
    std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) ^
                      static_cast<std::uint32_t>(p.y) ^ (std::uint64_t{seed_} << 20) ^ salt;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
  }
  unsigned roll(Position p, std::uint32_t salt) const { return hash(p, salt) % 100; }

  std::uint32_t seed_;
  unsigned wall_percent_;
  std::vector<std::uint32_t> speeds_;
  bool blocks_;
  bool tells_least_cost_;
};

// The rules, with nothing made faster.
std::expected<Route, PathError> search_by_the_rules(Position start, Position goal, const PathTerrain& terrain,
                                                    GoalRule rule) {
  if (start == goal) return std::unexpected(PathError::SamePosition);
  if (start.z != goal.z) return std::unexpected(PathError::DifferentFloor);
  const bool enterable = terrain.walkable(goal) && (rule == GoalRule::Walkable || terrain.passable_for_path(goal));
  const auto add = [](std::uint64_t a, std::uint64_t b) { return std::min<std::uint64_t>(a + b, 0xFFFFFFFFu); };
  const auto h = [&](std::int64_t x, std::int64_t y) {
    return std::min<std::uint64_t>(50 * static_cast<std::uint64_t>(std::abs(goal.x - x) + std::abs(goal.y - y)),
                                   0xFFFFFFFFu);
  };
  struct Record {
    std::uint64_t g;
    std::pair<std::int32_t, std::int32_t> parent;
    Direction dir;
  };
  // Keyed by the tile's x and y in one number.
  const auto key = [](std::int32_t x, std::int32_t y) {
    return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
  };
  std::unordered_map<std::uint64_t, Record> parents;
  // (f, -g, -x, -y) smallest first: smallest f, then largest g, largest x, largest y.
  using Entry = std::tuple<std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  open.emplace(h(start.x, start.y), 0, -std::int64_t{start.x}, -std::int64_t{start.y});
  struct Neighbour {
    int dx, dy;
    Direction dir;
  };
  const Neighbour order[] = {{-1, -1, Direction::NorthWest}, {-1, 0, Direction::West},    {-1, 1, Direction::SouthWest},
                             {0, -1, Direction::North},      {0, 1, Direction::South},    {1, -1, Direction::NorthEast},
                             {1, 0, Direction::East},        {1, 1, Direction::SouthEast}};
  for (;;) {
    if (open.empty()) return std::unexpected(PathError::NoPath);
    const auto [f, minus_g, minus_x, minus_y] = open.top();
    open.pop();
    if (parents.size() > 50000) return std::unexpected(PathError::TooFar);
    const auto x = static_cast<std::int32_t>(-minus_x);
    const auto y = static_cast<std::int32_t>(-minus_y);
    std::uint64_t best = 0;
    if (Position{x, y, start.z} != start) {
      const auto it = parents.find(key(x, y));
      if (it == parents.end()) continue;
      best = it->second.g;
    }
    if (best < static_cast<std::uint64_t>(-minus_g)) continue;
    if (Position{x, y, start.z} == goal) break;
    for (const Neighbour& n : order) {
      const Position p{x + n.dx, y + n.dy, start.z};
      if (p != goal && (!terrain.walkable(p) || !terrain.passable_for_path(p))) continue;
      const std::uint64_t step =
          std::max<std::uint64_t>(terrain.ground_speed(p), 50) * (n.dx != 0 && n.dy != 0 ? 3 : 1);
      const std::uint64_t g = add(best, step);
      const auto it = parents.find(key(p.x, p.y));
      if (it != parents.end() && it->second.g <= g) continue;
      parents[key(p.x, p.y)] = Record{g, {x, y}, n.dir};
      open.emplace(add(g, h(p.x, p.y)), -static_cast<std::int64_t>(g), -std::int64_t{p.x}, -std::int64_t{p.y});
    }
  }
  Route route;
  for (std::pair<std::int32_t, std::int32_t> at{goal.x, goal.y}; at != std::pair{start.x, start.y};) {
    const Record& r = parents.at(key(at.first, at.second));
    route.push_back(r.dir);
    at = r.parent;
  }
  std::reverse(route.begin(), route.end());
  if (!enterable) {
    route.pop_back();
    if (route.empty()) return std::unexpected(PathError::GoalBlocked);
  }
  if (route.size() > 127) route.resize(127);
  return route;
}

struct FloorCase {
  const char* name;
  unsigned wall_percent;
  std::vector<std::uint32_t> speeds;
  std::int32_t reach;  // goals lie up to this far from the start in x and y
  int searches;
};

TEST(FindPathByTheRules, RandomFloorsGiveTheRoutesAndErrorsOfThePlainSearch) {
  const std::vector<FloorCase> cases = {
      // Speeds of 50 and below make steps that keep the estimate, so many entries tie on it.
      {"slow and fast ground, few walls", 10, {10, 50, 50, 100, 110, 125, 150, 200, 250}, 40, 40},
      {"uniform ground of speed 50", 15, {50}, 30, 30},
      {"uniform ground of speed 100", 20, {100}, 30, 30},
      {"crowded, mostly walled in", 40, {60, 70, 300}, 12, 40},
      {"far goals across open land", 5, {50, 70, 100, 150}, 120, 12},
      {"goals beside the start", 45, {100, 200}, 1, 40},
      // The dearest ground the window keeps, beside ground below the least step cost; then ground
      // too dear for it, which leaves the search to the general one.
      {"speeds up to sixteen bits", 10, {30, 0xFFFF, 100}, 25, 20},
      {"speeds past sixteen bits", 10, {100, 100, 100, 100, 0x10000 + 100}, 15, 30},
  };
  std::mt19937 random(17);
  std::map<PathError, int> errors;
  int routes = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const FloorCase& c = cases[k];
    std::uniform_int_distribution<std::int32_t> offset(-c.reach, c.reach);
    for (int s = 0; s < c.searches; ++s) {
      const auto seed = static_cast<std::uint32_t>(random());
      const HashedFloor by_tiles(seed, c.wall_percent, c.speeds, false);
      const HashedFloor by_blocks(seed, c.wall_percent, c.speeds, true);
      const Position start{offset(random) * 7, offset(random) * 5 - 3, 7};
      const Position goal{start.x + offset(random), start.y + offset(random), 7};
      const GoalRule rule = s % 3 == 0 ? GoalRule::WalkablePassable : GoalRule::Walkable;
      const auto expected = search_by_the_rules(start, goal, by_tiles, rule);
      EXPECT_EQ(find_path(start, goal, by_tiles, rule), expected) << c.name << " #" << s;
      EXPECT_EQ(find_path(start, goal, by_blocks, rule), expected) << c.name << " #" << s;
      if (expected) {
        ++routes;
      } else {
        ++errors[expected.error()];
      }
    }
  }
  // The floors give every kind of answer the search can give.
  EXPECT_GT(routes, 60);
  EXPECT_GT(errors[PathError::NoPath], 0);
  EXPECT_GT(errors[PathError::GoalBlocked], 0);
}

TEST(FindPathByTheRules, SearchesThatGiveUpOrLeaveTheWindowAgreeWithThePlainSearch) {
  // Goals walled in or far away on open land: the search floods until it gives up, or runs past
  // a quarter of a thousand tiles from the start.
  struct Case {
    const char* name;
    std::vector<std::uint32_t> speeds;
    Position goal;
  };
  const std::vector<Case> cases = {
      {"walled-in goal, mixed speeds", {50, 70, 100, 150, 200}, Position{6, 9, 7}},
      {"distant goal, speed 50", {50}, Position{900, -40, 7}},
      {"distant goal, mixed speeds", {40, 100}, Position{-700, 650, 7}},
  };
  for (const Case& c : cases) {
    const HashedFloor by_tiles(3, 4, c.speeds, false);
    const HashedFloor by_blocks(3, 4, c.speeds, true);
    // A ring of walls round the first case's goal.
    struct Walled : PathTerrain {
      const HashedFloor& inner;
      Position centre;
      bool active;
      Walled(const HashedFloor& i, Position c, bool a) : inner(i), centre(c), active(a) {}
      bool ring(Position p) const {
        return active && std::max(std::abs(p.x - centre.x), std::abs(p.y - centre.y)) == 2;
      }
      bool walkable(Position p) const override { return !ring(p) && inner.walkable(p); }
      bool passable_for_path(Position p) const override { return inner.passable_for_path(p); }
      std::uint32_t ground_speed(Position p) const override { return inner.ground_speed(p); }
      bool fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z, std::int32_t side,
                             std::span<std::uint32_t> speeds) const override {
        if (!inner.fill_entry_speeds(x, y, z, side, speeds)) return false;
        for (std::int32_t i = 0; i < side; ++i) {
          for (std::int32_t j = 0; j < side; ++j) {
            if (ring(Position{x + i, y + j, z})) speeds[static_cast<std::size_t>(i * side + j)] = k_blocked_entry;
          }
        }
        return true;
      }
    };
    const bool walled = &c == &cases[0];
    const Walled tiles(by_tiles, c.goal, walled);
    const Walled blocks(by_blocks, c.goal, walled);
    const Position start{-150, 20, 7};
    const auto expected = search_by_the_rules(start, c.goal, tiles, GoalRule::Walkable);
    EXPECT_EQ(find_path(start, c.goal, tiles, GoalRule::Walkable), expected) << c.name;
    EXPECT_EQ(find_path(start, c.goal, blocks, GoalRule::Walkable), expected) << c.name;
    if (walled) {
      EXPECT_EQ(expected, std::unexpected(PathError::TooFar)) << c.name;
    }
  }
}

// What a route from `start` costs by the rules, counting the step into the goal when the route
// ends beside it; none when it steps where a route may not go or does not end at or beside the
// goal.
std::optional<std::uint64_t> route_cost(Position start, Position goal, const Route& route, const PathTerrain& terrain) {
  const auto step_cost = [&](Position to, bool diagonal) -> std::uint64_t {
    return std::max<std::uint64_t>(terrain.ground_speed(to), 50) * (diagonal ? 3 : 1);
  };
  std::uint64_t cost = 0;
  Position at = start;
  for (const Direction dir : route) {
    const int dx = dir == Direction::East || dir == Direction::NorthEast || dir == Direction::SouthEast   ? 1
                   : dir == Direction::West || dir == Direction::NorthWest || dir == Direction::SouthWest ? -1
                                                                                                          : 0;
    const int dy = dir == Direction::South || dir == Direction::SouthEast || dir == Direction::SouthWest   ? 1
                   : dir == Direction::North || dir == Direction::NorthEast || dir == Direction::NorthWest ? -1
                                                                                                           : 0;
    at = Position{at.x + dx, at.y + dy, at.z};
    if (at != goal && (!terrain.walkable(at) || !terrain.passable_for_path(at))) return std::nullopt;
    cost += step_cost(at, dx != 0 && dy != 0);
  }
  if (at == goal) return cost;
  const int dx = goal.x - at.x;
  const int dy = goal.y - at.y;
  if (std::abs(dx) > 1 || std::abs(dy) > 1) return std::nullopt;
  return cost + step_cost(goal, dx != 0 && dy != 0);
}

TEST(FindPathByTheRules, AFloorsLeastStepCostGivesRoutesAsCheapAsThePlainSearchs) {
  // Floors whose cheapest ground is above 50, searched with that bound as the estimate's unit:
  // which of several cheapest routes is found may differ, but not what it costs nor any error.
  const std::vector<FloorCase> cases = {
      {"mixed speeds from 70", 10, {70, 100, 110, 125, 150, 200}, 30, 40},
      {"uniform ground of speed 100", 20, {100}, 25, 30},
      {"slow ground, mostly walled in", 40, {180, 250, 300}, 12, 40},
      {"goals beside the start", 45, {90, 200}, 1, 30},
  };
  std::mt19937 random(29);
  int routes = 0;
  std::map<PathError, int> errors;
  for (const FloorCase& c : cases) {
    std::uniform_int_distribution<std::int32_t> offset(-c.reach, c.reach);
    for (int s = 0; s < c.searches; ++s) {
      const auto seed = static_cast<std::uint32_t>(random());
      const HashedFloor plain(seed, c.wall_percent, c.speeds, false);
      const HashedFloor by_tiles(seed, c.wall_percent, c.speeds, false, true);
      const HashedFloor by_blocks(seed, c.wall_percent, c.speeds, true, true);
      const Position start{offset(random) * 3, offset(random) * 5 + 1, 7};
      const Position goal{start.x + offset(random), start.y + offset(random), 7};
      const GoalRule rule = s % 3 == 0 ? GoalRule::WalkablePassable : GoalRule::Walkable;
      const auto expected = search_by_the_rules(start, goal, plain, rule);
      const auto found = find_path(start, goal, by_tiles, rule);
      // Both forms of the search use the bound alike, tie for tie.
      EXPECT_EQ(find_path(start, goal, by_blocks, rule), found) << c.name << " #" << s;
      if (expected == std::unexpected(PathError::TooFar)) {
        // Fewer tiles are recorded on the way, so the search may reach the goal before it gives up.
        if (found) {
          EXPECT_TRUE(route_cost(start, goal, *found, plain).has_value()) << c.name << " #" << s;
        } else {
          EXPECT_EQ(found.error(), PathError::TooFar) << c.name << " #" << s;
        }
        ++errors[PathError::TooFar];
        continue;
      }
      ASSERT_EQ(found.has_value(), expected.has_value()) << c.name << " #" << s;
      if (!expected) {
        EXPECT_EQ(found.error(), expected.error()) << c.name << " #" << s;
        ++errors[expected.error()];
        continue;
      }
      ASSERT_LT(expected->size(), 127u) << c.name << " #" << s;
      const auto found_cost = route_cost(start, goal, *found, plain);
      ASSERT_TRUE(found_cost.has_value()) << c.name << " #" << s;
      EXPECT_EQ(found_cost, route_cost(start, goal, *expected, plain)) << c.name << " #" << s;
      ++routes;
    }
  }
  EXPECT_GT(routes, 60);
  EXPECT_GT(errors[PathError::NoPath], 0);
  EXPECT_GT(errors[PathError::GoalBlocked], 0);
}

}  // namespace
}  // namespace kavra::core
