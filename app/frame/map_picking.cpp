/*
 * Answers what a map point or tile means to the mouse, from the map store and the item tables.
 * pick_thing_at finds a neighbouring tile by its picture, and the other functions turn a tile into
 * an item, a stack position or both. They agree on one stack order, counted from 0: the ground,
 * the always-on-top items, the creatures, then the other items. The helpers in the unnamed
 * namespace count those groups, so a change to the order has to reach each function that adds them
 * up.
 */
#include "app/frame/map_picking.hpp"

#include <algorithm>

#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

constexpr std::int32_t k_tile_pixels = 32;

bool on_top(const assets::ItemsKvx* kvx, std::uint16_t id) {
  return kvx != nullptr && kvx->top_order_of(id).always_on_top != 0;
}

// The first entry that is not always-on-top; without the table simply the first entry.
std::optional<std::size_t> top_entry(const assets::TileView& tile, const assets::ItemsKvx* kvx) {
  for (std::size_t i = 0; i < tile.items.size(); ++i) {
    if (kvx == nullptr || !on_top(kvx, tile.items[i].item_id)) return i;
  }
  return std::nullopt;
}

std::size_t top_count_of(const assets::TileView& tile, const assets::ItemsKvx* kvx) {
  if (kvx == nullptr) return 0;
  return static_cast<std::size_t>(std::count_if(
      tile.items.begin(), tile.items.end(), [&](const assets::TileItem& item) { return on_top(kvx, item.item_id); }));
}

// The player adds one by its own position and map.creatures adds the rest, so an entry for the
// player there would be counted twice.
std::size_t creature_count(const WorldMap& map, core::Position player, core::Position tile) {
  std::size_t count = player == tile ? 1 : 0;
  for (const auto& entry : map.creatures) {
    if (entry.second.position == tile) ++count;
  }
  return count;
}

// Caps the value instead of letting the cast wrap: a sum of 300 gives 255, not 44.
std::uint8_t clamp_stackpos(std::size_t value) { return static_cast<std::uint8_t>(std::min<std::size_t>(value, 255)); }

// Null both for an id without a thing type and for an immovable item, so callers need one test.
const assets::ThingType* moveable_type(const assets::DatFile& things, std::uint16_t id) {
  const assets::ThingType* type = things.item(id);
  return type != nullptr && !type->not_moveable ? type : nullptr;
}

}  // namespace

std::optional<core::Position> pick_thing_at(float x, float y, core::Position base, const assets::DatFile& things,
                                            const assets::ItemsKvx* kvx, const WorldMap& map) {
  std::optional<core::Position> kept;
  int kept_sum = 0;
  for (int dy = 0; dy <= 2; ++dy) {
    for (int dx = 0; dx <= 2; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const core::Position at{base.x + dx, base.y + dy, base.z};
      const assets::TileRef tile = map.tile_at(at);
      if (!tile) continue;
      const std::optional<std::size_t> top = top_entry(*tile, kvx);
      if (!top) continue;
      const assets::ThingType* type = moveable_type(things, tile->items[*top].item_id);
      if (type == nullptr) continue;
      const assets::ThingDisplacement shift = type->displacement().value_or(assets::ThingDisplacement{});
      // A picture of one tile with no shift covers its own tile only and cannot reach the base
      // tile.
      if (shift.x == 0 && shift.y == 0 && type->width < 2 && type->height < 2) continue;
      const float w = static_cast<float>(std::max<int>(type->width, 1) * k_tile_pixels);
      const float h = static_cast<float>(std::max<int>(type->height, 1) * k_tile_pixels);
      // A picture hangs from its tile's bottom right corner and reaches left and up, moved by the
      // shift. At tile x 101 with width 2 and no shift, right is 3264 and the picture spans x from
      // 3200 up to but not including 3264, so it also covers tile 100.
      const float right = static_cast<float>((std::int64_t{at.x} + 1) * k_tile_pixels - shift.x);
      const float bottom = static_cast<float>((std::int64_t{at.y} + 1) * k_tile_pixels - shift.y);
      if (!(right - w <= x && x < right && bottom - h <= y && y < bottom)) continue;
      if (!kept || dx + dy < kept_sum) {
        kept = at;
        kept_sum = dx + dy;
      }
    }
  }
  return kept;
}

