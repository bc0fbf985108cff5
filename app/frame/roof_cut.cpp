/*
 * Finds how far up the floors above the player can be drawn before one of them hides the player.
 * roof_cut_floor scans upwards from the player's tile and its straight neighbours, tile_covers
 * judges the tiles found there, and RoofItemRules answers for single items from the item table or
 * the augment. Smaller floor numbers lie higher.
 */
#include "app/frame/roof_cut.hpp"

#include <algorithm>
#include <array>

namespace kavra::app {

namespace {

struct Offset {
  std::int32_t dx;
  std::int32_t dy;
};

// The player's own tile first, then its four straight neighbours.
constexpr std::array<Offset, 5> k_scan_offsets = {{{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

bool is_wall(const assets::TileView& tile, const RoofItemRules& rules) {
  if (tile.ground && rules.blocking(*tile.ground)) return true;
  return std::any_of(tile.items.begin(), tile.items.end(),
                     [&](const assets::TileItem& item) { return rules.blocking(item.item_id); });
}

}  // namespace

bool RoofItemRules::blocking(std::uint16_t id) const {
  const assets::ThingType* type = things.item(id);
  return (type != nullptr && type->block_projectile) || augment.block_projectile.contains(id);
}

bool RoofItemRules::on_bottom(std::uint16_t id) const {
  const assets::ThingType* type = things.item(id);
  return (type != nullptr && type->on_bottom) || augment.on_bottom.contains(id);
}

bool RoofItemRules::see_through(std::uint16_t id) const {
  const assets::ThingType* type = things.item(id);
  return (type != nullptr && type->dont_hide) || augment.dont_hide.contains(id);
}

bool tile_covers(const assets::TileView& tile, const RoofItemRules& rules, bool player_tile_open) {
  if (tile.ground) {
    // With ground present the items are not looked at, even when the ground's id is missing from
    // the table and so covers nothing.
    return rules.things.item(*tile.ground) != nullptr && !rules.see_through(*tile.ground);
  }
  for (auto it = tile.items.rbegin(); it != tile.items.rend(); ++it) {
    if (!rules.on_bottom(it->item_id)) continue;
    return !rules.see_through(it->item_id) && (!player_tile_open || rules.blocking(it->item_id));
  }
  return false;
}

std::uint8_t roof_cut_floor(const assets::TileMap& tiles, const RoofItemRules& rules, core::Position player,
                            std::uint8_t viewed_floor) {
  int result = 0;
  const int z = viewed_floor;
  for (const Offset& offset : k_scan_offsets) {
    const std::int32_t x = player.x + offset.dx;
    const std::int32_t y = player.y + offset.dy;
    const bool centre = offset.dx == 0 && offset.dy == 0;
    const assets::TileRef own = assets::tile_at(tiles, {x, y, static_cast<std::int8_t>(z)});
    bool open = true;
    if (own == nullptr || is_wall(*own, rules)) {
      // A neighbour that is a wall (or missing) says nothing about what is above the player.
      if (!centre) continue;
      // On the centre tile a wall or a gap does not stop the scan; it lets on-bottom items above
      // count as cover without being blocking.
      open = false;
    }
    // The cut only rises, so later offsets stop at the current result: viewed from floor 7, cover
    // on floor 5 gives 6, and the next offset tests floor 6 alone. From floor 0 nothing is
    // scanned.
    for (int k = 1; z - k >= 0 && z - k >= result; ++k) {
      const int f = z - k;
      const auto floor = static_cast<std::int8_t>(f);
      // Straight above, then the tile drawn over this one from the floor above (shifted by k).
      const assets::TileRef above = assets::tile_at(tiles, {x, y, floor});
      // Two floors above (100, 200) this is (102, 202).
      const assets::TileRef drawn_over = assets::tile_at(tiles, {x + k, y + k, floor});
      if ((above != nullptr && tile_covers(*above, rules, open)) ||
          (drawn_over != nullptr && tile_covers(*drawn_over, rules, open))) {
        result = std::max(result, f + 1);
        break;
      }
    }
  }
  return static_cast<std::uint8_t>(result);
}

}  // namespace kavra::app
