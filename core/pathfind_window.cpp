#include "core/pathfind_window.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <vector>

#include "core/fatal.hpp"
#include "core/pathfind_steps.hpp"

// Sections:
//   [SECTION] The open list: buckets by estimate
//   [SECTION] The window
//   [SECTION] The search

namespace kavra::core::pathfind_detail {
namespace {

constexpr std::uint64_t k_cost_limit = std::uint64_t{1} << 32;

//-------------------------------------------------------------------------------------------------
// [SECTION] The open list: buckets by estimate
//-------------------------------------------------------------------------------------------------

// The open list as a ring of buckets by the estimate f. A step never lowers f (it costs at least
// the estimate's unit per tile by which it nears the goal, so the estimate is consistent): entries
// come out bucket by bucket in rising f, and every waiting entry lies less than one step's largest
// rise (3 × 65535 + 2 × the unit, the unit below k_max_unit) above the bucket being emptied, so a
// ring of 2^18 buckets never holds two values of f in one bucket. Within a bucket the rest of the order is one 32-bit
// rank that the caller makes (smaller first); the bucket being emptied is kept sorted, the others are unsorted lists in
// one pool, and a two-level bitmap finds the next bucket that holds entries.
class BucketQueue {
 public:
  static constexpr std::uint32_t k_ring = std::uint32_t{1} << 18;
  static constexpr std::uint32_t k_mask = k_ring - 1;

  // Empties the queue for a search whose first entry has estimate `f`.
  void reset(std::uint32_t f) {
    if (head_.empty()) {
      head_.assign(k_ring, k_none);
      words_.assign(k_ring / 64, 0);
    }
    // Only the buckets a search left behind are cleared.
    for (std::uint32_t s = 0; s < k_summary_words; ++s) {
      for (std::uint64_t bits = summary_[s]; bits != 0; bits &= bits - 1) {
        const std::uint32_t w = s * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        for (std::uint64_t b = words_[w]; b != 0; b &= b - 1) {
          head_[w * 64 + static_cast<std::uint32_t>(std::countr_zero(b))] = k_none;
        }
        words_[w] = 0;
      }
      summary_[s] = 0;
    }
    entries_.clear();
    current_.clear();
    size_ = 0;
    f_ = f;
  }

  bool empty() const noexcept { return size_ == 0; }

  // `f` is never below the estimate of the last entry taken.
  void push(std::uint32_t f, std::uint32_t rank) {
    ++size_;
    if (f == f_) {
      // Usually the nearest to the goal of its bucket, so it goes last.
      current_.insert(std::upper_bound(current_.begin(), current_.end(), rank, std::greater<>()), rank);
      return;
    }
    const std::uint32_t bucket = f & k_mask;
    if (head_[bucket] == k_none) mark(bucket);
    entries_.push_back(Entry{rank, head_[bucket]});
    head_[bucket] = static_cast<std::uint32_t>(entries_.size() - 1);
  }

  // Takes the first entry: its estimate and rank. The queue is not empty.
  std::pair<std::uint32_t, std::uint32_t> pop() {
    if (current_.empty()) load_next();
    --size_;
    const std::uint32_t rank = current_.back();
    current_.pop_back();
    return {f_, rank};
  }

 private:
  static constexpr std::uint32_t k_none = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t k_summary_words = k_ring / 64 / 64;

  struct Entry {
    std::uint32_t rank;
    std::uint32_t next;
  };

  void mark(std::uint32_t bucket) {
    words_[bucket / 64] |= std::uint64_t{1} << (bucket % 64);
    summary_[bucket / 4096] |= std::uint64_t{1} << (bucket / 64 % 64);
  }
  void unmark(std::uint32_t bucket) {
    std::uint64_t& word = words_[bucket / 64];
    word &= ~(std::uint64_t{1} << (bucket % 64));
    if (word == 0) summary_[bucket / 4096] &= ~(std::uint64_t{1} << (bucket / 64 % 64));
  }

