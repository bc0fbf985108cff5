#include "core/pathfind.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/fatal.hpp"

namespace kavra::core {

std::string debug_text(PathError error) {
  switch (error) {
    case PathError::SamePosition:
      return "SamePosition";
    case PathError::DifferentFloor:
      return "DifferentFloor";
    case PathError::GoalBlocked:
      return "GoalBlocked";
    case PathError::NoPath:
      return "NoPath";
    case PathError::TooFar:
      return "TooFar";
  }
  return "PathError(" + std::to_string(static_cast<unsigned>(error)) + ")";
}

namespace {

constexpr std::uint32_t k_u32_max = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t k_no_node = k_u32_max;

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum < a ? k_u32_max : sum;
}

std::uint64_t abs_diff(std::int32_t a, std::int32_t b) {
  const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
  return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

// 50 per tile of Manhattan distance; saturates instead of wrapping.
std::uint32_t heuristic(std::int32_t x, std::int32_t y, Position goal) {
  const std::uint64_t sum = abs_diff(goal.x, x) + abs_diff(goal.y, y);
  if (sum > k_u32_max) return k_u32_max;
  const std::uint64_t product = sum * k_min_step_cost;
  return product > k_u32_max ? k_u32_max : static_cast<std::uint32_t>(product);
}

// The neighbours in the order they are visited, with the direction of the step into each.
struct Step {
  std::int8_t dx;
  std::int8_t dy;
  Direction dir;
};
constexpr std::array<Step, 8> k_steps = {{
    {-1, -1, Direction::NorthWest},
    {-1, 0, Direction::West},
    {-1, 1, Direction::SouthWest},
    {0, -1, Direction::North},
    {0, 1, Direction::South},
    {1, -1, Direction::NorthEast},
    {1, 0, Direction::East},
    {1, 1, Direction::SouthEast},
}};

enum class Probe : std::uint8_t { Unknown, Blocked, Open };

// Everything the search knows about one tile it has looked at.
struct Node {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t g = 0;               // best known cost; meaningful when recorded
  std::uint32_t parent = k_no_node;  // node of the tile the best step came from
  std::uint32_t speed = 0;           // entry speed; meaningful when probe is Open
  Direction dir = Direction::North;  // the best step into this tile
  bool recorded = false;
  Probe probe = Probe::Unknown;
};

// An open-list entry. The order key is packed into two words so that comparing two entries
// takes two unsigned comparisons: f in the high half of `order`, then the complement of g (larger
// g first), then in `place` the complements of x and y moved to unsigned (larger x, then larger y,
// first).
struct HeapEntry {
  std::uint64_t order;
  std::uint64_t place;
  std::uint32_t node;

  static HeapEntry make(std::uint32_t f, std::uint32_t g, std::int32_t x, std::int32_t y, std::uint32_t node) {
    return {(std::uint64_t{f} << 32) | std::uint64_t{~g},
            (std::uint64_t{~to_unsigned(x)} << 32) | std::uint64_t{~to_unsigned(y)}, node};
  }
  std::uint32_t g() const { return ~static_cast<std::uint32_t>(order); }
  std::int32_t x() const { return from_unsigned(~static_cast<std::uint32_t>(place >> 32)); }
  std::int32_t y() const { return from_unsigned(~static_cast<std::uint32_t>(place)); }

 private:
  // Order-preserving maps between signed and unsigned 32-bit values.
  static std::uint32_t to_unsigned(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }
  static std::int32_t from_unsigned(std::uint32_t v) { return static_cast<std::int32_t>(v ^ 0x80000000u); }
};

// True when `a` comes out of the open list after `b`: smaller f first, then larger g, then
// larger x, then larger y. The standard heap functions keep the greatest element on top.
struct ComesLater {
  bool operator()(const HeapEntry& a, const HeapEntry& b) const {
    return (a.order > b.order) | ((a.order == b.order) & (a.place > b.place));
  }
};

// Per-search state, kept between searches of a thread so that a search allocates nothing once
// the buffers have grown. Tiles near the start are found through a dense window indexed by
// their offset from the start; tiles further away through a hash map.
class Scratch {
 public:
  static constexpr std::int64_t k_window_side = 512;
  static constexpr std::int64_t k_window_half = k_window_side / 2;
  // The window's cost grid is filled from the terrain in aligned blocks of this side.
  static constexpr std::int64_t k_block_side = 32;
  static constexpr std::int64_t k_blocks_per_row = k_window_side / k_block_side;
  static constexpr std::size_t k_block_cells = static_cast<std::size_t>(k_block_side * k_block_side);

  void begin(Position start, const PathTerrain& terrain) {
    // Aligned to whole blocks, so that a block is one piece of a terrain cut the same way.
    origin_x_ = (static_cast<std::int64_t>(start.x) - k_window_half) & ~(k_block_side - 1);
    origin_y_ = (static_cast<std::int64_t>(start.y) - k_window_half) & ~(k_block_side - 1);
    floor_ = start.z;
    terrain_ = &terrain;
    if (cell_stamp_.empty()) {
      cell_stamp_.assign(static_cast<std::size_t>(k_window_side * k_window_side), 0);
      cell_node_.assign(cell_stamp_.size(), 0);
      block_stamp_.assign(static_cast<std::size_t>(k_blocks_per_row * k_blocks_per_row), 0);
      costs_.resize(cell_stamp_.size());
    }
    if (++stamp_ == 0) {
      std::fill(cell_stamp_.begin(), cell_stamp_.end(), 0);
      std::fill(block_stamp_.begin(), block_stamp_.end(), 0);
      stamp_ = 1;
    }
    blocks_ok_ = true;
    far_nodes_.clear();
    nodes.clear();
    heap.clear();
  }

  // The entry speed of a tile from the dense grid (k_blocked_entry: may not be entered), or none
  // when the tile lies outside the window or the terrain fills no blocks.
  std::optional<std::uint32_t> grid_speed(std::int32_t x, std::int32_t y) {
    if (!blocks_ok_) return std::nullopt;
    const std::int64_t ox = static_cast<std::int64_t>(x) - origin_x_;
    const std::int64_t oy = static_cast<std::int64_t>(y) - origin_y_;
    if (ox < 0 || ox >= k_window_side || oy < 0 || oy >= k_window_side) return std::nullopt;
    const auto block = static_cast<std::size_t>((oy / k_block_side) * k_blocks_per_row + ox / k_block_side);
    std::uint32_t* cells = costs_.data() + block * k_block_cells;
    if (block_stamp_[block] != stamp_) {
      const std::int64_t bx = origin_x_ + (ox / k_block_side) * k_block_side;
      const std::int64_t by = origin_y_ + (oy / k_block_side) * k_block_side;
      // Blocks past the 32-bit coordinate range are left to the tile-by-tile questions.
      if (bx < std::numeric_limits<std::int32_t>::min() || by < std::numeric_limits<std::int32_t>::min() ||
          bx + k_block_side - 1 > std::numeric_limits<std::int32_t>::max() ||
          by + k_block_side - 1 > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
      }
      if (!terrain_->fill_entry_speeds(static_cast<std::int32_t>(bx), static_cast<std::int32_t>(by), floor_,
                                       static_cast<std::int32_t>(k_block_side), std::span(cells, k_block_cells))) {
        blocks_ok_ = false;
        return std::nullopt;
      }
      block_stamp_[block] = stamp_;
    }
    return cells[static_cast<std::size_t>((ox % k_block_side) * k_block_side + oy % k_block_side)];
  }

  // The node of a tile, created on first sight.
  std::uint32_t node_at(std::int32_t x, std::int32_t y) {
    const std::int64_t ox = static_cast<std::int64_t>(x) - origin_x_;
    const std::int64_t oy = static_cast<std::int64_t>(y) - origin_y_;
    if (ox >= 0 && ox < k_window_side && oy >= 0 && oy < k_window_side) {
      const auto cell = static_cast<std::size_t>(oy * k_window_side + ox);
      if (cell_stamp_[cell] == stamp_) return cell_node_[cell];
      cell_stamp_[cell] = stamp_;
      cell_node_[cell] = new_node(x, y);
      return cell_node_[cell];
    }
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    auto [it, inserted] = far_nodes_.try_emplace(key, 0);
    if (inserted) it->second = new_node(x, y);
    return it->second;
  }

  std::vector<Node> nodes;
  std::vector<HeapEntry> heap;

 private:
  std::uint32_t new_node(std::int32_t x, std::int32_t y) {
    nodes.push_back(Node{.x = x, .y = y});
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }

  std::int64_t origin_x_ = 0;
  std::int64_t origin_y_ = 0;
  std::int8_t floor_ = 0;
  const PathTerrain* terrain_ = nullptr;
  bool blocks_ok_ = true;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> block_stamp_;
  std::vector<std::uint32_t> costs_;
  std::vector<std::uint32_t> cell_stamp_;
  std::vector<std::uint32_t> cell_node_;
  std::unordered_map<std::uint64_t, std::uint32_t> far_nodes_;
};

// Hands out the thread's scratch, or a fresh one when a terrain callback searches again from
// inside a search.
class ScratchLease {
 public:
  ScratchLease() {
    if (busy_) {
      own_ = std::make_unique<Scratch>();
      scratch_ = own_.get();
    } else {
      busy_ = true;
      scratch_ = &shared_;
    }
  }
  ~ScratchLease() {
    if (!own_) busy_ = false;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch& get() { return *scratch_; }

 private:
  static thread_local Scratch shared_;
  static thread_local bool busy_;
  std::unique_ptr<Scratch> own_;
  Scratch* scratch_ = nullptr;
};
thread_local Scratch ScratchLease::shared_;
thread_local bool ScratchLease::busy_ = false;

bool is_diagonal(Direction dir) { return static_cast<std::uint8_t>(dir) >= 4; }

//-------------------------------------------------------------------------------------------------
// The search over a dense window
//-------------------------------------------------------------------------------------------------

// The same search over a window of the floor around the start whose step costs are read from a
// grid that the terrain fills a block at a time. Every tile's state lives in flat arrays indexed
// by its place in the window (the parent of a tile is found from the direction of its step), and
// the open list is a four-way heap of 128-bit keys that hold the whole order. A search that
// would look past the window, or a terrain that cannot fill a block, is handed back to the
// general search above, which gives the same answers.
class WindowSearch {
 public:
  static constexpr std::int32_t k_side = 512;
  static constexpr std::int32_t k_block_side = 32;
  static constexpr std::int32_t k_blocks = k_side / k_block_side;
  static constexpr std::uint32_t k_blocked = k_u32_max;

  // The route, or nothing when the general search must answer.
  std::optional<std::expected<Route, PathError>> run(Position start, Position goal, const PathTerrain& terrain,
                                                     bool goal_enterable);

 private:
  using Key = unsigned __int128;

  // Smaller keys come out first: f, then the larger g, then the larger x, then the larger y.
  static Key key(std::uint32_t f, std::uint32_t g, std::uint32_t cell) {
    const std::uint32_t x = cell % k_side;
    const std::uint32_t y = cell / k_side;
    return (static_cast<Key>((std::uint64_t{f} << 32) | (~g)) << 64) |
           (std::uint64_t{k_side - 1 - x} << 32 | (k_side - 1 - y));
  }
  static std::uint32_t g_of(Key k) { return ~static_cast<std::uint32_t>(static_cast<std::uint64_t>(k >> 64)); }
  static std::uint32_t cell_of(Key k) {
    const auto low = static_cast<std::uint64_t>(k);
    const auto x = static_cast<std::uint32_t>(k_side - 1 - (low >> 32));
    const auto y = static_cast<std::uint32_t>(k_side - 1 - (low & 0xFFFFFFFFu));
    return y * k_side + x;
  }

  void push(Key k) {
    std::size_t hole = heap_.size();
    heap_.push_back(k);
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 4;
      if (heap_[parent] <= k) break;
      heap_[hole] = heap_[parent];
      hole = parent;
    }
    heap_[hole] = k;
  }
  // Moves the hole at the top down to a leaf along the smallest children, then lets the last
  // key rise from there: it usually belongs near the bottom, so this compares less than sifting
  // it down from the top.
  Key pop() {
    const Key top = heap_.front();
    const Key last = heap_.back();
    heap_.pop_back();
    const std::size_t size = heap_.size();
    if (size == 0) return top;
    Key* h = heap_.data();
    std::size_t hole = 0;
    for (;;) {
      const std::size_t first = hole * 4 + 1;
      if (first + 4 <= size) {
        const std::size_t a = h[first + 1] < h[first] ? first + 1 : first;
        const std::size_t b = h[first + 3] < h[first + 2] ? first + 3 : first + 2;
        const std::size_t best = h[b] < h[a] ? b : a;
        h[hole] = h[best];
        hole = best;
        continue;
      }
      if (first >= size) break;
      std::size_t best = first;
      for (std::size_t c = first + 1; c < size; ++c) {
        if (h[c] < h[best]) best = c;
      }
      h[hole] = h[best];
      hole = best;
      break;
    }
    while (hole > 0) {
      const std::size_t parent = (hole - 1) / 4;
      if (h[parent] <= last) break;
      h[hole] = h[parent];
      hole = parent;
    }
    h[hole] = last;
    return top;
  }

  // Fills the blocks that hold the cells around (x, y) in the window; false when the terrain
  // cannot.
  bool fill_around(std::int32_t x, std::int32_t y) {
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
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> block_stamp_;
  std::vector<std::uint32_t> block_;  // one block as the terrain writes it
  // Per cell: the step cost into it (k_blocked: may not be entered), the stamp of the search that
  // recorded it, its best cost and the direction of its best step.
  std::vector<std::uint32_t> cost_;
  std::vector<std::uint32_t> recorded_;
  std::vector<std::uint32_t> g_;
  std::vector<Direction> dir_;
  std::vector<Key> heap_;
};

bool WindowSearch::fill_block(std::int32_t bx, std::int32_t by) {
  const std::int64_t x = origin_x_ + std::int64_t{bx} * k_block_side;
  const std::int64_t y = origin_y_ + std::int64_t{by} * k_block_side;
  if (!terrain_->fill_entry_speeds(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), floor_, k_block_side,
                                   block_)) {
    return false;
  }
  // The terrain writes x outer and y inner; the window is kept row by row.
  for (std::int32_t i = 0; i < k_block_side; ++i) {
    for (std::int32_t j = 0; j < k_block_side; ++j) {
      const std::uint32_t speed = block_[static_cast<std::size_t>(i * k_block_side + j)];
      const auto cell = static_cast<std::size_t>((by * k_block_side + j) * k_side + bx * k_block_side + i);
      cost_[cell] = speed == k_blocked_entry ? k_blocked : std::max(speed, k_min_step_cost);
    }
  }
  block_stamp_[static_cast<std::size_t>(by * k_blocks + bx)] = stamp_;
  return true;
}

std::optional<std::expected<Route, PathError>> WindowSearch::run(Position start, Position goal,
                                                                 const PathTerrain& terrain, bool goal_enterable) {
  // Aligned to whole blocks, so that a block is one piece of a terrain cut the same way.
  origin_x_ = (static_cast<std::int64_t>(start.x) - k_side / 2) & ~std::int64_t{k_block_side - 1};
  origin_y_ = (static_cast<std::int64_t>(start.y) - k_side / 2) & ~std::int64_t{k_block_side - 1};
  if (origin_x_ < std::numeric_limits<std::int32_t>::min() || origin_y_ < std::numeric_limits<std::int32_t>::min() ||
      origin_x_ + k_side - 1 > std::numeric_limits<std::int32_t>::max() ||
      origin_y_ + k_side - 1 > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  floor_ = start.z;
  terrain_ = &terrain;
  if (cost_.empty()) {
    const auto cells = static_cast<std::size_t>(k_side) * k_side;
    cost_.resize(cells);
    recorded_.assign(cells, 0);
    g_.resize(cells);
    dir_.resize(cells);
    block_stamp_.assign(static_cast<std::size_t>(k_blocks) * k_blocks, 0);
    block_.resize(static_cast<std::size_t>(k_block_side) * k_block_side);
  }
  if (++stamp_ == 0) {
    std::fill(recorded_.begin(), recorded_.end(), 0);
    std::fill(block_stamp_.begin(), block_stamp_.end(), 0);
    stamp_ = 1;
  }
  heap_.clear();

  const auto sx = static_cast<std::int32_t>(start.x - origin_x_);
  const auto sy = static_cast<std::int32_t>(start.y - origin_y_);
  const std::uint32_t start_cell = static_cast<std::uint32_t>(sy * k_side + sx);
  const std::int64_t gx64 = goal.x - origin_x_;
  const std::int64_t gy64 = goal.y - origin_y_;
  const bool goal_inside = gx64 >= 0 && gx64 < k_side && gy64 >= 0 && gy64 < k_side;
  const std::uint32_t goal_cell =
      goal_inside ? static_cast<std::uint32_t>(gy64 * k_side + gx64) : std::numeric_limits<std::uint32_t>::max();
  std::optional<std::uint32_t> goal_cost;

  // Offsets of the eight steps in the window, in the order they are visited.
  std::array<std::int32_t, 8> offsets{};
  std::array<std::uint32_t, 8> factors{};
  for (std::size_t i = 0; i < k_steps.size(); ++i) {
    offsets[i] = k_steps[i].dy * k_side + k_steps[i].dx;
    factors[i] = is_diagonal(k_steps[i].dir) ? 3u : 1u;
  }

  std::size_t recorded = 0;
  push(key(heuristic(start.x, start.y, goal), 0, start_cell));
  for (;;) {
    if (heap_.empty()) return std::expected<Route, PathError>(std::unexpected(PathError::NoPath));
    const Key top = pop();
    if (recorded > k_max_recorded_tiles) return std::expected<Route, PathError>(std::unexpected(PathError::TooFar));

    const std::uint32_t cell = cell_of(top);
    std::uint32_t best = 0;
    if (cell != start_cell) {
      if (recorded_[cell] != stamp_) continue;
      best = g_[cell];
    }
    // A cheaper way here was found after this entry was pushed.
    if (best < g_of(top)) continue;
    if (cell == goal_cell) break;

    const auto x = static_cast<std::int32_t>(cell % k_side);
    const auto y = static_cast<std::int32_t>(cell / k_side);
    // A step out of the window, or costs the terrain cannot give at once: the general search.
    if (x == 0 || y == 0 || x == k_side - 1 || y == k_side - 1 || !fill_around(x, y)) return std::nullopt;

    const auto world_x = static_cast<std::int32_t>(origin_x_ + x);
    const auto world_y = static_cast<std::int32_t>(origin_y_ + y);
    for (std::size_t i = 0; i < k_steps.size(); ++i) {
      const auto n = static_cast<std::uint32_t>(static_cast<std::int32_t>(cell) + offsets[i]);
      std::uint32_t cost = cost_[n];
      if (n == goal_cell) {
        // The goal is entered whatever the tile queries say of it.
        if (!goal_cost) goal_cost = std::max(terrain.ground_speed(goal), k_min_step_cost);
        cost = *goal_cost;
      } else if (cost == k_blocked) {
        continue;
      }
      const std::uint32_t g = saturating_add(best, cost * factors[i]);
      const bool seen = recorded_[n] == stamp_;
      if (seen && g_[n] <= g) continue;
      if (!seen) {
        recorded_[n] = stamp_;
        ++recorded;
      }
      g_[n] = g;
      dir_[n] = k_steps[i].dir;
      const std::int32_t nx = world_x + k_steps[i].dx;
      const std::int32_t ny = world_y + k_steps[i].dy;
      push(key(saturating_add(g, heuristic(nx, ny, goal)), g, n));
    }
  }

  // Walk back from the goal to the start along the recorded steps.
  Route route;
  std::uint32_t at = goal_cell;
  while (at != start_cell) {
    if (recorded_[at] != stamp_ || route.size() > recorded) {
      fatal("every non-start tile on the found route has a recorded parent");
    }
    const Direction dir = dir_[at];
    route.push_back(dir);
    const auto& step = *std::find_if(k_steps.begin(), k_steps.end(), [&](const Step& s) { return s.dir == dir; });
    at = static_cast<std::uint32_t>(static_cast<std::int32_t>(at) - (step.dy * k_side + step.dx));
  }
  std::reverse(route.begin(), route.end());

  if (!goal_enterable) {
    route.pop_back();  // end beside the goal
    if (route.empty()) return std::expected<Route, PathError>(std::unexpected(PathError::GoalBlocked));
  }
  if (route.size() > k_max_route_steps) route.resize(k_max_route_steps);
  return route;
}

thread_local WindowSearch t_window_search;
thread_local bool t_window_busy = false;

}  // namespace

std::expected<Route, PathError> find_path(Position start, Position goal, const PathTerrain& terrain,
                                          GoalRule goal_rule) {
  if (start == goal) return std::unexpected(PathError::SamePosition);
  if (start.z != goal.z) return std::unexpected(PathError::DifferentFloor);

  // The goal's own answers only decide whether the route ends on it or beside it.
  const bool goal_enterable =
      terrain.walkable(goal) && (goal_rule == GoalRule::Walkable || terrain.passable_for_path(goal));

  // A terrain callback that searches again from inside a search gets the general search.
  if (!t_window_busy) {
    t_window_busy = true;
    auto windowed = t_window_search.run(start, goal, terrain, goal_enterable);
    t_window_busy = false;
    if (windowed) return std::move(*windowed);
  }

  ScratchLease lease;
  Scratch& s = lease.get();
  s.begin(start, terrain);
  std::vector<Node>& nodes = s.nodes;
  std::vector<HeapEntry>& heap = s.heap;

  const std::uint32_t start_node = s.node_at(start.x, start.y);
  const std::uint32_t goal_node = s.node_at(goal.x, goal.y);
  std::optional<std::uint32_t> goal_speed;
  std::size_t recorded = 0;

  heap.push_back(HeapEntry::make(heuristic(start.x, start.y, goal), 0, start.x, start.y, start_node));

  for (;;) {
    if (heap.empty()) return std::unexpected(PathError::NoPath);
    std::pop_heap(heap.begin(), heap.end(), ComesLater{});
    const HeapEntry entry = heap.back();
    heap.pop_back();

    if (recorded > k_max_recorded_tiles) return std::unexpected(PathError::TooFar);

    std::uint32_t best = 0;
    if (entry.node != start_node) {
      if (!nodes[entry.node].recorded) continue;
      best = nodes[entry.node].g;
    }
    // A cheaper way here was found after this entry was pushed.
    if (best < entry.g()) continue;
    if (entry.node == goal_node) break;

    for (const Step& step : k_steps) {
      const std::int64_t nx = static_cast<std::int64_t>(entry.x()) + step.dx;
      const std::int64_t ny = static_cast<std::int64_t>(entry.y()) + step.dy;
      if (nx < std::numeric_limits<std::int32_t>::min() || nx > std::numeric_limits<std::int32_t>::max() ||
          ny < std::numeric_limits<std::int32_t>::min() || ny > std::numeric_limits<std::int32_t>::max()) {
        continue;  // off the edge of the coordinate range
      }
      const auto x = static_cast<std::int32_t>(nx);
      const auto y = static_cast<std::int32_t>(ny);
      const std::uint32_t n = s.node_at(x, y);  // may grow `nodes`

      std::uint32_t speed;
      if (n == goal_node) {
        // The goal is entered whatever the tile queries say of it.
        if (!goal_speed) goal_speed = terrain.ground_speed(goal);
        speed = *goal_speed;
      } else if (const std::optional<std::uint32_t> known = s.grid_speed(x, y)) {
        if (*known == k_blocked_entry) continue;
        speed = *known;
      } else {
        // Each tile is asked about once per search; the answers are pure.
        Node& node = nodes[n];
        if (node.probe == Probe::Unknown) {
          const std::optional<std::uint32_t> entry_speed = terrain.entry_speed(Position{x, y, start.z});
          node.probe = entry_speed ? Probe::Open : Probe::Blocked;
          node.speed = entry_speed.value_or(0);
        }
        if (node.probe == Probe::Blocked) continue;
        speed = node.speed;
      }

      const std::uint32_t cost = std::max(speed, k_min_step_cost) * (is_diagonal(step.dir) ? 3u : 1u);
      const std::uint32_t g = saturating_add(best, cost);
      Node& node = nodes[n];
      if (node.recorded && node.g <= g) continue;
      if (!node.recorded) {
        node.recorded = true;
        ++recorded;
      }
      node.g = g;
      node.parent = entry.node;
      node.dir = step.dir;
      heap.push_back(HeapEntry::make(saturating_add(g, heuristic(x, y, goal)), g, x, y, n));
      std::push_heap(heap.begin(), heap.end(), ComesLater{});
    }
  }

  // Walk back from the goal to the start along the recorded steps.
  Route route;
  std::uint32_t at = goal_node;
  while (at != start_node) {
    const Node& node = nodes[at];
    if (!node.recorded || route.size() > recorded) {
      fatal("every non-start tile on the found route has a recorded parent");
    }
    route.push_back(node.dir);
    at = node.parent;
  }
  std::reverse(route.begin(), route.end());

  if (!goal_enterable) {
    route.pop_back();  // end beside the goal
    if (route.empty()) return std::unexpected(PathError::GoalBlocked);
  }
  if (route.size() > k_max_route_steps) route.resize(k_max_route_steps);
  return route;
}

}  // namespace kavra::core
