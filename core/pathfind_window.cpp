#include "core/pathfind_window.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "core/fatal.hpp"
#include "core/pathfind_queue.hpp"
#include "core/pathfind_steps.hpp"

// Sections:
//   [SECTION] The window
//   [SECTION] The search

namespace kavra::core::pathfind_detail {
namespace {

constexpr std::uint64_t k_cost_limit = std::uint64_t{1} << 32;

//-------------------------------------------------------------------------------------------------
// [SECTION] The window
//-------------------------------------------------------------------------------------------------

// The window is a square of 512 x 512 tiles kept column by column: the tile at (x, y) of the
// window is cell x * 512 + y, as the terrain writes its blocks.
constexpr std::int32_t k_side_bits = 9;
constexpr std::int32_t k_side = 1 << k_side_bits;
constexpr std::uint32_t k_cell_mask = (std::uint32_t{1} << (2 * k_side_bits)) - 1;
constexpr std::int32_t k_block_side = 32;
constexpr std::int32_t k_blocks = k_side / k_block_side;
// Ground speeds are 16 bits; a terrain that asks more of a step is left to the general search.
constexpr std::uint32_t k_max_cost = 0xFFFF;
// The largest estimate unit the ring of buckets allows: a step raises f by less than the ring.
constexpr std::uint32_t k_max_unit = 0x7FFF;
static_assert(3 * k_max_cost + 2 * k_max_unit < BucketQueue::k_ring);
// No cost reaches this while a tile is not recorded.
constexpr std::uint32_t k_unrecorded_g = k_u32_max;
constexpr std::uint8_t k_no_dir = 0xFF;

// What the search knows of one tile of the window, in eight bytes. A tile a route may not enter
// has cost 0 and g 0, so that no step into it is ever cheaper than what it holds; so has the
// start, whose best cost is 0 whatever steps back into it would cost.
struct Cell {
  std::uint32_t g;     // best known cost; k_unrecorded_g when not recorded
  std::uint16_t cost;  // of an orthogonal step into the tile
  std::uint8_t dir;    // Direction of the best step into the tile, k_no_dir when none
  std::uint8_t unused;
};

// The eight steps in the order they are visited: the offset of the cell stepped into, the cost
// factor and the direction.
struct WindowStep {
  std::int32_t offset;
  std::uint32_t factor;
  std::int32_t dx;
  std::int32_t dy;
  Direction dir;
};
constexpr std::array<WindowStep, 8> k_window_steps = [] {
  std::array<WindowStep, 8> steps{};
  for (std::size_t i = 0; i < k_steps.size(); ++i) {
    steps[i] =
        WindowStep{k_steps[i].dx * k_side + k_steps[i].dy, static_cast<std::uint8_t>(k_steps[i].dir) >= 4 ? 3u : 1u,
                   k_steps[i].dx, k_steps[i].dy, k_steps[i].dir};
  }
  return steps;
}();

// The eight neighbours as two groups of four lanes, in the order of the steps: the left column
// (x - 1) from y - 1 to y + 1 and the tile above (x, y - 1); then the tile below (x, y + 1) and
// the right column (x + 1) from y - 1 to y + 1. Each group is read as two pairs of cells, and
// a diagonal step's cost is three times the tile's, an orthogonal step's once.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
static_assert(k_window_steps[0].offset == -k_side - 1 && k_window_steps[1].offset == -k_side &&
              k_window_steps[2].offset == -k_side + 1 && k_window_steps[3].offset == -1 &&
              k_window_steps[4].offset == 1 && k_window_steps[5].offset == k_side - 1 &&
              k_window_steps[6].offset == k_side && k_window_steps[7].offset == k_side + 1);
constexpr std::uint32_t diagonal_lane(std::size_t i) { return k_window_steps[i].factor == 3 ? ~0u : 0u; }
static_assert([] {
  for (const WindowStep& step : k_window_steps) {
    if (step.factor != 1 && step.factor != 3) return false;
  }
  return true;
}());
constexpr Lanes k_diagonal_low = {diagonal_lane(0), diagonal_lane(1), diagonal_lane(2), diagonal_lane(3)};
constexpr Lanes k_diagonal_high = {diagonal_lane(4), diagonal_lane(5), diagonal_lane(6), diagonal_lane(7)};

// Bit i set when lane i is all ones (lanes are all ones or zero).
inline std::uint32_t lane_bits(Lanes mask) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(mask))));
#else
  return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

