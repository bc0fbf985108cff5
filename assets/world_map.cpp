#include "assets/world_map.hpp"

#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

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
    {293, 294, 0},   {369, 370, 0},   {383, 383, 0},   {392, 392, 0},   {408, 411, 0},   {423, 423, 0},
    {427, 429, 0},   {432, 433, 0},   {459, 459, 0},   {462, 462, 0},   {469, 470, 0},   {475, 476, 0},
    {479, 480, 0},   {482, 482, 0},   {484, 485, 0},   {489, 489, 0},   {924, 924, 0},   {1385, 1385, 1},
    {1388, 1388, 3}, {1390, 1390, 4}, {1392, 1392, 2}, {1394, 1394, 1}, {1396, 1396, 1}, {1398, 1398, 3},
    {1400, 1400, 4}, {1402, 1402, 2}, {1404, 1404, 1}, {1553, 1553, 1}, {1555, 1555, 1}, {1557, 1557, 2},
    {1559, 1559, 2}, {3135, 3138, 0}, {3219, 3220, 0}, {3310, 3311, 0}, {3324, 3324, 0}, {3679, 3679, 3},
    {3681, 3681, 4}, {3683, 3683, 2}, {3685, 3685, 1}, {3687, 3687, 1}, {3688, 3688, 4}, {4834, 4837, 0},
    {5081, 5081, 0},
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

namespace {

// The item-type table as flat arrays indexed by id, so that a million tiles look their items up
// without hashing.
struct FlatItemTables {
  struct ServerEntry {
    std::uint16_t client_id = 0;
    bool known = false;
    bool ground = false;
  };
  struct ClientEntry {
    bool on_top = false;
    std::uint8_t order = 0;
  };
  std::vector<ServerEntry> by_server_id;
  std::vector<ClientEntry> by_client_id;

  explicit FlatItemTables(const ItemsKvx& items) {
    if (!items.by_server_id.empty()) {
      by_server_id.resize(0x10000);
      for (const auto& [server_id, entry] : items.by_server_id) {
        by_server_id[server_id] = {entry.client_id, true, entry.group == k_item_group_ground};
      }
    }
    if (!items.by_client_id.empty()) {
      by_client_id.resize(0x10000);
      for (const auto& [client_id, order] : items.by_client_id) {
        by_client_id[client_id] = {order.always_on_top != 0, order.top_order};
      }
    }
  }
};

}  // namespace

TileMap build_world_map(const KvxwMap& map, const ItemsKvx& items) {
  TileMap tiles;
  // The items a session writes over the map's tiles go to the pool's end: room for them up front,
  // so that the first descriptions of a session (taken on the main thread) do not move the whole
  // pool to a larger block.
  const std::size_t session_room = std::max<std::size_t>(map.items.size() / 8, 4096);
  tiles.reserve_items(map.items.size() + session_room);
  const FlatItemTables tables(items);
  const bool have_entries = !tables.by_server_id.empty();
  const bool have_top_orders = !tables.by_client_id.empty();

  // Reused from tile to tile: the always-on-top items with their orders, the others in file order
  // (they are stored last-read first), and the stacked list.
  struct TopItem {
    std::uint16_t id;
    std::uint8_t order;
  };
  std::vector<TopItem> top;
  std::vector<std::uint16_t> others;
  std::vector<TileItem> stacked;

  for (const KvxwTile& file_tile : map.tiles) {
    std::optional<std::uint16_t> ground;
    if (const auto file_ground = file_tile.ground(); file_ground && have_entries) {
      const auto& entry = tables.by_server_id[*file_ground];
      if (entry.known) ground = entry.client_id;
    }
    top.clear();
    others.clear();
    if (have_entries) {
      for (const KvxwItem& file_item : map.items_of(file_tile)) {
        const auto& entry = tables.by_server_id[file_item.id];
        if (!entry.known) continue;  // unknown to the table: left out
        const std::uint16_t client_id = entry.client_id;
        if (entry.ground) {
          // A ground item among the items becomes the ground when the tile has none yet.
          if (!ground) ground = client_id;
          continue;
        }
        if (have_top_orders && tables.by_client_id[client_id].on_top) {
          top.push_back({client_id, tables.by_client_id[client_id].order});
          continue;
        }
        others.push_back(client_id);
      }
    }
    // Stable, so that items of equal order keep their file order; short lists (the usual case)
    // by insertion, which needs no buffer.
    if (top.size() <= 20) {
      for (std::size_t i = 1; i < top.size(); ++i) {
        const TopItem moving = top[i];
        std::size_t j = i;
        for (; j > 0 && top[j - 1].order > moving.order; --j) top[j] = top[j - 1];
        top[j] = moving;
      }
    } else {
      std::stable_sort(top.begin(), top.end(), [](const TopItem& a, const TopItem& b) { return a.order < b.order; });
    }

    stacked.clear();
    for (const TopItem& t : top) stacked.push_back(TileItem{t.id, std::nullopt, 0});
    for (auto it = others.rbegin(); it != others.rend(); ++it) stacked.push_back(TileItem{*it, std::nullopt, 0});
    const auto top_count = static_cast<std::uint16_t>(std::min<std::size_t>(top.size(), 0xFFFF));

    const core::Position position{static_cast<std::int32_t>(file_tile.x), static_cast<std::int32_t>(file_tile.y),
                                  static_cast<std::int8_t>(file_tile.z)};
    tiles.insert_or_assign(position, ground, stacked, top_count);
  }
  return tiles;
}

