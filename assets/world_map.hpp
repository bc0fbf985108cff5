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
#include <optional>
#include <unordered_map>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/tile_item.hpp"
#include "core/pathfind.hpp"
#include "core/types.hpp"

namespace kavra::assets {

struct ItemsKvx;
struct KvxwMap;

// One item of a tile, shared by the map store and the session's tile model.
struct Tile {
  // Stacking order: the always-on-top items first (by top order, equal orders in file order),
  // then the other items, the last one read first. The ground is not among them.
  std::vector<TileItem> items;
  std::optional<std::uint16_t> ground;  // client item id
  // How many entries at the front of `items` are always-on-top items.
  std::uint16_t top_count = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};

// Keeps neighbouring positions in neighbouring buckets: maps hold up to millions of tiles in dense
// blocks, and path finding and drawing look tiles up by the thousand each frame, walking the map
// tile by tile, so each look-up touches memory the last one has just touched. Every (x, y) of a
// floor within 16 bits has its own hash value; the table's prime bucket count spreads the rows.
struct TilePositionHash {
  std::size_t operator()(const core::Position& p) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) +
                                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) * 65599u +
                                    (static_cast<std::uint64_t>(static_cast<std::uint8_t>(p.z)) << 40));
  }
};

using TileMap = std::unordered_map<core::Position, Tile, TilePositionHash>;

// The tile at a position, or null.
inline const Tile* tile_at(const TileMap& tiles, core::Position position) {
  const auto it = tiles.find(position);
  return it == tiles.end() ? nullptr : &it->second;
}

template <class Creature>
struct BasicWorldMap {
  TileMap tiles;
  // Every known creature except the player, by creature id; kept current by the frame.
  std::unordered_map<std::uint32_t, Creature> creatures;

  const Tile* tile_at(core::Position position) const { return assets::tile_at(tiles, position); }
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
bool tile_things_walkable(const Tile* tile, const DatFile& things) noexcept;

// A route may lead over the tile: no avoid item, no floor-changing id, and at most one thing
// with a non-zero elevation (ids outside the table are not looked at). False for no tile.
bool tile_passable_for_path(const Tile* tile, const DatFile& things) noexcept;

// The ground speed of the ground's item type when it has one that is not 0, else
// core::k_default_ground_speed (also for no tile, no ground, or a ground outside the table).
std::uint32_t tile_ground_speed(const Tile* tile, const DatFile& things) noexcept;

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
bool tile_passable_for_path(const BasicWorldMap<Creature>& map, const DatFile& things,
                            core::Position position) {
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

 private:
  struct Key {
    std::int32_t x, y;
    std::int8_t z;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static Key key(core::Position p) { return {p.x, p.y, p.z}; }
  std::vector<Key> spots_;
};

// The world map as path finding sees it. Takes the creatures' positions when made, so make one
// for each search.
class TilePathTerrain : public core::PathTerrain {
 public:
  TilePathTerrain(const TileMap& tiles, const DatFile& things, CreatureSpots creatures)
      : tiles_(tiles), things_(things), creatures_(std::move(creatures)) {}

  bool walkable(core::Position position) const override {
    return tile_things_walkable(tile_at(tiles_, position), things_) && !creatures_.occupied(position);
  }
  bool passable_for_path(core::Position position) const override {
    return tile_passable_for_path(tile_at(tiles_, position), things_);
  }
  std::uint32_t ground_speed(core::Position position) const override {
    return tile_ground_speed(tile_at(tiles_, position), things_);
  }
  std::optional<std::uint32_t> entry_speed(core::Position position) const override {
    const Tile* tile = tile_at(tiles_, position);
    if (!tile_things_walkable(tile, things_) || creatures_.occupied(position) ||
        !tile_passable_for_path(tile, things_)) {
      return std::nullopt;
    }
    return tile_ground_speed(tile, things_);
  }

 private:
  const TileMap& tiles_;
  const DatFile& things_;
  CreatureSpots creatures_;
};

template <class Creature>
TilePathTerrain path_terrain(const BasicWorldMap<Creature>& map, const DatFile& things) {
  return TilePathTerrain(map.tiles, things, CreatureSpots(map.creatures));
}

// The route the player walks to `goal`; see core::find_path.
template <class Creature>
std::expected<core::Route, core::PathError> find_path(core::Position start, core::Position goal,
                                                      const BasicWorldMap<Creature>& map,
                                                      const DatFile& things, core::GoalRule goal_rule) {
  return core::find_path(start, goal, path_terrain(map, things), goal_rule);
}

}  // namespace kavra::assets