  // The first marked bucket at or after `from` round the ring; one exists.
  std::uint32_t next_marked(std::uint32_t from) const {
    const std::uint32_t word = from / 64;
    if (const std::uint64_t bits = words_[word] & (~std::uint64_t{0} << (from % 64)); bits != 0) {
      return word * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
    }
    const std::uint32_t start = (word + 1) % (k_ring / 64);
    for (std::uint32_t i = 0; i <= k_summary_words; ++i) {
      const std::uint32_t s = (start / 64 + i) % k_summary_words;
      std::uint64_t bits = summary_[s];
      if (i == 0) bits &= ~std::uint64_t{0} << (start % 64);
      if (bits != 0) {
        const std::uint32_t w = s * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
        return w * 64 + static_cast<std::uint32_t>(std::countr_zero(words_[w]));
      }
    }
    fatal("a queue that is not empty has a marked bucket");
  }

  // Makes the next bucket holding entries the sorted current one.
  void load_next() {
    const std::uint32_t at = f_ & k_mask;
    const std::uint32_t bucket = next_marked(at);
    f_ += (bucket - at) & k_mask;
    for (std::uint32_t e = head_[bucket]; e != k_none; e = entries_[e].next) current_.push_back(entries_[e].rank);
    head_[bucket] = k_none;
    unmark(bucket);
    // Buckets mostly hold a handful of entries.
    if (current_.size() > 16) {
      std::sort(current_.begin(), current_.end(), std::greater<>());
    } else {
      for (std::size_t i = 1; i < current_.size(); ++i) {
        const std::uint32_t moving = current_[i];
        std::size_t j = i;
        for (; j > 0 && current_[j - 1] < moving; --j) current_[j] = current_[j - 1];
        current_[j] = moving;
      }
    }
  }

  std::uint32_t f_ = 0;  // the estimate of the current bucket
  std::size_t size_ = 0;
  std::vector<std::uint32_t> current_;  // ranks of the current bucket, largest first
  std::vector<std::uint32_t> head_;     // per bucket: its last entry, k_none when empty
  std::vector<Entry> entries_;
  std::vector<std::uint64_t> words_;             // a bit per bucket that holds entries
  std::uint64_t summary_[k_summary_words] = {};  // a bit per word of `words_` that is not zero
};

//-------------------------------------------------------------------------------------------------
// [SECTION] The window
//-------------------------------------------------------------------------------------------------

constexpr std::int32_t k_side_bits = 9;
constexpr std::int32_t k_side = 1 << k_side_bits;
constexpr std::int32_t k_block_side = 32;
constexpr std::int32_t k_blocks = k_side / k_block_side;
// Ground speeds are 16 bits; a terrain that asks more of a step is left to the general search.
constexpr std::uint32_t k_max_cost = 0xFFFF;
// The largest estimate unit the ring of buckets allows (see BucketQueue).
constexpr std::uint32_t k_max_unit = 0x7FFF;
// Costs are at least k_min_step_cost, so zero is free to mean "may not be entered".
constexpr std::uint16_t k_blocked_cost = 0;
constexpr std::uint8_t k_unrecorded = 0xFF;

// What the search knows of one tile of the window, in eight bytes so that a tile's neighbours
// share few cache lines.
struct Cell {
  std::uint32_t g;     // best known cost; meaningful when recorded
  std::uint16_t cost;  // of a step into the tile, k_blocked_cost when it may not be entered
  std::uint8_t dir;    // Direction of the best step into the tile, k_unrecorded when none
  std::uint8_t unused;
};

// Order within a bucket: equal estimates f = g + unit × distance, so the larger g is the nearer to
// the goal; then the larger x, then the larger y. The distance is counted from the window's
// nearest to the goal (it spans at most 2 × 511 within the window).
std::uint32_t rank_of(std::uint32_t distance, std::int32_t x, std::int32_t y) {
  return (distance << (2 * k_side_bits)) | (static_cast<std::uint32_t>(k_side - 1 - x) << k_side_bits) |
         static_cast<std::uint32_t>(k_side - 1 - y);
}

class WindowSearch {
 public:
  std::optional<std::expected<Route, PathError>> run(Position start, Position goal, const PathTerrain& terrain,
                                                     bool goal_enterable, std::uint32_t unit);

