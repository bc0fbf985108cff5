#pragma once
// Where the player may step and which tiles a computed route may cross, over the client's map
// store (the tiles and the creatures the session reports), and the ground speed that times a step.
//
// tile_walkable and tile_passable_for_path are the two questions path finding asks of the map
// (assets/world_map.hpp holds them; they are the same rules here); this file adds the ground speed
// as step timing reads it, the elevation count and the one-step test of the player.

#include <cstdint>

#include "app/frame/frame_state.hpp"
#include "app/frame/step_timing.hpp"
#include "assets/dat_file.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"

namespace kavra::app {

// The player could stand on the tile: it exists; its ground (when it has one) and every item are
// item types of the table without not_walkable, a tile without ground having at least one item;
// and no creature of the map stands on it.
using assets::tile_walkable;

// A route may cross the tile: it exists, nothing on it is an avoid item or leads to another floor,
// and fewer than two of its things are elevated.
using assets::tile_passable_for_path;

// The ground speed of the tile's ground item type (ids from 100 inside the table, the value
// present), else 0 — for no tile, no ground, or a ground outside the table. Step timing reads 0 as
// 150. (The path finder's own ground speed, in assets/world_map.hpp, has a different fallback.)
std::uint16_t tile_ground_speed(const WorldMap& map, const assets::DatFile& things, core::Position position);

// How many things of the tile (its ground and its items) are item types of the table with a
// present, non-zero elevation. 0 for no tile.
std::uint32_t elevated_item_count(assets::TileRef tile, const assets::DatFile& things);

// The player at `from` may take one step in `direction`: the destination is walkable and holds at
// most one elevated thing more than the tile the player stands on (0 when that tile is missing).
bool can_step_to(const WorldMap& map, const assets::DatFile& things, core::Position from, core::Direction direction);

}  // namespace kavra::app
