// [SECTION] Things and tiles
// [SECTION] Creature descriptions
// [SECTION] Visit lists
// [SECTION] Areas and messages

#include "net/mapdesc.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "core/debug_text.hpp"
#include "core/log.hpp"

namespace kavra::net {

namespace {

constexpr std::string_view kTarget = "kavra_net::mapdesc";

constexpr std::uint16_t kNewCreature = 0x0061;
constexpr std::uint16_t kKnownCreature = 0x0062;
// A peeked u16 at or above this ends a tile's thing list (the skip byte, then 0xFF).
constexpr std::uint16_t kTileEnd = 0xFF00;
constexpr int kMaxThingsPerTile = 10;

constexpr std::int32_t kViewWidth = 18;
constexpr std::int32_t kViewHeight = 14;

bool enabled(log::Level level) { return log::enabled(level, kTarget); }

std::string hex_list(std::span<const std::uint8_t> bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ", ";
    out += fmt::format("{:02x}", bytes[i]);
  }
  out += ']';
  return out;
}

std::string floors_text(std::span<const std::int8_t> floors) {
  std::string out = "[";
  for (std::size_t i = 0; i < floors.size(); ++i) {
    if (i != 0) out += ", ";
    out += std::to_string(static_cast<int>(floors[i]));
  }
  out += ']';
  return out;
}

std::int8_t floor_at(std::int32_t value) { return static_cast<std::int8_t>(value); }

// Calls `visit` with each floor an area seen from floor z covers, in visiting order.
template <class Visit>
void for_each_area_floor(std::int8_t z, Visit&& visit) {
  if (z <= 7) {
    for (int f = 7; f >= 0; --f) visit(static_cast<std::int8_t>(f));
  } else {
    const int last = std::min<int>(z, 13) + 2;
    for (int f = z - 2; f <= last; ++f) visit(static_cast<std::int8_t>(f));
  }
}

// `debug` is whether debug lines are wanted: a reader of many tiles asks the log once.
[[gnu::noinline]] void log_unknown_item(std::uint16_t item_id, const core::Position& position, bool debug) {
  if (!debug) return;
  log::debug(kTarget, "tile-description item id {} at {} not found in .dat; assuming no trailing count/fluid byte",
             item_id, core::debug_text(position));
}

// The bytes of an item after its id, whose kind is `kind`: a count byte when the kind has one, then
// the attribute byte. Calls `on_item(counted, count, tier)` with what it read; false, with the
// reader at the end, when a byte is missing.
template <class OnItem>
inline bool read_item_tail(MessageReader& reader, std::uint8_t kind, std::uint16_t item_id,
                           const core::Position& position, OnItem&& on_item) {
  if (kind & ItemKinds::kUnknown) log_unknown_item(item_id, position, enabled(log::Level::Debug));
  const std::span<const std::uint8_t> rest = reader.rest();
  const bool counted = (kind & ItemKinds::kCountByte) != 0;
  const std::size_t length = counted ? 2 : 1;
  if (rest.size() < length) {
    reader.advance(rest.size());
    return false;
  }
  reader.advance(length);
  on_item(counted, rest[0], static_cast<std::uint8_t>(rest[length - 1] & 0x3F));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Things and tiles
// ---------------------------------------------------------------------------------------------

std::string debug_text(const Thing& thing) {
  if (const auto* creature = std::get_if<ThingCreature>(&thing)) return fmt::format("Creature({})", creature->id);
  const auto& item = std::get<ThingItem>(thing);
  return fmt::format("Item({}, {}, {})", item.item_id, core::debug_optional(item.count), item.tier);
}

core::Direction direction_from_wire(std::uint8_t byte) {
  using D = core::Direction;
  static constexpr std::array<D, 8> kWire{D::North,     D::East,      D::South,     D::West,
                                          D::SouthWest, D::SouthEast, D::NorthWest, D::NorthEast};
  return byte < kWire.size() ? kWire[byte] : D::South;
}

std::optional<Thing> parse_thing(MessageReader& reader, SessionModel& model, core::Position position) {
  const auto head = reader.peek_u16();
  if (!head) return std::nullopt;

  if (*head == kNewCreature) {
    reader.skip(2);
    const auto removed = reader.read_u32();
    if (!removed) return std::nullopt;
    if (*removed != 0) {
      model.creatures.erase(*removed);
      model.identity_cache.erase(*removed);
    }
    const auto id = reader.read_u32();
    if (!id) return std::nullopt;
    auto name = reader.read_string();
    if (!name) return std::nullopt;
    apply_creature_tail(reader, model, *id, std::move(name), position);
    return ThingCreature{*id};
  }

  if (*head == kKnownCreature) {
    reader.skip(2);
    const auto id = reader.read_u32();
    if (!id) return std::nullopt;
    if (!model.creatures.contains(*id) && !model.identity_cache.contains(*id) && enabled(log::Level::Warn)) {
      const std::size_t at = reader.pos();
      const std::size_t from = at >= 16 ? at - 16 : 0;
      const std::size_t to = std::min(reader.size(), at + 16);
      log::warn(kTarget,
                "parse_thing: known-creature form for id={} at {} with no prior registry *or* identity-cache entry "
                "(name will be empty) — reader pos={}, bytes[{}..{}]={}",
                *id, core::debug_text(position), at, from, to, hex_list(reader.data().subspan(from, to - from)));
    }
    apply_creature_tail(reader, model, *id, std::nullopt, position);
    return ThingCreature{*id};
  }

  reader.skip(2);
  ThingItem item{*head, std::nullopt, 0};
  const bool read = read_item_tail(reader, model.item_kinds().of(*head), *head, position,
                                   [&](bool counted, std::uint8_t count, std::uint8_t tier) {
                                     if (counted) item.count = count;
                                     item.tier = tier;
                                   });
  if (!read) return std::nullopt;
  return item;
}

namespace {

// A tile's things, then its skip byte and marker byte: the items that are not grounds are written
// at `out` (which moves past them; there must be room for as many as the bytes left can hold), the
// creature ids added to `creature_ids`. The skip byte, or none when the bytes run out (what was
// written then stays for the caller to drop).
//
// `debug`: whether unknown item ids are logged (debug lines wanted).
//
// The items are read with a cursor of its own and written through a plain pointer: the byte stores
// of an item may alias anything, so writing through a vector or the reader would reload both after
// every item.
std::optional<std::uint8_t> read_tile_things(MessageReader& reader, SessionModel& model, const core::Position& position,
                                             TileItem*& out, std::vector<std::uint32_t>& creature_ids, bool debug) {
  // The kind table in locals: an item's byte stores would otherwise make the compiler load it
  // from the model again for every item.
  const std::span<const std::uint8_t> kind_table = model.item_kinds().table();
  const std::uint8_t* const kinds = kind_table.data();
  const std::size_t kind_count = kind_table.size();
  const std::uint8_t* const data = reader.data().data();
  const std::size_t size = reader.size();
  std::size_t at = reader.pos();
  TileItem* written = out;
  const auto stop = [&](std::size_t end) {
    reader.advance(end - reader.pos());
    out = written;
  };

  for (int n = 0; n < kMaxThingsPerTile; ++n) {
    if (size - at < 2) {
      stop(at);
      return std::nullopt;
    }
    const auto head = static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
    if (head >= kTileEnd) break;
    if (static_cast<std::uint16_t>(head - kNewCreature) < 2) [[unlikely]] {
      reader.advance(at - reader.pos());
      const auto thing = parse_thing(reader, model, position);
      at = reader.pos();
      if (!thing) {
        stop(at);
        return std::nullopt;
      }
      creature_ids.push_back(std::get<ThingCreature>(*thing).id);
      continue;
    }
    const std::uint8_t kind = head < kind_count ? kinds[head] : ItemKinds::kUnknown;
    if (kind & ItemKinds::kUnknown) [[unlikely]] {
      log_unknown_item(head, position, debug);
    }
    // Two branches rather than a length worked out from the kind: the next item's bytes are then
    // read ahead on the predicted length instead of waiting for the kind's load.
    // Grounds come from the local map and are never tracked; unknown ids are kept.
    // Field by field where the item stays: one put together aside and copied would be read back
    // before its narrow stores have landed.
    if (kind & ItemKinds::kCountByte) {
      if (size - at < 4) {
        stop(size);
        return std::nullopt;
      }
      if (!(kind & ItemKinds::kGround)) {
        TileItem& item = *written++;
        item.item_id = head;
        item.count = data[at + 2];
        item.tier = data[at + 3] & 0x3F;
      }
      at += 4;
    } else {
      if (size - at < 3) {
        stop(size);
        return std::nullopt;
      }
      if (!(kind & ItemKinds::kGround)) {
        TileItem& item = *written++;
        item.item_id = head;
        item.count = std::nullopt;
        item.tier = data[at + 2] & 0x3F;
      }
      at += 3;
    }
  }
  // The marker byte (0xFF from the server) is not compared with anything.
  if (size - at < 2) {
    stop(size);
    return std::nullopt;
  }
  stop(at + 2);
  return data[at];
}

}  // namespace

std::optional<TileDescription> parse_tile(MessageReader& reader, SessionModel& model, core::Position position) {
  TileDescription tile;
  std::array<TileItem, kMaxThingsPerTile> items;
  TileItem* end = items.data();
  const auto skip = read_tile_things(reader, model, position, end, tile.creature_ids, enabled(log::Level::Debug));
  if (!skip) return std::nullopt;
  tile.items.assign(items.data(), end);
  tile.skip = *skip;
  return tile;
}

std::vector<std::uint32_t> prune_tile_creatures(SessionModel& model, core::Position position,
                                                std::span<const std::uint32_t> creature_ids) {
  std::vector<std::uint32_t> removed;
  std::erase_if(model.creatures, [&](const auto& entry) {
    if (entry.second.position != position) return false;
    if (std::find(creature_ids.begin(), creature_ids.end(), entry.first) != creature_ids.end()) return false;
    removed.push_back(entry.first);
    return true;
  });
  return removed;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature descriptions
// ---------------------------------------------------------------------------------------------

bool apply_creature_tail(MessageReader& reader, SessionModel& model, std::uint32_t creature_id,
                         std::optional<std::string> name, core::Position position) {
  // Every field first: a description cut short changes nothing.
  const auto health = reader.read_u8();
  if (!health) return false;
  const auto direction = reader.read_u8();
  if (!direction) return false;
  const auto outfit = read_outfit(reader);
  if (!outfit) return false;
  const auto light_level = reader.read_u8();
  if (!light_level) return false;
  const auto light_colour = reader.read_u8();
  if (!light_colour) return false;
  const auto speed = reader.read_u16();
  if (!speed) return false;
  const auto skull = reader.read_u8();
  if (!skull) return false;
  const auto shield = reader.read_u8();
  if (!shield) return false;
  const auto flag = reader.read_u8();
  if (!flag) return false;

  if (name) model.identity_cache.insert_or_assign(creature_id, *name);
  const auto cached = model.identity_cache.find(creature_id);

  auto [entry, created] = model.creatures.try_emplace(creature_id);
  CreatureInfo& info = entry->second;
  if (created) {
    info.id = creature_id;
    info.position = position;
  }
  if (name) {
    info.name = std::move(*name);
  } else if (info.name.empty() && cached != model.identity_cache.end()) {
    info.name = cached->second;
  }

  if (enabled(log::Level::Trace)) {
    log::trace(kTarget, "apply_creature_tail: id={} name={} {} -> {} step_speed={} health_percent={}", creature_id,
               core::debug_string(info.name), core::debug_text(info.position), core::debug_text(position), *speed,
               *health);
  }

  info.id = creature_id;
  info.position = position;
  info.direction = direction_from_wire(*direction);
  info.outfit = *outfit;
  info.light_level = *light_level;
  info.light_colour = *light_colour;
  info.speed = *speed;
  info.health = *health;
  info.skull = *skull;
  info.shield = *shield;
  info.creature_flag = *flag;
  return true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Visit lists
// ---------------------------------------------------------------------------------------------

std::vector<std::int8_t> area_floors(std::int8_t z) {
  std::vector<std::int8_t> floors;
  for_each_area_floor(z, [&](std::int8_t f) { floors.push_back(f); });
  return floors;
}

VisitList area_positions(std::int32_t base_x, std::int32_t base_y, std::int8_t z, std::int32_t width,
                         std::int32_t height) {
  VisitList list(base_x, base_y, width, height);
  if (width > 0 && height > 0) for_each_area_floor(z, [&](std::int8_t f) { list.add_layer(f, z - f); });
  return list;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Areas and messages
// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kNoCell = VisitList::kNoCell;

// One area being read: the skip counter, whether a tile description dropped a registry entry, and
// the one event that carries every described tile. parse_area hands it the positions of its visit
// list in visiting order, with their cells.
//
// Pruning a described tile must find the registry entries standing there. Instead of scanning the
// whole registry for every tile, the area indexes the registry by cell at its first described tile
// (the model's AreaCreatureIndex). The index only ever holds too many ids, never too few: a
// description that lists creatures on a tile makes them the cell's ids, and each candidate is
// checked against its entry before it is dropped. A position without a cell (on a floor's second
// layer, or in a list too large to index) is checked against the whole registry instead.
class AreaReader {
 public:
  AreaReader(MessageReader& reader, SessionModel& model, const VisitList& list)
      : reader_(reader), model_(model), list_(list), log_tiles_(enabled(log::Level::Debug)) {
    const std::size_t positions = list.size();
    // Every tile takes two bytes at least and every item three: one allocation for the event's
    // tiles, and the model's item pool made as long as the items can be up front, so the tiles
    // are read straight into it (the event copies the part used in finish).
    const std::size_t bytes = reader.remaining();
    event_.tiles.reserve(std::min(positions, bytes / 2));
    std::vector<TileItem>& pool = model.description_items;
    const std::size_t room = std::min(positions * kMaxThingsPerTile, bytes / 3) + kMaxThingsPerTile;
    if (pool.size() < room) pool.resize(room);
    items_begin_ = pool.data();
    items_end_ = items_begin_;
  }
  AreaReader(const AreaReader&) = delete;
  AreaReader& operator=(const AreaReader&) = delete;

  // Reads the description of the next position (whose cell is `cell`) unless the counter passes
  // over it. False once the bytes have run out: the walk stops there. The position is taken by
  // reference throughout: a copy of its three fields would be put together in memory byte by byte
  // and read back whole before the stores land, a stall on every tile.
  bool visit(core::Position position, std::uint32_t cell) {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    if (!indexed_) index_creatures();
    TileItem* const first = items_end_;
    creature_ids_.clear();
    if (!read_tile(position)) {
      items_end_ = first;
      return false;
    }
    if (cell == kNoCell) {
      settle_unindexed(position);
    } else if (!creature_ids_.empty() || model_.description_index.marked(cell)) {
      // Most tiles have no creature before or after: the mark spares them the look-ups.
      settle_indexed(position, cell);
    }
    const std::span<const TileItem> items(first, items_end_);
    if (log_tiles_) {
      log::debug(kTarget, "record_tile_items at {}: items={}", core::debug_text(position), debug_text(items));
    }
    event_.tiles.push_back(
        {position, static_cast<std::uint32_t>(first - items_begin_), static_cast<std::uint32_t>(items.size())});
    return true;
  }

  // After the last position or a failed tile. The tile store takes the items only here, when the
  // item pool is long written: nothing reads the store while an area is read.
  void finish() {
    event_.items.assign(items_begin_, items_end_);
    for (const ev::TilesDescribed::Tile& tile : event_.tiles) {
      model_.tile_items.assign_copy(tile.position, event_.items_of(tile));
    }
    if (!event_.tiles.empty()) model_.events().send(std::move(event_));
    if (registry_changed_) model_.emit_creatures();
  }

 private:
  // parse_tile's reading, with the tile's items written to the model's item pool and its creature ids
  // to creature_ids_.
  bool read_tile(core::Position position) {
    const auto skip = read_tile_things(reader_, model_, position, items_end_, creature_ids_, log_tiles_);
    if (!skip) return false;
    skip_ = *skip;
    return true;
  }

  // Marks the cells whose tiles have a registry entry (noting the ids) or a creature order.
  void index_creatures() {
    indexed_ = true;
    if (list_.cells() == 0) return;
    AreaCreatureIndex& index = model_.description_index;
    index.begin(list_.cells());
    for (const auto& [id, info] : model_.creatures) {
      if (const std::uint32_t cell = list_.cell(info.position); cell != kNoCell) index.add(cell, id);
    }
    for (const auto& entry : model_.creature_order) {
      if (const std::uint32_t cell = list_.cell(entry.first); cell != kNoCell) index.mark(cell);
    }
  }

  // Drops the registry entries on the tile that it does not list, through the cell's candidates,
  // and makes the listed ids the cell's; then the tile's creature order.
  void settle_indexed(core::Position position, std::uint32_t cell) {
    AreaCreatureIndex& index = model_.description_index;
    index.for_each(cell, [&](std::uint32_t id) {
      const auto entry = model_.creatures.find(id);
      if (entry == model_.creatures.end() || entry->second.position != position || listed(id)) return;
      model_.creatures.erase(entry);
      registry_changed_ = true;
    });
    index.replace(cell, creature_ids_);
    set_order(position);
  }

  // The same without a cell: every registry entry is looked at.
  void settle_unindexed(core::Position position) {
    const std::size_t dropped = std::erase_if(
        model_.creatures, [&](const auto& entry) { return entry.second.position == position && !listed(entry.first); });
    if (dropped > 0) registry_changed_ = true;
    if (creature_ids_.empty() && !model_.creature_order.contains(position)) return;
    set_order(position);
  }

  bool listed(std::uint32_t id) const {
    return std::find(creature_ids_.begin(), creature_ids_.end(), id) != creature_ids_.end();
  }

  void set_order(core::Position position) {
    if (creature_ids_.empty()) {
      model_.creature_order.erase(position);
    } else {
      model_.creature_order.insert_or_assign(position, creature_ids_);
    }
  }

  MessageReader& reader_;
  SessionModel& model_;
  const VisitList& list_;
  const bool log_tiles_;
  unsigned skip_ = 0;
  bool registry_changed_ = false;
  bool indexed_ = false;
  std::vector<std::uint32_t> creature_ids_;
  ev::TilesDescribed event_;
  TileItem* items_begin_;  // the model's item pool
  TileItem* items_end_;    // the end of the items read so far in it
};

}  // namespace

bool parse_area(MessageReader& reader, SessionModel& model, const VisitList& positions) {
  AreaReader area(reader, model, positions);
  bool whole = true;
  positions.walk([&](const core::Position& p, std::uint32_t cell) {
    whole = area.visit(p, cell);
    return whole;
  });
  area.finish();
  return whole;
}

bool floor_positions(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y,
                     std::span<const FloorShift> floors) {
  VisitList list(base_x, base_y, kViewWidth, kViewHeight);
  for (const FloorShift& floor : floors) list.add_layer(floor.floor, floor.shift);
  return parse_area(reader, model, list);
}

bool parse_strip(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y, std::int8_t z,
                 std::int32_t width, std::int32_t height) {
  const VisitList list = area_positions(base_x, base_y, z, width, height);
  if (enabled(log::Level::Trace)) {
    log::trace(kTarget, "parse_strip: base=({},{}) z={} {}x{} -> {} slots, floors {}", base_x, base_y,
               static_cast<int>(z), width, height, list.size(), floors_text(area_floors(z)));
  }
  return parse_area(reader, model, list);
}

bool parse_map_description(MessageReader& reader, SessionModel& model, core::Position centre) {
  model.tile_items.centre_on(centre);
  const bool whole =
      parse_area(reader, model, area_positions(centre.x - 8, centre.y - 6, centre.z, kViewWidth, kViewHeight));
  model.drop_far_creatures(centre);
  return whole;
}

bool parse_move_up(MessageReader& reader, SessionModel& model, core::Position before, core::Position after) {
  const std::int32_t x = before.x;
  const std::int32_t y = before.y;
  const std::int32_t z = before.z;
  const std::int8_t new_z = after.z;
  if (new_z == 7) {
    static constexpr std::array<FloorShift, 6> kSurface{{{5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}}};
    if (!floor_positions(reader, model, x - 8, y - 6, kSurface)) return false;
  } else if (new_z > 7) {
    const std::array<FloorShift, 1> block{{{floor_at(z - 3), 3}}};
    if (!floor_positions(reader, model, x - 8, y - 6, block)) return false;
  }
  // Each strip follows its own opcode byte, which is skipped without being looked at.
  if (!reader.has_remaining()) return true;
  reader.skip(1);
  if (!parse_strip(reader, model, x - 8, y - 5, new_z, 1, kViewHeight)) return false;
  if (!reader.has_remaining()) return true;
  reader.skip(1);
  return parse_strip(reader, model, x - 8, y - 6, new_z, kViewWidth, 1);
}

bool parse_move_down(MessageReader& reader, SessionModel& model, core::Position before, core::Position after) {
  const std::int32_t x = before.x;
  const std::int32_t y = before.y;
  const std::int8_t z = before.z;
  const std::int8_t new_z = after.z;
  if (new_z == 8) {
    static constexpr std::array<FloorShift, 3> kUnderground{{{8, -1}, {9, -2}, {10, -3}}};
    if (!floor_positions(reader, model, x - 8, y - 6, kUnderground)) return false;
  } else if (new_z >= 9 && new_z <= 13 && new_z > z) {
    const std::array<FloorShift, 1> block{{{floor_at(new_z + 2), -3}}};
    if (!floor_positions(reader, model, x - 8, y - 6, block)) return false;
  }
  if (!reader.has_remaining()) return true;
  reader.skip(1);
  if (!parse_strip(reader, model, x + 9, y - 7, new_z, 1, kViewHeight)) return false;
  if (!reader.has_remaining()) return true;
  reader.skip(1);
  return parse_strip(reader, model, x - 8, y + 7, new_z, kViewWidth, 1);
}

}  // namespace kavra::net