// Order within a bucket: equal estimates f = g + unit × distance, so the larger g is the nearer to
// the goal; then the larger x, then the larger y. With cells column by column the larger x and y
// are the larger cell. The distance is counted from the window's nearest to the goal (it spans at
// most 2 × 511 within the window).
std::uint32_t rank_of(std::uint32_t distance, std::uint32_t cell) {
  return (distance << (2 * k_side_bits)) | (k_cell_mask - cell);
}
std::uint32_t cell_of(std::uint32_t rank) { return k_cell_mask - (rank & k_cell_mask); }
std::uint32_t distance_of(std::uint32_t rank) { return rank >> (2 * k_side_bits); }

class WindowSearch {
 public:
  std::optional<std::expected<Route, PathError>> run(Position start, Position goal, const PathTerrain& terrain,
                                                     bool goal_enterable, std::uint32_t unit);

 private:
  // Fills the blocks that hold the cells around (x, y), which lies inside the window's edge;
  // false when the general search must answer.
  bool fill_around(std::int32_t x, std::int32_t y) {
    const std::int32_t bx0 = (x - 1) / k_block_side;
    const std::int32_t bx1 = (x + 1) / k_block_side;
    const std::int32_t by0 = (y - 1) / k_block_side;
    const std::int32_t by1 = (y + 1) / k_block_side;
    // The blocks are nearly always filled already: the four corners' blocks are checked at once
    // (the same block for a tile inside its block), rather than first asking whether the tile
    // lies on a block's edge, which tiles do in no order.
    const auto filled = [&](std::int32_t bx, std::int32_t by) {
      return static_cast<std::uint32_t>(block_stamp_[static_cast<std::size_t>(bx * k_blocks + by)] == stamp_);
    };
    if ((filled(bx0, by0) & filled(bx0, by1) & filled(bx1, by0) & filled(bx1, by1)) != 0) [[likely]] {
      return true;
    }
    for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
      for (std::int32_t by = by0; by <= by1; ++by) {
        if (block_stamp_[static_cast<std::size_t>(bx * k_blocks + by)] != stamp_ && !fill_block(bx, by)) return false;
      }
    }
    return true;
  }
  bool fill_block(std::int32_t bx, std::int32_t by);

  std::int64_t origin_x_ = 0;
  std::int64_t origin_y_ = 0;
  std::int8_t floor_ = 0;
  const PathTerrain* terrain_ = nullptr;
  std::uint32_t start_cell_ = 0;
  std::uint32_t goal_cell_ = k_u32_max;  // k_u32_max when the goal lies outside the window
  std::uint16_t goal_cost_ = 0;
  bool start_open_ = false;  // whether a step back into the start may be taken
  // A block's cells are made fresh when the search first fills it, so no cell needs a stamp.
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> block_stamp_;
  std::vector<std::uint32_t> block_;  // one block as the terrain writes it
  std::vector<Cell> cells_;
  BucketQueue queue_;
};

