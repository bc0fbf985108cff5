#pragma once
// The tiles of the world map, stored densely: each floor is cut into 32 x 32-tile sectors that
// are made when their first tile arrives, every sector holds a fixed slot per position, and the
// items of all tiles sit in one shared pool. A map of a million tiles then costs a few bytes a
// tile instead of a hash node and a vector each, and neighbouring tiles are neighbouring memory,
// which path finding and drawing rely on when they walk the map tile by tile.
//
// Reads hand out TileView values that point into the pool: a view lasts until the next change of
// the map (the pool may move when tiles are added).
//
// A copy shares the sectors and the pool with the map it was copied from and takes its own copy of
// a sector, or of the pool, only when it changes it (copy on write). A game session starts from a
// copy of the loaded world, which then costs next to nothing while neither side changes the tiles.
// Copies may be read on other threads while the thread that owns a map changes it: a change never
// writes a sector or a pool that another copy still holds.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/tile_item.hpp"
#include "core/types.hpp"

namespace kavra::assets {

// A tile as it is put into the map.
struct Tile {
  // Stacking order: the always-on-top items first (by top order, equal orders in file order),
  // then the other items, the last one read first. The ground is not among them.
  std::vector<TileItem> items;
  std::optional<std::uint16_t> ground;  // client item id
  // How many entries at the front of `items` are always-on-top items.
  std::uint16_t top_count = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};

// A tile as the map hands it out (see Tile for the fields).
struct TileView {
  std::optional<std::uint16_t> ground;
  std::span<const TileItem> items;
  std::uint16_t top_count = 0;

  TileView() = default;
  TileView(std::optional<std::uint16_t> g, std::span<const TileItem> i, std::uint16_t top)
      : ground(g), items(i), top_count(top) {}
  TileView(const Tile& tile)  // NOLINT: a stored tile is read the same way
      : ground(tile.ground), items(tile.items), top_count(tile.top_count) {}

  friend bool operator==(const TileView& a, const TileView& b) {
    return a.ground == b.ground && a.top_count == b.top_count &&
           std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end());
  }
};

// The tile at a position or none, used like a pointer (`tile->items`, `tile == nullptr`).
class TileRef {
 public:
  TileRef() = default;
  TileRef(std::nullptr_t) {}  // NOLINT: no tile
  explicit TileRef(TileView view) : view_(view), present_(true) {}
  TileRef(const Tile* tile) : present_(tile != nullptr) {  // NOLINT: a tile outside any map
    if (tile != nullptr) view_ = TileView(*tile);
  }

  explicit operator bool() const noexcept { return present_; }
  const TileView& operator*() const noexcept { return view_; }
  const TileView* operator->() const noexcept { return &view_; }

  friend bool operator==(const TileRef& ref, std::nullptr_t) noexcept { return !ref.present_; }

 private:
  TileView view_;
  bool present_ = false;
};

class TileMap {
 public:
  static constexpr std::int32_t k_sector_shift = 5;
  static constexpr std::int32_t k_sector_side = 1 << k_sector_shift;
  static constexpr std::size_t k_sector_tiles = std::size_t{k_sector_side} * k_sector_side;

  TileMap();
  ~TileMap();
  TileMap(TileMap&&) noexcept;
  TileMap& operator=(TileMap&&) noexcept;
  TileMap(const TileMap& other);
  TileMap& operator=(const TileMap& other);

  // The tile at a position, or none.
  TileRef find(core::Position position) const noexcept;
  bool contains(core::Position position) const noexcept { return find(position) != nullptr; }
  // The tile at a position; throws std::out_of_range when there is none.
  TileView at(core::Position position) const;

  // Puts a tile at a position, replacing the one there.
  void insert_or_assign(core::Position position, std::optional<std::uint16_t> ground, std::span<const TileItem> items,
                        std::uint16_t top_count);
  void insert_or_assign(core::Position position, const Tile& tile) {
    insert_or_assign(position, tile.ground, tile.items, tile.top_count);
  }
  // Removes the tile at a position; whether there was one.
  bool erase(core::Position position);

  // `map[position] = tile` puts a tile at a position.
  class Slot {
   public:
    Slot& operator=(const Tile& tile) {
      map_.insert_or_assign(position_, tile);
      return *this;
    }