 private:
  // Fills the blocks that hold the cells around (x, y); false when the general search must
  // answer.
  bool fill_around(std::int32_t x, std::int32_t y) {
    // Most tiles lie inside their block with all their neighbours (x and y are never negative).
    const std::int32_t lx = x & (k_block_side - 1);
    const std::int32_t ly = y & (k_block_side - 1);
    if (lx != 0 && ly != 0 && lx != k_block_side - 1 && ly != k_block_side - 1) {
      const auto block = static_cast<std::size_t>((y / k_block_side) * k_blocks + x / k_block_side);
      return block_stamp_[block] == stamp_ || fill_block(x / k_block_side, y / k_block_side);
    }
    const std::int32_t bx0 = (x - 1) / k_block_side;
    const std::int32_t bx1 = (x + 1) / k_block_side;
    const std::int32_t by0 = (y - 1) / k_block_side;
    const std::int32_t by1 = (y + 1) / k_block_side;
    for (std::int32_t by = by0; by <= by1; ++by) {
      for (std::int32_t bx = bx0; bx <= bx1; ++bx) {
        if (block_stamp_[static_cast<std::size_t>(by * k_blocks + bx)] != stamp_ && !fill_block(bx, by)) return false;
      }
    }
    return true;
  }
  bool fill_block(std::int32_t bx, std::int32_t by);