bool WindowSearch::fill_block(std::int32_t bx, std::int32_t by) {
  const std::int64_t x = origin_x_ + std::int64_t{bx} * k_block_side;
  const std::int64_t y = origin_y_ + std::int64_t{by} * k_block_side;
  if (!terrain_->fill_entry_speeds(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), floor_, k_block_side,
                                   block_)) {
    return false;
  }
  // The terrain writes x outer and y inner, as the window keeps its cells. Each cell is written
  // as one word, four at a time: g (all ones when open, 0 when not) in the low half, and the
  // cost (0 when not open) with the empty direction in the high half.
  static_assert(sizeof(Cell) == sizeof(std::uint64_t) && offsetof(Cell, cost) == 4 && offsetof(Cell, dir) == 6);
  static_assert(k_block_side % 4 == 0);
  using Lanes = std::uint32_t __attribute__((vector_size(16)));
  Lanes too_dear{};
  for (std::int32_t i = 0; i < k_block_side; ++i) {
    Cell* column = cells_.data() + static_cast<std::size_t>((bx * k_block_side + i) * k_side + by * k_block_side);
    const std::uint32_t* speeds = block_.data() + static_cast<std::size_t>(i * k_block_side);
    for (std::int32_t j = 0; j < k_block_side; j += 4) {
      Lanes speed;
      std::memcpy(&speed, speeds + j, sizeof(speed));
      const auto open = reinterpret_cast<Lanes>(speed != k_blocked_entry);
      const auto raised = reinterpret_cast<Lanes>(speed > k_min_step_cost);
      const Lanes cost = ((speed & raised) | (k_min_step_cost & ~raised)) & open;
      too_dear |= cost & ~k_max_cost;
      const Lanes high = (cost & k_max_cost) | (std::uint32_t{k_no_dir} << 16);
      const Lanes first = __builtin_shufflevector(open, high, 0, 4, 1, 5);
      const Lanes second = __builtin_shufflevector(open, high, 2, 6, 3, 7);
      std::memcpy(column + j, &first, sizeof(first));
      std::memcpy(column + j + 2, &second, sizeof(second));
    }
  }
  if ((too_dear[0] | too_dear[1] | too_dear[2] | too_dear[3]) != 0) return false;
  const auto inside = [&](std::uint32_t cell) {
    return cell != k_u32_max && static_cast<std::int32_t>(cell >> k_side_bits) / k_block_side == bx &&
           static_cast<std::int32_t>(cell & (k_side - 1)) / k_block_side == by;
  };
  if (inside(start_cell_)) {
    start_open_ = cells_[start_cell_].cost != 0;
    cells_[start_cell_] = Cell{0, 0, k_no_dir, 0};
  }
  // The goal is entered whatever the tile queries say of it.
  if (inside(goal_cell_)) cells_[goal_cell_] = Cell{k_unrecorded_g, goal_cost_, k_no_dir, 0};
  block_stamp_[static_cast<std::size_t>(bx * k_blocks + by)] = stamp_;
  return true;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The search
//-------------------------------------------------------------------------------------------------