bool tile_things_walkable(TileRef tile, const DatFile& things) noexcept {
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

bool tile_passable_for_path(TileRef tile, const DatFile& things) noexcept {
  if (tile == nullptr) return false;
  int elevated = 0;
  const auto passable = [&](std::uint16_t id) {
    if (floor_change_kind(id) != k_no_floor_change) return false;
    const ThingType* type = things.item(id);
    if (type == nullptr) return true;
    if (type->avoid) return false;
    if (type->elevation().value_or(0) != 0) ++elevated;
    return elevated < 2;
  };
  if (tile->ground && !passable(*tile->ground)) return false;
  for (const TileItem& item : tile->items) {
    if (!passable(item.item_id)) return false;
  }
  return true;
}

std::uint32_t tile_ground_speed(TileRef tile, const DatFile& things) noexcept {
  if (tile == nullptr || !tile->ground) return core::k_default_ground_speed;
  const ThingType* type = things.item(*tile->ground);
  if (type == nullptr || type->ground_speed().value_or(0) == 0) return core::k_default_ground_speed;
  return *type->ground_speed();
}

ItemPathTable::ItemPathTable(const DatFile& things) {
  // Ids below the table's first are not item types: no speed, not walkable.
  bits.assign(k_first_item_id + things.items.size(), core::k_default_ground_speed);
  for (std::size_t i = 0; i < things.items.size(); ++i) {
    const ThingType& type = things.items[i];
    const std::uint16_t speed = type.ground_speed().value_or(0);
    std::uint32_t b = speed != 0 ? speed : core::k_default_ground_speed;
    if (!type.not_walkable && !type.avoid) b |= k_bits_open;
    if (type.elevation().value_or(0) != 0) b |= k_bits_elevated;
    bits[k_first_item_id + i] = b;
  }
  for (const FloorChangeRange& range : k_floor_change_ranges) {
    for (std::size_t id = range.first; id <= range.last && id < bits.size(); ++id) bits[id] &= ~k_bits_open;
  }
  flags.resize(bits.size());
  for (std::size_t id = 0; id < bits.size(); ++id) flags[id] = static_cast<std::uint8_t>(bits[id] >> k_flags_shift);
}

std::shared_ptr<const ItemPathTable> item_path_table(const DatFile& things) {
  const ItemPathTableSlot& slot = things.path_table;
  const std::lock_guard lock(slot.mutex_);
  if (!slot.table_ || slot.items_ != things.items.data() || slot.count_ != things.items.size()) {
    slot.table_ = std::make_shared<const ItemPathTable>(things);
    slot.items_ = things.items.data();
    slot.count_ = things.items.size();
  }
  return slot.table_;
}

std::uint32_t TilePathTerrain::entry_speed_of(const TileView& tile) const noexcept {
  return entry_speed_of(
      PathTables{table_->bits.data(), table_->flags.data(), static_cast<std::uint32_t>(table_->bits.size())}, tile);
}

std::uint32_t TilePathTerrain::entry_speed_of(const PathTables& tables, const TileView& tile) noexcept {
  // Every thing must be a walkable type that does not keep routes away; at most one elevated.
  // Written without branches for tiles of up to two items, which are nearly all: the flags of all
  // things are anded and their elevation bits counted.
  constexpr int k_flags_shift = ItemPathTable::k_flags_shift;
  constexpr std::uint32_t k_open = ItemPathTable::k_bits_open >> k_flags_shift;
  constexpr std::uint32_t k_elevated = ItemPathTable::k_bits_elevated >> k_flags_shift;
  const std::uint32_t known = tables.known;
  // Ids past the table read the bits of id 0: not walkable.
  const auto index = [&](std::uint16_t id) { return id < known ? id : 0u; };
  const std::size_t count = tile.items.size();
  // A tile without a ground has the default speed if it holds items, else it is not walkable.
  const std::uint32_t without_ground = count != 0 ? ItemPathTable::k_bits_open | core::k_default_ground_speed : 0u;
  const std::uint32_t ground = tile.ground ? tables.bits[index(*tile.ground)] : without_ground;
  // Absent items read a stand-in and count as open and not elevated. The choices are made with
  // masks: tiles hold zero, one or two items at random, and a branch would guess wrong half the
  // time.
  static constexpr TileItem k_nothing{};
  const auto item_flags = [&](std::size_t i) -> std::uint32_t {
    const std::uintptr_t mask = std::uintptr_t{0} - static_cast<std::uintptr_t>(i < count);
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(tile.items.data()) + i * sizeof(TileItem);
    const std::uint16_t id =
        reinterpret_cast<const TileItem*>((at & mask) | (reinterpret_cast<std::uintptr_t>(&k_nothing) & ~mask))
            ->item_id;
    return (tables.flags[index(id)] & mask) | (k_open & ~mask);
  };
  const std::uint32_t first = item_flags(0);
  const std::uint32_t second = item_flags(1);
  const std::uint32_t ground_flags = ground >> k_flags_shift;
  std::uint32_t all = ground_flags & first & second;
  std::uint32_t elevated = (ground_flags & k_elevated) + (first & k_elevated) + (second & k_elevated);
  for (std::size_t i = 2; i < count; ++i) {
    const std::uint32_t f = tables.flags[index(tile.items[i].item_id)];
    all &= f;
    elevated += f & k_elevated;
  }
  // Chosen with a mask too: a few tiles in a hundred are walls, fields or stacks, in no order.
  const std::uint32_t open = ((all & k_open) != 0 ? 1u : 0u) & (elevated < 2 ? 1u : 0u);
  static_assert(core::k_blocked_entry == 0xFFFFFFFFu);
  return (ground & 0xFFFFu) | (open - 1u);
}

std::uint32_t TilePathTerrain::least_step_cost(std::int8_t z) const {
  std::uint32_t least = core::k_default_ground_speed;
  const std::span<const std::uint64_t> seen = tiles_.grounds_seen(z);
  for (std::size_t word = 0; word < seen.size() && least > core::k_min_step_cost; ++word) {
    for (std::uint64_t bits = seen[word]; bits != 0; bits &= bits - 1) {
      const std::size_t id = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      // A ground outside the table costs the default.
      if (id < table_->bits.size()) least = std::min(least, table_->bits[id] & 0xFFFFu);
    }
  }
  return std::max(least, core::k_min_step_cost);
}

// Flattened: the per-tile answer is inlined into the loop over the sector's slots.
[[gnu::flatten]] bool TilePathTerrain::fill_entry_speeds(std::int32_t x, std::int32_t y, std::int8_t z,
                                                         std::int32_t side, std::span<std::uint32_t> speeds) const {
  // Only whole sectors of the map store are answered at once; their slots are laid out as the
  // block is.
  if (side != TileMap::k_sector_side || (x & (side - 1)) != 0 || (y & (side - 1)) != 0) return false;
  std::fill(speeds.begin(), speeds.end(), core::k_blocked_entry);
  // The tables are read through local pointers, which the writes to `speeds` cannot change.
  std::uint32_t* const out = speeds.data();
  const PathTables tables{table_->bits.data(), table_->flags.data(), static_cast<std::uint32_t>(table_->bits.size())};
  tiles_.for_each_slot_in_sector(
      z, x, y, [&](std::size_t slot, const TileView& tile) { out[slot] = entry_speed_of(tables, tile); });
  creatures_.for_each_in_columns(x, x + (side - 1), [&](core::Position position) {
    if (position.z == z && position.y >= y && std::int64_t{position.y} - y < side) {
      speeds[static_cast<std::size_t>(position.x - x) * static_cast<std::size_t>(side) +
             static_cast<std::size_t>(position.y - y)] = core::k_blocked_entry;
    }
  });
  return true;
}

}  // namespace kavra::assets