  std::int64_t origin_x_ = 0;
  std::int64_t origin_y_ = 0;
  std::int8_t floor_ = 0;
  const PathTerrain* terrain_ = nullptr;
  // A block's cells are made fresh when the search first fills it, so no cell needs a stamp.
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> block_stamp_;
  std::vector<std::uint32_t> block_;  // one block as the terrain writes it
  std::vector<Cell> cells_;           // row by row
  BucketQueue queue_;
};

bool WindowSearch::fill_block(std::int32_t bx, std::int32_t by) {
  const std::int64_t x = origin_x_ + std::int64_t{bx} * k_block_side;
  const std::int64_t y = origin_y_ + std::int64_t{by} * k_block_side;
  if (!terrain_->fill_entry_speeds(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), floor_, k_block_side,
                                   block_)) {
    return false;
  }
  // The terrain writes x outer and y inner; the window is kept row by row.
  for (std::int32_t j = 0; j < k_block_side; ++j) {
    Cell* row = cells_.data() + static_cast<std::size_t>((by * k_block_side + j) * k_side + bx * k_block_side);
    for (std::int32_t i = 0; i < k_block_side; ++i) {
      const std::uint32_t speed = block_[static_cast<std::size_t>(i * k_block_side + j)];
      if (speed == k_blocked_entry) {
        row[i] = Cell{0, k_blocked_cost, k_unrecorded, 0};
        continue;
      }
      if (speed > k_max_cost) return false;
      row[i] = Cell{0, static_cast<std::uint16_t>(std::max(speed, k_min_step_cost)), k_unrecorded, 0};
    }
  }
  block_stamp_[static_cast<std::size_t>(by * k_blocks + bx)] = stamp_;
  return true;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The search
//-------------------------------------------------------------------------------------------------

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
  const auto distance = [&](std::int32_t x, std::int32_t y) {
    const std::int64_t dx = gx - x;
    const std::int64_t dy = gy - y;
    return static_cast<std::uint32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) -
                                      static_cast<std::int64_t>(base_distance));
  };

  floor_ = start.z;
  terrain_ = &terrain;
  if (cells_.empty()) {
    cells_.resize(static_cast<std::size_t>(k_side) * k_side);
    block_stamp_.assign(static_cast<std::size_t>(k_blocks) * k_blocks, 0);
    block_.resize(static_cast<std::size_t>(k_block_side) * k_block_side);
  }
  if (++stamp_ == 0) {
    std::fill(block_stamp_.begin(), block_stamp_.end(), 0);
    stamp_ = 1;
  }

  const auto sx = static_cast<std::int32_t>(start.x - origin_x_);
  const auto sy = static_cast<std::int32_t>(start.y - origin_y_);
  const auto start_cell = static_cast<std::uint32_t>(sy * k_side + sx);
  const bool goal_inside = gx >= 0 && gx < k_side && gy >= 0 && gy < k_side;
  const std::uint32_t goal_cell = goal_inside ? static_cast<std::uint32_t>(gy * k_side + gx) : k_u32_max;
  std::optional<std::uint32_t> goal_cost;

  // Offsets of the eight steps in the window, in the order they are visited, and their factors.
  std::array<std::int32_t, 8> offsets{};
  std::array<std::uint32_t, 8> factors{};
  for (std::size_t i = 0; i < k_steps.size(); ++i) {
    offsets[i] = k_steps[i].dy * k_side + k_steps[i].dx;
    factors[i] = is_diagonal(k_steps[i].dir) ? 3u : 1u;
  }

  std::size_t recorded = 0;
  const std::uint32_t start_distance = distance(sx, sy);
  queue_.reset(base_estimate + unit * start_distance);
  queue_.push(base_estimate + unit * start_distance, rank_of(start_distance, sx, sy));
  Cell* const cells = cells_.data();
  for (;;) {
    if (queue_.empty()) return Result(std::unexpected(PathError::NoPath));
    const auto [f, rank] = queue_.pop();
    if (recorded > k_max_recorded_tiles) return Result(std::unexpected(PathError::TooFar));

    const auto x = static_cast<std::int32_t>(k_side - 1 - ((rank >> k_side_bits) & (k_side - 1)));
    const auto y = static_cast<std::int32_t>(k_side - 1 - (rank & (k_side - 1)));
    const auto cell = static_cast<std::uint32_t>(y * k_side + x);
    const std::uint32_t entry_g = f - base_estimate - unit * (rank >> (2 * k_side_bits));
    std::uint32_t best = 0;
    if (cell != start_cell) {
      if (cells[cell].dir == k_unrecorded) continue;
      best = cells[cell].g;
    }
    // A cheaper way here was found after this entry was pushed.
    if (best < entry_g) continue;
    if (cell == goal_cell) break;

    // A step out of the window, or costs the terrain cannot give at once: the general search.
    if (x == 0 || y == 0 || x == k_side - 1 || y == k_side - 1 || !fill_around(x, y)) return std::nullopt;

    for (std::size_t i = 0; i < k_steps.size(); ++i) {
      const auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(cell) + offsets[i]);
      Cell& next = cells[n];
      std::uint32_t cost = next.cost;
      if (n == goal_cell) {
        // The goal is entered whatever the tile queries say of it.
        if (!goal_cost) {
          const std::uint32_t speed = terrain.ground_speed(goal);
          if (speed > k_max_cost) return std::nullopt;
          goal_cost = std::max(speed, k_min_step_cost);
        }
        cost = *goal_cost;
      } else if (cost == k_blocked_cost) {
        continue;
      }
      const std::uint64_t g = std::uint64_t{best} + cost * factors[i];
      const bool seen = next.dir != k_unrecorded;
      if (seen && next.g <= g) continue;
      const std::int32_t nx = x + k_steps[i].dx;
      const std::int32_t ny = y + k_steps[i].dy;
      const std::uint32_t next_distance = distance(nx, ny);
      const std::uint64_t next_f = g + base_estimate + std::uint64_t{unit} * next_distance;
      if (next_f >= k_cost_limit) return std::nullopt;
      if (!seen) ++recorded;
      next.g = static_cast<std::uint32_t>(g);
      next.dir = static_cast<std::uint8_t>(k_steps[i].dir);
      queue_.push(static_cast<std::uint32_t>(next_f), rank_of(next_distance, nx, ny));
    }
  }

  // Walk back from the goal to the start along the recorded steps.
  Route route;
  std::uint32_t at = goal_cell;
  while (at != start_cell) {
    if (cells[at].dir == k_unrecorded || route.size() > recorded) {
      fatal("every non-start tile on the found route has a recorded parent");
    }
    const auto dir = static_cast<Direction>(cells[at].dir);
    route.push_back(dir);
    const Step& step = step_of(dir);
    at = static_cast<std::uint32_t>(static_cast<std::int32_t>(at) - (step.dy * k_side + step.dx));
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
