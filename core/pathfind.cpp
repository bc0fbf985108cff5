#include "core/pathfind.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/fatal.hpp"
#include "core/pathfind_steps.hpp"
#include "core/pathfind_window.hpp"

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

using namespace pathfind_detail;

constexpr std::uint32_t k_no_node = k_u32_max;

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

}  // namespace

std::expected<Route, PathError> find_path(Position start, Position goal, const PathTerrain& terrain,
                                          GoalRule goal_rule) {
  if (start == goal) return std::unexpected(PathError::SamePosition);
  if (start.z != goal.z) return std::unexpected(PathError::DifferentFloor);

  // The goal's own answers only decide whether the route ends on it or beside it.
  const bool goal_enterable =
      terrain.walkable(goal) && (goal_rule == GoalRule::Walkable || terrain.passable_for_path(goal));

  // The estimate's cost per tile of distance; see PathTerrain::least_step_cost.
  const std::uint32_t unit = std::max(terrain.least_step_cost(start.z), k_min_step_cost);

  if (auto windowed = pathfind_detail::find_path_in_window(start, goal, terrain, goal_enterable, unit)) {
    return std::move(*windowed);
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

  heap.push_back(HeapEntry::make(heuristic(start.x, start.y, goal, unit), 0, start.x, start.y, start_node));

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
      heap.push_back(HeapEntry::make(saturating_add(g, heuristic(x, y, goal, unit)), g, x, y, n));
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