std::optional<GroundThing> top_moveable_item_at(const WorldMap& map, const assets::DatFile& things,
                                                const assets::ItemsKvx* kvx, core::Position player,
                                                core::Position tile_pos) {
  const assets::TileRef tile = map.tile_at(tile_pos);
  if (!tile || tile->items.empty()) return std::nullopt;
  const std::optional<std::size_t> top = kvx == nullptr ? std::optional<std::size_t>{0} : top_entry(*tile, kvx);
  if (!top) return std::nullopt;
  const assets::TileItem& item = tile->items[*top];
  if (moveable_type(things, item.item_id) == nullptr) return std::nullopt;
  const std::size_t has_ground = tile->ground ? 1 : 0;
  // With ground, one always-on-top item and one creature, the item is at 1 + 1 + 1 = 3.
  const std::uint8_t stackpos =
      clamp_stackpos(has_ground + creature_count(map, player, tile_pos) + top_count_of(*tile, kvx));
  return GroundThing{net::ItemLocation::ground(tile_pos, stackpos), item.item_id, item.count.value_or(1)};
}

std::uint8_t drop_stack_position(const WorldMap& map, const assets::ItemsKvx* kvx, core::Position player,
                                 core::Position tile_pos) {
  const assets::TileRef tile = map.tile_at(tile_pos);
  if (!tile) return 0;
  const std::size_t has_ground = tile->ground ? 1 : 0;
  const std::size_t tops = top_count_of(*tile, kvx);
  const std::size_t creatures = creature_count(map, player, tile_pos);
  if (tile->items.size() > tops) return clamp_stackpos(has_ground + tops + creatures);
  if (creatures > 0) return clamp_stackpos(has_ground + tops);
  // tops is above 0 here, so the subtraction cannot wrap: ground and two on-top items give 1 + 2 -
  // 1 = 2.
  if (tops > 0) return clamp_stackpos(has_ground + tops - 1);
  return 0;
}

std::optional<UseTarget> use_target_at(const WorldMap& map, const assets::DatFile& things, const assets::ItemsKvx* kvx,
                                       core::Position player, core::Position tile_pos) {
  const assets::TileRef tile = map.tile_at(tile_pos);
  if (!tile) return std::nullopt;
  const std::size_t has_ground = tile->ground ? 1 : 0;
  if (tile->items.empty()) {
    if (tile->ground) return UseTarget{*tile->ground, 0};
    return std::nullopt;
  }
  const std::size_t top_count = top_count_of(*tile, kvx);
  const std::size_t base = has_ground + creature_count(map, player, tile_pos);
  // Both counters hold only items already passed, since a force-use item may sit anywhere in the
  // list and its position depends on how many of its own group come before it.
  std::size_t tops_before = 0;
  std::size_t others_before = 0;
  for (const assets::TileItem& item : tile->items) {
    const bool item_on_top = on_top(kvx, item.item_id);
    const assets::ThingType* type = things.item(item.item_id);
    if (type != nullptr && type->force_use) {
      if (item_on_top) return UseTarget{item.item_id, clamp_stackpos(has_ground + tops_before)};
      return UseTarget{item.item_id, clamp_stackpos(base + top_count + others_before)};
    }
    (item_on_top ? tops_before : others_before) += 1;
  }
  if (const std::optional<std::size_t> top = top_entry(*tile, kvx)) {
    return UseTarget{tile->items[*top].item_id, clamp_stackpos(base + top_count)};
  }
  // Reached only when every item is always-on-top, so top_count is the item count and at least 1.
  return UseTarget{tile->items.back().item_id, clamp_stackpos(has_ground + top_count - 1)};
}

std::optional<UseTarget> use_target_at(const App& app, core::Position tile) {
  // Thing types are required, while the item table may be a null pointer, which the helpers
  // accept.
  if (!app.thing_types) return std::nullopt;
  return use_target_at(app.world_map, *app.thing_types, app.items_kvx.get(), app.frame.player.position, tile);
}

}  // namespace kavra::app
