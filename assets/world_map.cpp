#include "assets/world_map.hpp"

#include <algorithm>
#include <iterator>

namespace kavra::assets {

namespace {

// Items that take whoever steps on them to another floor, by class (ramps, ladders, holes...).
struct FloorChangeRange {
  std::uint16_t first;
  std::uint16_t last;
  std::uint8_t kind;
};

// Ascending and not overlapping.
constexpr FloorChangeRange k_floor_change_ranges[] = {
    {293, 294, 0},   {369, 370, 0},   {383, 383, 0},   {392, 392, 0},   {408, 411, 0},
    {423, 423, 0},   {427, 429, 0},   {432, 433, 0},   {459, 459, 0},   {462, 462, 0},
    {469, 470, 0},   {475, 476, 0},   {479, 480, 0},   {482, 482, 0},   {484, 485, 0},
    {489, 489, 0},   {924, 924, 0},   {1385, 1385, 1}, {1388, 1388, 3}, {1390, 1390, 4},
    {1392, 1392, 2}, {1394, 1394, 1}, {1396, 1396, 1}, {1398, 1398, 3}, {1400, 1400, 4},
    {1402, 1402, 2}, {1404, 1404, 1}, {1553, 1553, 1}, {1555, 1555, 1}, {1557, 1557, 2},
    {1559, 1559, 2}, {3135, 3138, 0}, {3219, 3220, 0}, {3310, 3311, 0}, {3324, 3324, 0},
    {3679, 3679, 3}, {3681, 3681, 4}, {3683, 3683, 2}, {3685, 3685, 1}, {3687, 3687, 1},
    {3688, 3688, 4}, {4834, 4837, 0}, {5081, 5081, 0},
};

constexpr bool ranges_ascending() {
  for (std::size_t i = 0; i < std::size(k_floor_change_ranges); ++i) {
    if (k_floor_change_ranges[i].first > k_floor_change_ranges[i].last) return false;
    if (i > 0 && k_floor_change_ranges[i].first <= k_floor_change_ranges[i - 1].last) return false;
  }
  return true;
}
static_assert(ranges_ascending(), "floor-change ranges must be ascending and disjoint");

}  // namespace

std::uint8_t floor_change_kind(std::uint16_t client_id) noexcept {
  // The first range that ends at or after the id.
  const auto* range = std::lower_bound(std::begin(k_floor_change_ranges), std::end(k_floor_change_ranges), client_id,
                                       [](const FloorChangeRange& r, std::uint16_t id) { return r.last < id; });
  if (range == std::end(k_floor_change_ranges) || client_id < range->first) return k_no_floor_change;
  return range->kind;
}

bool tile_things_walkable(const Tile* tile, const DatFile& things) noexcept {
  if (tile == nullptr) return false;
  if (!tile->ground && tile->items.empty()) return false;
  const auto walkable = [&](std::uint16_t id) {
    const ThingType* type = things.item(id);  // null below 100 and past the table
    return type != nullptr && !type->not_walkable;
  };
  if (tile->ground && !walkable(*tile->ground)) return false;
  for (const TileItem& item : tile->items) {
    if (!walkable(item.item_id)) return false;
  }
  return true;
}

bool tile_passable_for_path(const Tile* tile, const DatFile& things) noexcept {
  if (tile == nullptr) return false;
  int elevated = 0;
  const auto passable = [&](std::uint16_t id) {
    if (floor_change_kind(id) != k_no_floor_change) return false;
    const ThingType* type = things.item(id);
    if (type == nullptr) return true;
    if (type->avoid) return false;
    if (type->elevation.value_or(0) != 0) ++elevated;
    return elevated < 2;
  };
  if (tile->ground && !passable(*tile->ground)) return false;
  for (const TileItem& item : tile->items) {
    if (!passable(item.item_id)) return false;
  }
  return true;
}

std::uint32_t tile_ground_speed(const Tile* tile, const DatFile& things) noexcept {
  if (tile == nullptr || !tile->ground) return core::k_default_ground_speed;
  const ThingType* type = things.item(*tile->ground);
  if (type == nullptr || type->ground_speed.value_or(0) == 0) return core::k_default_ground_speed;
  return *type->ground_speed;
}

}  // namespace kavra::assets
