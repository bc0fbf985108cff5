/*
 * Answers movement questions from the tile map and the item table: a tile's ground speed, how many
 * raised things it holds and whether one step is allowed. Missing tiles and unknown item ids count
 * as zero in the first two, and the step test compares the elevation counts of both tiles.
 */
#include "app/frame/tile_rules.hpp"

namespace kavra::app {

std::uint16_t tile_ground_speed(const WorldMap& map, const assets::DatFile& things, core::Position position) {
  const assets::TileRef tile = map.tile_at(position);
  if (tile == nullptr || !tile->ground) return 0;
  const assets::ThingType* type = things.item(*tile->ground);  // null below 100 and past the table
  if (type == nullptr || !type->ground_speed()) return 0;
  return *type->ground_speed();
}

std::uint32_t elevated_item_count(assets::TileRef tile, const assets::DatFile& things) {
  if (tile == nullptr) return 0;
  const auto elevated = [&](std::uint16_t id) {
    const assets::ThingType* type = things.item(id);
    return type != nullptr && type->elevation().value_or(0) != 0;
  };
  std::uint32_t count = 0;
  if (tile->ground && elevated(*tile->ground)) ++count;
  for (const assets::TileItem& item : tile->items) {
    if (elevated(item.item_id)) ++count;
  }
  return count;
}

bool can_step_to(const WorldMap& map, const assets::DatFile& things, core::Position from, core::Direction direction) {
  const core::Position destination = step_destination(from, direction);
  if (!tile_walkable(map, things, destination)) return false;
  const std::uint32_t there = elevated_item_count(map.tile_at(destination), things);
  const std::uint32_t here = elevated_item_count(map.tile_at(from), things);
  // Only climbing is limited: going from 3 elevated things to 0 passes, while 0 to 2 fails because
  // 2 > 0 + 1.
  return there <= here + 1;
}

}  // namespace kavra::app
