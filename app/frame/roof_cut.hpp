#pragma once
// The roof cut: which floors above the viewed floor may be drawn. When the player stands under a
// roof or a ceiling, the floors from that roof upwards are left out so that the player stays in
// sight; the same cut limits the floors whose lights are gathered.

#include <cstdint>

#include "app/frame/item_augment.hpp"
#include "assets/dat_file.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"

namespace kavra::app {

// How the cut sees an item: by its item type (ids from 100 inside the table) or by the augment's
// sets of client ids (empty when no augment is loaded).
struct RoofItemRules {
  const assets::DatFile& things;
  const ItemAugment& augment;

  // Blocks projectiles: a wall.
  bool blocking(std::uint16_t id) const;
  // Lies on the bottom of its tile (walls, borders).
  bool on_bottom(std::uint16_t id) const;
  // Lets the floor below show through (awnings, grates).
  bool see_through(std::uint16_t id) const;
};

// Whether a tile of a floor above hides the player: a ground item covers unless it is see-through
// (or outside the table); without ground, the topmost on-bottom item decides — it covers when it
// is not see-through and, for a player on an open tile, also blocking.
bool tile_covers(const assets::TileView& tile, const RoofItemRules& rules, bool player_tile_open);

// The smallest floor number that may still be drawn above `viewed_floor`; 0 when nothing covers
// the player at `player` (x and y; its floor is not read). Floors z − 1 down to the cut are drawn,
// smaller numbers are not.
std::uint8_t roof_cut_floor(const assets::TileMap& tiles, const RoofItemRules& rules, core::Position player,
                            std::uint8_t viewed_floor);

}  // namespace kavra::app
