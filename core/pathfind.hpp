#pragma once
// Walking routes on one floor: an A* search over the eight compass steps whose costs come from
// the ground speed of the tiles stepped into. The frame asks for a route when the player clicks
// a distant tile and sends the steps to the server.
//
// The search knows nothing of maps or item types: it asks a PathTerrain about tiles. The map
// store (assets/world_map.hpp) supplies the terrain of the client's world map.
//
// The estimate of a tile is the terrain's least step cost of the floor (PathTerrain::
// least_step_cost, never below 50) per tile of Manhattan distance to the goal. An orthogonal step
// costs at least that bound and nears the goal by at most one tile; a diagonal step costs three
// times its speed and nears it by at most two. So the estimate never says more than the rest of a
// route costs, and never falls by more than a step costs: every route found is a cheapest one.
// With the default bound of 50 the search is the plain one, step for step. A terrain that answers
// a higher bound is searched with fewer tiles looked at: the route found costs the same as the
// plain search's, but of several cheapest routes another one may be chosen, and a goal the plain
// search gives up on as too far may be reached.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/types.hpp"

namespace kavra::core {

enum class PathError : std::uint8_t {
  SamePosition = 0,    // start and goal are the same position
  DifferentFloor = 1,  // start and goal lie on different floors
  GoalBlocked = 2,     // the goal cannot be entered and is only one step away
  NoPath = 3,          // no route exists
  TooFar = 4,          // the search gave up after recording too many tiles
};

// The variant name ("NoPath").
std::string debug_text(PathError error);

// Steps of a returned route at most; longer routes are cut.
inline constexpr std::size_t k_max_route_steps = 127;
// The search gives up once it has recorded more tiles than this.
inline constexpr std::size_t k_max_recorded_tiles = 50000;
// The speed of a tile whose ground has no usable ground speed.
inline constexpr std::uint32_t k_default_ground_speed = 250;
// Ground speeds below this count as this.
inline constexpr std::uint32_t k_min_step_cost = 50;

// What the search asks of the world. All answers must be pure: the search may ask about a tile
// more than once, or remember an answer, as it sees fit.
class PathTerrain {
 public:
  virtual ~PathTerrain() = default;

  // The tile can be stood on (it exists, holds only walkable things, and no creature is there).
  virtual bool walkable(Position position) const = 0;
  // The tile is not to be avoided by a route (no avoid item, no floor change, no stacked
  // elevation).
  virtual bool passable_for_path(Position position) const = 0;
  // The ground speed of the tile, k_default_ground_speed when it has none that is usable.
  virtual std::uint32_t ground_speed(Position position) const = 0;

  // For a tile other than the goal: its ground speed when a route may step into it (walkable and
  // passable), nothing when it may not. Asked at most once per tile and search; a terrain that
  // can answer all three questions from one lookup overrides this.
  virtual std::optional<std::uint32_t> entry_speed(Position position) const {
    if (!walkable(position) || !passable_for_path(position)) return std::nullopt;
    return ground_speed(position);
  }

  // A lower bound of the cost of an orthogonal step into any tile of floor `z`, the goal
  // included: at most the smallest ground speed (raised to at least k_min_step_cost) of any tile
  // a route may step into. An answer above the true least cost makes routes that are not the
  // cheapest; answers below k_min_step_cost count as it.
  virtual std::uint32_t least_step_cost(std::int8_t z) const {
    (void)z;
    return k_min_step_cost;
  }

  // The entry speeds (as entry_speed, k_blocked_entry for nothing) of the `side` x `side` tiles
  // from (x, y) on floor z, x outer and y inner, written to `speeds` (side * side values). The
  // search reads its costs from such blocks instead of asking tile by tile; a terrain that cannot
  // answer a block at once returns false and is asked tile by tile.
  virtual bool fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z, std::int32_t side,
                                 std::span<std::uint32_t> speeds) const {
    (void)x, (void)y, (void)z, (void)side, (void)speeds;
    return false;
  }
};

// The entry speed fill_entry_speeds writes for a tile a route may not step into.
inline constexpr std::uint32_t k_blocked_entry = 0xFFFFFFFFu;

// How much is asked of the goal tile before the route may end on it.
enum class GoalRule : std::uint8_t {
  Walkable,          // the goal must be walkable
  WalkablePassable,  // the goal must also be passable for paths
};

using Route = std::vector<Direction>;

// The route from `start` to `goal`, first step first, at most k_max_route_steps steps. When the
// goal itself may not be entered (by `goal_rule`), the route ends beside it. The search is
// deterministic: among routes of equal cost the same one is always found.
std::expected<Route, PathError> find_path(Position start, Position goal, const PathTerrain& terrain,
                                          GoalRule goal_rule);

}  // namespace kavra::core
