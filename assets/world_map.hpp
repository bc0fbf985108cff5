#pragma once
// The client's own copy of the world: every tile of the server's map file with its ground and
// its items in stacking order, plus the creatures currently shown. Built once on the asset
// thread (app/map_loading), then owned and read by the main thread; only the creatures change
// afterwards.
//
// Also here: the tile questions that walking and path finding ask (walkable, passable for
// routes, ground speed), the fixed list of floor-changing item ids, and the path-finding terrain
// over a map.
//
// The creature record belongs to the network session's model, a layer above this one, so the
// map is a template over it: the application names BasicWorldMap<its creature record> as its
// WorldMap. The only thing read of a creature here is its `position`.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/tile_map.hpp"
#include "core/pathfind.hpp"
#include "core/types.hpp"

namespace kavra::assets {

struct ItemsKvx;
struct KvxwMap;

template <class Creature>
struct BasicWorldMap {
  TileMap tiles;
  // Every known creature except the player, by creature id; kept current by the frame.
  std::unordered_map<std::uint32_t, Creature> creatures;

  TileRef tile_at(core::Position position) const { return tiles.find(position); }
};

// The class (0 to 4) of an item that changes the floor, 255 for every other id.
std::uint8_t floor_change_kind(std::uint16_t client_id) noexcept;
inline constexpr std::uint8_t k_no_floor_change = 255;

// Builds the tiles of a parsed map file: ids translated from server to client ids through the
// item-type table, grounds picked, items stacked (see Tile). Items and grounds whose server ids
// the table lacks are left out; a later tile at the same position replaces an earlier one.
TileMap build_world_map(const KvxwMap& map, const ItemsKvx& items);

// -- Tile questions ------------------------------------------------------------------------

// The things of a tile can be stood on: it has a ground or items, and every one of them is an
// item type of the table (id 100 or above) without not_walkable. False for no tile.
bool tile_things_walkable(TileRef tile, const DatFile& things) noexcept;

// A route may lead over the tile: no avoid item, no floor-changing id, and at most one thing
// with a non-zero elevation (ids outside the table are not looked at). False for no tile.
bool tile_passable_for_path(TileRef tile, const DatFile& things) noexcept;

// The ground speed of the ground's item type when it has one that is not 0, else
// core::k_default_ground_speed (also for no tile, no ground, or a ground outside the table).
std::uint32_t tile_ground_speed(TileRef tile, const DatFile& things) noexcept;

// Whether any creature of the map stands at the position.
template <class Creature>
bool creature_at(const BasicWorldMap<Creature>& map, core::Position position) {
  return std::any_of(map.creatures.begin(), map.creatures.end(),
                     [&](const auto& entry) { return entry.second.position == position; });
}

// The tile can be walked on: its things can be stood on and no creature of the map is there.
template <class Creature>
bool tile_walkable(const BasicWorldMap<Creature>& map, const DatFile& things, core::Position position) {
  return tile_things_walkable(map.tile_at(position), things) && !creature_at(map, position);
}

template <class Creature>
bool tile_passable_for_path(const BasicWorldMap<Creature>& map, const DatFile& things, core::Position position) {
  return tile_passable_for_path(map.tile_at(position), things);
}

// -- Path-finding terrain ------------------------------------------------------------------

// Where the creatures stand, for answering "is anyone there" without scanning them all.
class CreatureSpots {
 public:
  template <class Creature>
  explicit CreatureSpots(const std::unordered_map<std::uint32_t, Creature>& creatures) {
    spots_.reserve(creatures.size());
    for (const auto& entry : creatures) spots_.push_back(key(entry.second.position));
    std::sort(spots_.begin(), spots_.end());
  }
  bool occupied(core::Position position) const {
    return std::binary_search(spots_.begin(), spots_.end(), key(position));
  }
  // Calls `visit` with the position of every occupied spot whose x lies in [x_first, x_last].
  template <class F>
  void for_each_in_columns(std::int32_t x_first, std::int32_t x_last, F&& visit) const {
    const Key from{x_first, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int8_t>::min()};
    for (auto it = std::lower_bound(spots_.begin(), spots_.end(), from); it != spots_.end() && it->x <= x_last; ++it) {
      visit(core::Position{it->x, it->y, it->z});
    }
  }

