#pragma once
// The creatures that may stand on each tile of the area a map description is reading, kept in a
// dense array of cells (one per tile of the area, numbered by the reader) so a tile's look-up is an
// index, not a hash. A description marks every cell that has a registry entry or a creature order
// at its start; the cells are forgotten wholesale by a new stamp, and the arrays keep their memory
// from one description to the next, so reading an area allocates nothing once they have grown.

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace kavra::net {

class AreaCreatureIndex {
 public:
  // Starts an area of `cells` cells, none of them marked.
  void begin(std::size_t cells) {
    if (cells_.size() < cells) cells_.resize(cells);
    links_.clear();
    if (++stamp_ == 0) {
      // The stamp wrapped: old stamps could match again.
      for (Cell& cell : cells_) cell = Cell{};
      stamp_ = 1;
    }
  }

  // Marks the cell as one whose tile may have a registry entry or a creature order.
  void mark(std::uint32_t cell) {
    Cell& c = cells_[cell];
    if (c.stamp != stamp_) c = Cell{stamp_, kNone};
  }
  bool marked(std::uint32_t cell) const { return cells_[cell].stamp == stamp_; }

  // Notes that the creature `id` may stand on the cell's tile.
  void add(std::uint32_t cell, std::uint32_t id) {
    mark(cell);
    Cell& c = cells_[cell];
    links_.push_back({id, c.head});
    c.head = static_cast<std::uint32_t>(links_.size() - 1);
  }

  // Calls `visit` with every id noted on the cell in this area, the latest first. A cell this area
  // has not marked has none: its chain, if any, is an earlier area's and points into links that
  // are gone.
  template <class Visit>
  void for_each(std::uint32_t cell, Visit&& visit) const {
    if (!marked(cell)) return;
    for (std::uint32_t at = cells_[cell].head; at != kNone; at = links_[at].next) visit(links_[at].id);
  }

  // What may stand on the cell's tile from now on: exactly `ids`. The cell stays marked.
  void replace(std::uint32_t cell, std::span<const std::uint32_t> ids) {
    Cell& c = cells_[cell];
    c = Cell{stamp_, kNone};
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      links_.push_back({*it, c.head});
      c.head = static_cast<std::uint32_t>(links_.size() - 1);
    }
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct Cell {
    std::uint32_t stamp = 0;
    std::uint32_t head = kNone;  // into links_
  };
  struct Link {
    std::uint32_t id;
    std::uint32_t next;
  };
  std::vector<Cell> cells_;
  std::vector<Link> links_;
  std::uint32_t stamp_ = 0;
};

}  // namespace kavra::net
