#pragma once
// What lies under the pointer on the map: the tile whose large or shifted picture covers a point,
// the item a drag begun on a tile moves, and the item a "use" on a tile means. Pure reads of the
// map store; they allocate nothing, since they run on every drag start and click.

#include <cstdint>
#include <optional>
#include <utility>

#include "app/frame/frame_state.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "core/types.hpp"
#include "net/protocol_types.hpp"

namespace kavra::app {

struct App;

// The thing a drag begun on a ground tile moves.
struct GroundThing {
  net::ItemLocation location;  // Ground: the tile and the stack position
  std::uint16_t item_id = 0;
  std::uint8_t count = 1;
  friend bool operator==(const GroundThing&, const GroundThing&) = default;
};

// The item a "use" on a tile refers to, with its stack position.
struct UseTarget {
  std::uint16_t item_id = 0;
  std::uint8_t stackpos = 0;
  friend bool operator==(const UseTarget&, const UseTarget&) = default;
};

// The tile among the eight to the right and below `base` (same floor) whose top item's picture,
// larger than a tile or displaced, covers the world-pixel point; the nearest (smallest dx + dy)
// wins, ties going to the first in row order. The base tile itself is never an answer.
std::optional<core::Position> pick_thing_at(float x, float y, core::Position base, const assets::DatFile& things,
                                            const assets::ItemsKvx* kvx, const WorldMap& map);

// The item a drag begun on the tile would move, with its stack position; none for an empty tile,
// a tile of always-on-top items only, or an immovable item.
std::optional<GroundThing> top_moveable_item_at(const WorldMap& map, const assets::DatFile& things,
                                                const assets::ItemsKvx* kvx, core::Position player,
                                                core::Position tile);

// The stack position of the tile's top thing (the first of the items under the always-on-top ones,
// else the first creature, else the last always-on-top item, else the ground): where an item
// dropped on the tile goes. 0 for a tile the map does not hold.
std::uint8_t drop_stack_position(const WorldMap& map, const assets::ItemsKvx* kvx, core::Position player,
                                 core::Position tile);

// The item a "use" on the tile refers to: the first force-use item, else the top item, else the
// last always-on-top item, else the ground.
std::optional<UseTarget> use_target_at(const WorldMap& map, const assets::DatFile& things, const assets::ItemsKvx* kvx,
                                       core::Position player, core::Position tile);
std::optional<UseTarget> use_target_at(const App& app, core::Position tile);

}  // namespace kavra::app