 private:
  struct Key {
    std::int32_t x, y;
    std::int8_t z;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static Key key(core::Position p) { return {p.x, p.y, p.z}; }
  std::vector<Key> spots_;
};

// What path finding needs of each item id from 0 up to the table's last item id (ids past it are
// neither walkable nor have a speed): the ground speed (k_default_ground_speed when it has none)
// in the low 16 bits and the flags below; and the two flags alone, a byte an id, so that the
// items of tiles are looked up in a small table.
struct ItemPathTable {
  static constexpr std::uint32_t k_bits_open = 1u << 30;      // a walkable type a route need not avoid
  static constexpr std::uint32_t k_bits_elevated = 1u << 29;  // a non-zero elevation
  static constexpr int k_flags_shift = 29;                    // from the bits to the flags byte

  explicit ItemPathTable(const DatFile& things);

  std::vector<std::uint32_t> bits;
  std::vector<std::uint8_t> flags;  // the same ids
};

// The table of the item types, worked out on first use and kept with them (DatFile::path_table).
std::shared_ptr<const ItemPathTable> item_path_table(const DatFile& things);

// The world map as path finding sees it. Takes the creatures' positions and what it needs of the
// item types when made, so make one for each search.
class TilePathTerrain : public core::PathTerrain {
 public:
  TilePathTerrain(const TileMap& tiles, const DatFile& things, CreatureSpots creatures)
      : tiles_(tiles), things_(things), creatures_(std::move(creatures)), table_(item_path_table(things)) {}

  bool walkable(core::Position position) const override {
    return tile_things_walkable(tiles_.find(position), things_) && !creatures_.occupied(position);
  }
  bool passable_for_path(core::Position position) const override {
    return tile_passable_for_path(tiles_.find(position), things_);
  }
  std::uint32_t ground_speed(core::Position position) const override {
    return tile_ground_speed(tiles_.find(position), things_);
  }
  std::optional<std::uint32_t> entry_speed(core::Position position) const override {
    const TileRef tile = tiles_.find(position);
    if (!tile || creatures_.occupied(position)) return std::nullopt;
    const std::uint32_t speed = entry_speed_of(*tile);
    if (speed == core::k_blocked_entry) return std::nullopt;
    return speed;
  }
  bool fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z, std::int32_t side,
                         std::span<std::uint32_t> speeds) const override;
  // The smallest ground speed of the grounds the floor's tiles have held (TileMap::grounds_seen),
  // at most k_default_ground_speed (what a tile without a usable ground costs) and at least
  // k_min_step_cost.
  std::uint32_t least_step_cost(std::int8_t z) const override;

 private:
  // The entry speed of a tile without creatures, core::k_blocked_entry when a route may not step
  // into it: what walkable, passable_for_path and ground_speed answer together.
  std::uint32_t entry_speed_of(const TileView& tile) const noexcept;
  // The item table as a loop over many tiles reads it.
  struct PathTables {
    const std::uint32_t* bits;
    const std::uint8_t* flags;
    std::uint32_t known;  // ids in both
  };
  static std::uint32_t entry_speed_of(const PathTables& tables, const TileView& tile) noexcept;

  const TileMap& tiles_;
  const DatFile& things_;
  CreatureSpots creatures_;
  std::shared_ptr<const ItemPathTable> table_;
};

template <class Creature>
TilePathTerrain path_terrain(const BasicWorldMap<Creature>& map, const DatFile& things) {
  return TilePathTerrain(map.tiles, things, CreatureSpots(map.creatures));
}

// The route the player walks to `goal`; see core::find_path.
template <class Creature>
std::expected<core::Route, core::PathError> find_path(core::Position start, core::Position goal,
                                                      const BasicWorldMap<Creature>& map, const DatFile& things,
                                                      core::GoalRule goal_rule) {
  return core::find_path(start, goal, path_terrain(map, things), goal_rule);
}

}  // namespace kavra::assets