   private:
    friend class TileMap;
    Slot(TileMap& map, core::Position position) : map_(map), position_(position) {}
    TileMap& map_;
    core::Position position_;
  };
  Slot operator[](core::Position position) { return Slot(*this, position); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Room for this many items in the pool, so that building a map grows it once.
  void reserve_items(std::size_t count) { own_pool().reserve(count); }

  // The present tiles of the 32 x 32 sector holding (x, y) of a floor, each as (position, view),
  // x outer and y inner; calls `visit` for each. Nothing when the sector is absent.
  template <class F>
  void for_each_in_sector(std::int8_t z, std::int32_t x, std::int32_t y, F&& visit) const;

  // The present tiles of the 32 x 32 sector holding (x, y) of a floor, each as (slot, view) with
  // slot = (x % 32) * 32 + y % 32, so x outer and y inner; calls `visit` for each. Nothing when
  // the sector is absent.
  template <class F>
  void for_each_slot_in_sector(std::int8_t z, std::int32_t x, std::int32_t y, F&& visit) const;

  // Every ground id a tile of floor `z` has held since the map was made, one bit per id (bit
  // id % 64 of word id / 64): the grounds on the floor now and perhaps some that were replaced
  // since. Empty when no tile of the floor had a ground.
  std::span<const std::uint64_t> grounds_seen(std::int8_t z) const noexcept;

  // Every tile as (position, view), sector by sector.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<core::Position, TileView>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    Iterator() = default;
    value_type operator*() const;
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept {
      return a.sector_ == b.sector_ && a.slot_ == b.slot_;
    }

   private:
    friend class TileMap;
    Iterator(const TileMap* map, std::size_t sector, std::size_t slot) : map_(map), sector_(sector), slot_(slot) {}
    void settle();
    const TileMap* map_ = nullptr;
    std::size_t sector_ = 0;
    std::size_t slot_ = 0;
  };
  Iterator begin() const;
  Iterator end() const { return Iterator(this, sectors_.size(), 0); }

  // The same positions with equal tiles.
  friend bool operator==(const TileMap& a, const TileMap& b);

 private:
  struct Slot_ {
    std::uint32_t first = 0;  // into the pool
    std::uint32_t count = 0;
    std::uint16_t top_count = 0;
    std::uint16_t ground = 0;
    std::uint8_t present = 0;
    std::uint8_t has_ground = 0;
  };
  struct Sector {
    std::int32_t sx = 0;  // sector coordinates: x >> 5, y >> 5
    std::int32_t sy = 0;
    std::int8_t z = 0;
    std::uint32_t tiles = 0;
    std::array<Slot_, k_sector_tiles> slots{};
  };

  static std::uint64_t key(std::int8_t z, std::int32_t sx, std::int32_t sy) noexcept {
    return (std::uint64_t{static_cast<std::uint8_t>(z)} << 56) |
           ((std::uint64_t{static_cast<std::uint32_t>(sx)} & 0x0FFFFFFFu) << 28) |
           (std::uint64_t{static_cast<std::uint32_t>(sy)} & 0x0FFFFFFFu);
  }
  static std::size_t slot_index(std::int32_t x, std::int32_t y) noexcept {
    return static_cast<std::size_t>(x & (k_sector_side - 1)) * k_sector_side +
           static_cast<std::size_t>(y & (k_sector_side - 1));
  }
  using Pool = std::vector<TileItem>;

  const Sector* sector_of(std::int8_t z, std::int32_t x, std::int32_t y) const noexcept;
  TileView view_of(const Slot_& slot) const noexcept;
  core::Position position_of(const Sector& sector, std::size_t slot) const noexcept;
  const TileItem* pool_data() const noexcept { return pool_ ? pool_->data() : nullptr; }
  // The sector or the pool for changing it: this map's own, copied first when a copy shares it.
  Sector& own_sector(std::uint32_t index);
  Pool& own_pool();

  // Shared with copies of the map until one of them changes them (see own_sector, own_pool).
  std::vector<std::shared_ptr<Sector>> sectors_;
  std::unordered_map<std::uint64_t, std::uint32_t> directory_;  // key -> index into sectors_
  std::shared_ptr<Pool> pool_;
  std::size_t size_ = 0;
  // By floor (z as an unsigned byte): the bits of grounds_seen, made with the floor's first ground.
  std::vector<std::vector<std::uint64_t>> grounds_seen_;
};

template <class F>
void TileMap::for_each_in_sector(std::int8_t z, std::int32_t x, std::int32_t y, F&& visit) const {
  const Sector* sector = sector_of(z, x, y);
  if (sector == nullptr) return;
  for (std::size_t i = 0; i < k_sector_tiles; ++i) {
    const Slot_& slot = sector->slots[i];
    if (slot.present != 0) visit(position_of(*sector, i), view_of(slot));
  }
}

template <class F>
void TileMap::for_each_slot_in_sector(std::int8_t z, std::int32_t x, std::int32_t y, F&& visit) const {
  const Sector* sector = sector_of(z, x, y);
  if (sector == nullptr) return;
  const TileItem* pool = pool_data();
  for (std::size_t i = 0; i < k_sector_tiles; ++i) {
    const Slot_& slot = sector->slots[i];
    if (slot.present == 0) continue;
    const std::optional<std::uint16_t> ground =
        slot.has_ground != 0 ? std::optional<std::uint16_t>(slot.ground) : std::nullopt;
    visit(i, TileView(ground, std::span<const TileItem>(pool + slot.first, slot.count), slot.top_count));
  }
}

// The tile at a position, or none.
inline TileRef tile_at(const TileMap& tiles, core::Position position) { return tiles.find(position); }

}  // namespace kavra::assets