// Follows the rules of find_path with these liberties, none of which changes an answer:
// - an out-of-date entry is dropped when its bucket comes up rather than when it would be taken;
// - the rules' search gives up at the first entry taken once more than the limit of tiles are
//   recorded; that entry exists (the step that went past the limit pushed one), so this search
//   gives up as soon as the limit is passed;
// - a step back into the start is never taken (its best cost stays 0, so its entry would be out
//   of date anyway). The rules record the start when the first tile after it is expanded, if the
//   start may be stepped into: that record is counted then.
std::optional<std::expected<Route, PathError>> WindowSearch::run(Position start, Position goal,
                                                                 const PathTerrain& terrain, bool goal_enterable,
                                                                 std::uint32_t unit) {
  using Result = std::expected<Route, PathError>;
  if (unit > k_max_unit) return std::nullopt;
  // Aligned to whole blocks, so that a block is one piece of a terrain cut the same way.
  origin_x_ = (static_cast<std::int64_t>(start.x) - k_side / 2) & ~std::int64_t{k_block_side - 1};
  origin_y_ = (static_cast<std::int64_t>(start.y) - k_side / 2) & ~std::int64_t{k_block_side - 1};
  if (origin_x_ < std::numeric_limits<std::int32_t>::min() || origin_y_ < std::numeric_limits<std::int32_t>::min() ||
      origin_x_ + k_side - 1 > std::numeric_limits<std::int32_t>::max() ||
      origin_y_ + k_side - 1 > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }

  // The goal in window coordinates (it may lie outside), and its distance from the window.
  const std::int64_t gx = goal.x - origin_x_;
  const std::int64_t gy = goal.y - origin_y_;
  const auto outside = [](std::int64_t v) -> std::int64_t {
    return v < 0 ? -v : v > k_side - 1 ? v - (k_side - 1) : 0;
  };
  const auto base_distance = static_cast<std::uint64_t>(outside(gx) + outside(gy));
  // Every estimate must fit in 32 bits unsaturated for the buckets to hold the order.
  if (std::uint64_t{unit} * (base_distance + 2 * (k_side - 1)) >= k_cost_limit) return std::nullopt;
  const auto base_estimate = static_cast<std::uint32_t>(unit * base_distance);
  // Past the window's edge a goal is as far again from every tile of the window, so the distance
  // counted from the window is the distance to the goal moved onto the window's nearest edge.
  const auto nearest_x = static_cast<std::int32_t>(std::clamp<std::int64_t>(gx, 0, k_side - 1));
  const auto nearest_y = static_cast<std::int32_t>(std::clamp<std::int64_t>(gy, 0, k_side - 1));
  const auto distance = [nearest_x, nearest_y](std::int32_t x, std::int32_t y) {
    const std::int32_t dx = nearest_x - x;
    const std::int32_t dy = nearest_y - y;
    return static_cast<std::uint32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
  };
  // Past this estimate a step might make a cost or an estimate of 2^32 or more.
  const std::uint64_t last_safe_f = k_cost_limit - 2 - 3 * k_max_cost - 2 * std::uint64_t{unit};

  const bool goal_inside = gx >= 0 && gx < k_side && gy >= 0 && gy < k_side;
  std::uint32_t goal_speed = 0;
  if (goal_inside) {
    goal_speed = std::max(terrain.ground_speed(goal), k_min_step_cost);
    if (goal_speed > k_max_cost) return std::nullopt;
  }

  floor_ = start.z;
  terrain_ = &terrain;
  if (cells_.empty()) {
    cells_.resize(static_cast<std::size_t>(k_side) * k_side + 1);  // and a spare one, see below
    block_stamp_.assign(static_cast<std::size_t>(k_blocks) * k_blocks, 0);
    block_.resize(static_cast<std::size_t>(k_block_side) * k_block_side);
  }
  if (++stamp_ == 0) {
    std::fill(block_stamp_.begin(), block_stamp_.end(), 0);
    stamp_ = 1;
  }

  const auto sx = static_cast<std::int32_t>(start.x - origin_x_);
  const auto sy = static_cast<std::int32_t>(start.y - origin_y_);
  start_cell_ = static_cast<std::uint32_t>(sx * k_side + sy);
  goal_cell_ = goal_inside ? static_cast<std::uint32_t>(gx * k_side + gy) : k_u32_max;
  goal_cost_ = static_cast<std::uint16_t>(goal_speed);
  start_open_ = false;
  if (!fill_around(sx, sy)) return std::nullopt;

  Cell* const cells = cells_.data();
  const auto live = [&](std::uint32_t f, std::uint32_t rank) {
    return cells[cell_of(rank)].g == f - base_estimate - unit * distance_of(rank);
  };

  // What each step adds to the estimate and to the rank, by the side of the goal the tile lies on
  // along x and along y (before, level with or past it): a step nears the goal by a tile along an
  // axis where it moves towards it, and goes a tile further where it moves away or leaves the
  // goal's row or column. The rank also moves to the cell stepped into. Added as they wrap, they
  // give the step's estimate and rank exactly, as both fields of a rank stay in their bits.
  struct SideSteps {
    std::array<std::uint32_t, 8> f;
    std::array<std::uint32_t, 8> rank;
  };
  std::array<SideSteps, 9> side_steps{};
  for (std::int32_t sx = -1; sx <= 1; ++sx) {
    for (std::int32_t sy = -1; sy <= 1; ++sy) {
      SideSteps& side = side_steps[static_cast<std::size_t>((sx + 1) * 3 + sy + 1)];
      for (std::size_t i = 0; i < 8; ++i) {
        const WindowStep& step = k_window_steps[i];
        const auto along = [](std::int32_t goal_side, std::int32_t d) { return d == 0 ? 0 : d == goal_side ? -1 : 1; };
        const auto change = static_cast<std::uint32_t>(along(sx, step.dx) + along(sy, step.dy));
        side.f[i] = unit * change;
        side.rank[i] = (change << (2 * k_side_bits)) - static_cast<std::uint32_t>(step.offset);
      }
    }
  }

  std::size_t recorded = 0;
  bool past_start = false;
  const std::uint32_t start_distance = distance(sx, sy);
  queue_.reset(base_estimate + unit * start_distance);
  queue_.push(base_estimate + unit * start_distance, rank_of(start_distance, start_cell_));
  std::uint32_t f = 0;
  std::uint32_t rank = 0;
  for (;;) {
    if (!queue_.pop(f, rank, live)) return Result(std::unexpected(PathError::NoPath));
    const std::uint32_t cell = cell_of(rank);
    if (cell == goal_cell_) break;
    if (f > last_safe_f) return std::nullopt;
    const auto x = static_cast<std::int32_t>(cell >> k_side_bits);
    const auto y = static_cast<std::int32_t>(cell & (k_side - 1));
    // A step out of the window, or costs the terrain cannot give at once: the general search.
    if (x == 0 || y == 0 || x == k_side - 1 || y == k_side - 1 || !fill_around(x, y)) return std::nullopt;

    if (!past_start && cell != start_cell_) {
      past_start = true;
      recorded += start_open_ ? 1 : 0;
    }

    // Which steps find a cheaper way, worked out for all eight before any is taken.
    const std::uint32_t best = cells[cell].g;
    std::array<std::uint32_t, 8> g;
    std::array<std::uint32_t, 8> next_f;
    std::array<std::uint32_t, 8> next_rank;
    std::uint32_t cheaper;
    {
      // Each cell is a pair of lanes: g, then the cost and direction. Cells are read two at a
      // time; the second cell of some reads is no neighbour and goes unused (past the window's
      // last cell it is the spare one kept for this).
      const auto two = [&](std::uint32_t first) {
        Lanes lanes;
        std::memcpy(&lanes, cells + first, sizeof(lanes));
        return lanes;
      };
      const Lanes nw_w = two(cell - k_side - 1);
      const Lanes sw = two(cell - k_side + 1);
      const Lanes n = two(cell - 1);
      const Lanes s = two(cell + 1);
      const Lanes ne_e = two(cell + k_side - 1);
      const Lanes se = two(cell + k_side + 1);
      const Lanes sw_n = __builtin_shufflevector(sw, n, 0, 1, 4, 5);
      const Lanes s_ne = __builtin_shufflevector(s, ne_e, 0, 1, 4, 5);
      const Lanes e_se = __builtin_shufflevector(ne_e, se, 2, 3, 4, 5);
      const Lanes known_low = __builtin_shufflevector(nw_w, sw_n, 0, 2, 4, 6);
      const Lanes known_high = __builtin_shufflevector(s_ne, e_se, 0, 2, 4, 6);
      const Lanes cost_low = __builtin_shufflevector(nw_w, sw_n, 1, 3, 5, 7) & 0xFFFFu;
      const Lanes cost_high = __builtin_shufflevector(s_ne, e_se, 1, 3, 5, 7) & 0xFFFFu;
      const Lanes g_low = best + cost_low + ((cost_low + cost_low) & k_diagonal_low);
      const Lanes g_high = best + cost_high + ((cost_high + cost_high) & k_diagonal_high);
      std::memcpy(g.data(), &g_low, sizeof(g_low));
      std::memcpy(g.data() + 4, &g_high, sizeof(g_high));
      // The estimates and ranks of all eight, from the tile's own and the steps' changes.
      const std::uint32_t estimate = base_estimate + unit * distance_of(rank);
      const SideSteps& side = side_steps[static_cast<std::size_t>(((nearest_x > x) - (nearest_x < x) + 1) * 3 +
                                                                  (nearest_y > y) - (nearest_y < y) + 1)];
      Lanes f_low;
      Lanes f_high;
      Lanes rank_low;
      Lanes rank_high;
      std::memcpy(&f_low, side.f.data(), sizeof(f_low));
      std::memcpy(&f_high, side.f.data() + 4, sizeof(f_high));
      std::memcpy(&rank_low, side.rank.data(), sizeof(rank_low));
      std::memcpy(&rank_high, side.rank.data() + 4, sizeof(rank_high));
      f_low += g_low + estimate;
      f_high += g_high + estimate;
      rank_low += rank;
      rank_high += rank;
      std::memcpy(next_f.data(), &f_low, sizeof(f_low));
      std::memcpy(next_f.data() + 4, &f_high, sizeof(f_high));
      std::memcpy(next_rank.data(), &rank_low, sizeof(rank_low));
      std::memcpy(next_rank.data() + 4, &rank_high, sizeof(rank_high));
      cheaper = lane_bits(reinterpret_cast<Lanes>(g_low < known_low)) |
                (lane_bits(reinterpret_cast<Lanes>(g_high < known_high)) << 4);
    }
    for (; cheaper != 0; cheaper &= cheaper - 1) {
      const auto i = static_cast<std::size_t>(std::countr_zero(cheaper));
      const WindowStep& step = k_window_steps[i];
      Cell& next = cells[cell + static_cast<std::uint32_t>(step.offset)];
      recorded += next.g == k_unrecorded_g ? 1 : 0;
      next.g = g[i];
      next.dir = static_cast<std::uint8_t>(step.dir);
      // A terrain whose least step cost is too high: leave the order to the general search.
      if (next_f[i] < f) return std::nullopt;
      queue_.push(next_f[i], next_rank[i]);
    }
    if (recorded > k_max_recorded_tiles) return Result(std::unexpected(PathError::TooFar));
  }

  // Walk back from the goal to the start along the recorded steps.
  Route route;
  std::uint32_t at = goal_cell_;
  while (at != start_cell_) {
    if (cells[at].dir == k_no_dir || route.size() > recorded) {
      fatal("every non-start tile on the found route has a recorded parent");
    }
    const auto dir = static_cast<Direction>(cells[at].dir);
    route.push_back(dir);
    const Step& step = step_of(dir);
    at = static_cast<std::uint32_t>(static_cast<std::int32_t>(at) - (step.dx * k_side + step.dy));
  }
  std::reverse(route.begin(), route.end());

  if (!goal_enterable) {
    route.pop_back();  // end beside the goal
    if (route.empty()) return Result(std::unexpected(PathError::GoalBlocked));
  }
  if (route.size() > k_max_route_steps) route.resize(k_max_route_steps);
  return route;
}

thread_local WindowSearch t_search;
thread_local bool t_busy = false;

}  // namespace

std::optional<std::expected<Route, PathError>> find_path_in_window(Position start, Position goal,
                                                                   const PathTerrain& terrain, bool goal_enterable,
                                                                   std::uint32_t unit) {
  if (t_busy) return std::nullopt;
  t_busy = true;
  auto result = t_search.run(start, goal, terrain, goal_enterable, unit);
  t_busy = false;
  return result;
}

}  // namespace kavra::core::pathfind_detail
