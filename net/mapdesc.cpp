// [SECTION] Things and tiles
// [SECTION] Creature descriptions
// [SECTION] Visit lists
// [SECTION] Areas and messages

#include "net/mapdesc.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <unordered_map>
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

std::size_t area_size(std::int8_t z, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  std::size_t floors = 0;
  for_each_area_floor(z, [&](std::int8_t) { ++floors; });
  return floors * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Calls `visit` with each position of an area in visiting order until it returns false.
template <class Visit>
void walk_area(std::int32_t base_x, std::int32_t base_y, std::int8_t z, std::int32_t width, std::int32_t height,
               Visit&& visit) {
  bool going = width > 0 && height > 0;
  for_each_area_floor(z, [&](std::int8_t f) {
    const std::int32_t shift = z - f;
    for (std::int32_t i = 0; going && i < width; ++i) {
      for (std::int32_t j = 0; going && j < height; ++j) {
        going = visit(core::Position{base_x + shift + i, base_y + shift + j, f});
      }
    }
  });
}

// The bytes of an item after its id (whose type, when known, is `type`): a count byte when the type
// has one, then the attribute byte. False when a byte is missing.
[[gnu::noinline]] void log_unknown_item(std::uint16_t item_id, core::Position position) {
  if (!enabled(log::Level::Debug)) return;
  log::debug(kTarget, "tile-description item id {} at {} not found in .dat; assuming no trailing count/fluid byte",
             item_id, core::debug_text(position));
}

inline bool read_item_tail(MessageReader& reader, const assets::ThingType* type, std::uint16_t item_id,
                           core::Position position, ThingItem& item) {
  item.item_id = item_id;
  if (type) {
    if (type->stackable || type->fluid_container || type->splash) {
      const auto count = reader.read_u8();
      if (!count) return false;
      item.count = *count;
    }
  } else {
    log_unknown_item(item_id, position);
  }
  const auto attributes = reader.read_u8();
  if (!attributes) return false;
  item.tier = *attributes & 0x3F;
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
  ThingItem item;
  if (!read_item_tail(reader, model.inputs().lookup_item_type(*head), *head, position, item)) return std::nullopt;
  return item;
}

namespace {

// A tile's things, then its skip byte and marker byte: each item that is not a ground goes to
// `on_item`, each creature id to `on_creature`. The skip byte, or none when the bytes run out.
template <class OnItem, class OnCreature>
std::optional<std::uint8_t> read_tile_things(MessageReader& reader, SessionModel& model, core::Position position,
                                             OnItem&& on_item, OnCreature&& on_creature) {
  const SessionInputs& inputs = model.inputs();
  for (int n = 0; n < kMaxThingsPerTile; ++n) {
    const auto next = reader.peek_u16();
    if (!next) return std::nullopt;
    if (*next >= kTileEnd) break;
    if (*next == kNewCreature || *next == kKnownCreature) {
      const auto thing = parse_thing(reader, model, position);
      if (!thing) return std::nullopt;
      on_creature(std::get<ThingCreature>(*thing).id);
      continue;
    }
    reader.skip(2);
    const assets::ThingType* type = inputs.lookup_item_type(*next);
    ThingItem item;
    if (!read_item_tail(reader, type, *next, position, item)) return std::nullopt;
    // Grounds come from the local map and are never tracked; unknown ids are kept.
    if (!type || !type->ground_speed()) on_item(TileItem{item.item_id, item.count, item.tier});
  }
  const auto skip = reader.read_u8();
  if (!skip) return std::nullopt;
  // The marker byte (0xFF from the server) is not compared with anything.
  if (!reader.read_u8()) return std::nullopt;
  return skip;
}

}  // namespace

std::optional<TileDescription> parse_tile(MessageReader& reader, SessionModel& model, core::Position position) {
  TileDescription tile;
  const auto skip = read_tile_things(
      reader, model, position, [&](const TileItem& item) { tile.items.push_back(item); },
      [&](std::uint32_t id) { tile.creature_ids.push_back(id); });
  if (!skip) return std::nullopt;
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

std::vector<core::Position> area_positions(std::int32_t base_x, std::int32_t base_y, std::int8_t z, std::int32_t width,
                                           std::int32_t height) {
  std::vector<core::Position> positions;
  if (width <= 0 || height <= 0) return positions;
  positions.reserve(area_size(z, width, height));
  walk_area(base_x, base_y, z, width, height, [&](core::Position p) {
    positions.push_back(p);
    return true;
  });
  return positions;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Areas and messages
// ---------------------------------------------------------------------------------------------

namespace {

// One area being read: the skip counter, whether a tile description dropped a registry entry, and
// the one event that carries every described tile. The walks below hand it the positions in
// visiting order without building a list.
//
// Pruning a described tile must find the registry entries standing there. Instead of scanning the
// whole registry for every tile, the area keeps an index from positions to the ids that may stand
// there, made from the registry at the first described tile. It only ever holds too many ids,
// never too few: every id whose entry a description moves is added under its new tile, and each
// candidate is checked against its entry before it is dropped.
class AreaReader {
 public:
  AreaReader(MessageReader& reader, SessionModel& model)
      : reader_(reader), model_(model), log_tiles_(enabled(log::Level::Debug)) {}
  AreaReader(const AreaReader&) = delete;
  AreaReader& operator=(const AreaReader&) = delete;

  // Reads the description of the next position unless the counter passes over it. False once the
  // bytes have run out: the walk stops there.
  bool visit(core::Position position) {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    const std::size_t first = event_.items.size();
    creature_ids_.clear();
    if (!read_tile(position)) {
      event_.items.resize(first);
      return false;
    }
    if (!indexed_) index_creatures();
    // Most tiles have no creature before or after: the filter spares them the look-ups.
    if (!creature_ids_.empty() || may_hold_creatures(position)) {
      if (prune(position, creature_ids_)) registry_changed_ = true;
      if (creature_ids_.empty()) {
        model_.creature_order.erase(position);
      } else {
        model_.creature_order.insert_or_assign(position, creature_ids_);
        mark(position);
      }
    }
    const std::span<const TileItem> items = std::span<const TileItem>(event_.items).subspan(first);
    if (log_tiles_) {
      log::debug(kTarget, "record_tile_items at {}: items={}", core::debug_text(position), debug_text(items));
    }
    model_.tile_items.assign_copy(position, items);
    event_.tiles.push_back(
        {position, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(event_.items.size() - first)});
    return true;
  }

  // After the last position or a failed tile.
  void finish() {
    if (!event_.tiles.empty()) model_.events().send(std::move(event_));
    if (registry_changed_) model_.emit_creatures();
  }

 private:
  // parse_tile's reading, with the tile's items added to the event's pool and its creature ids to
  // creature_ids_.
  bool read_tile(core::Position position) {
    const auto skip = read_tile_things(
        reader_, model_, position, [this](const TileItem& item) { event_.items.push_back(item); },
        [this](std::uint32_t id) { creature_ids_.push_back(id); });
    if (!skip) return false;
    skip_ = *skip;
    return true;
  }

  // The candidates index, and the filter of tiles that may have a registry entry or a creature
  // order: it may say yes for a tile that has neither, never no for one that has one.
  void index_creatures() {
    for (const auto& [id, info] : model_.creatures) {
      candidates_[info.position].push_back(id);
      mark(info.position);
    }
    for (const auto& entry : model_.creature_order) mark(entry.first);
    indexed_ = true;
  }
  static std::size_t filter_bit(core::Position p) {
    const std::uint32_t h = static_cast<std::uint32_t>(p.x) * 73856093u ^ static_cast<std::uint32_t>(p.y) * 19349663u ^
                            static_cast<std::uint32_t>(p.z) * 83492791u;
    return h % kFilterBits;
  }
  void mark(core::Position p) { filter_.set(filter_bit(p)); }
  bool may_hold_creatures(core::Position p) const { return filter_.test(filter_bit(p)); }

  // Drops the registry entries standing on the tile that the tile does not list.
  bool prune(core::Position position, std::span<const std::uint32_t> listed) {
    bool removed = false;
    const auto it = candidates_.find(position);
    if (it != candidates_.end()) {
      for (const std::uint32_t id : it->second) {
        const auto entry = model_.creatures.find(id);
        if (entry == model_.creatures.end() || entry->second.position != position) continue;
        if (std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        model_.creatures.erase(entry);
        removed = true;
      }
    }
    // What may stand here now: the listed ids (their descriptions put them here).
    if (listed.empty()) {
      if (it != candidates_.end()) candidates_.erase(it);
    } else if (it != candidates_.end()) {
      it->second.assign(listed.begin(), listed.end());
    } else {
      candidates_.emplace(position, std::vector<std::uint32_t>(listed.begin(), listed.end()));
    }
    return removed;
  }

  MessageReader& reader_;
  SessionModel& model_;
  const bool log_tiles_;
  unsigned skip_ = 0;
  bool registry_changed_ = false;
  bool indexed_ = false;
  static constexpr std::size_t kFilterBits = 8192;
  std::bitset<kFilterBits> filter_;
  std::vector<std::uint32_t> creature_ids_;
  ev::TilesDescribed event_;
  std::unordered_map<core::Position, std::vector<std::uint32_t>> candidates_;
};

void read_area(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y, std::int8_t z,
               std::int32_t width, std::int32_t height) {
  AreaReader area(reader, model);
  walk_area(base_x, base_y, z, width, height, [&](core::Position p) { return area.visit(p); });
  area.finish();
}

}  // namespace

void parse_area(MessageReader& reader, SessionModel& model, std::span<const core::Position> positions) {
  AreaReader area(reader, model);
  for (const core::Position& position : positions) {
    if (!area.visit(position)) break;
  }
  area.finish();
}

void floor_positions(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y,
                     std::span<const FloorShift> floors) {
  AreaReader area(reader, model);
  [&] {
    for (const FloorShift& floor : floors) {
      for (std::int32_t i = 0; i < kViewWidth; ++i) {
        for (std::int32_t j = 0; j < kViewHeight; ++j) {
          if (!area.visit({base_x + floor.shift + i, base_y + floor.shift + j, floor.floor})) return;
        }
      }
    }
  }();
  area.finish();
}

void parse_strip(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y, std::int8_t z,
                 std::int32_t width, std::int32_t height) {
  if (enabled(log::Level::Trace)) {
    log::trace(kTarget, "parse_strip: base=({},{}) z={} {}x{} -> {} slots, floors {}", base_x, base_y,
               static_cast<int>(z), width, height, area_size(z, width, height), floors_text(area_floors(z)));
  }
  read_area(reader, model, base_x, base_y, z, width, height);
}

void parse_map_description(MessageReader& reader, SessionModel& model, core::Position centre) {
  model.tile_items.centre_on(centre);
  read_area(reader, model, centre.x - 8, centre.y - 6, centre.z, kViewWidth, kViewHeight);
  model.drop_far_creatures(centre);
}

void parse_move_up(MessageReader& reader, SessionModel& model, core::Position before, core::Position after) {
  const std::int32_t x = before.x;
  const std::int32_t y = before.y;
  const std::int32_t z = before.z;
  const std::int8_t new_z = after.z;
  if (new_z == 7) {
    static constexpr std::array<FloorShift, 6> kSurface{{{5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}}};
    floor_positions(reader, model, x - 8, y - 6, kSurface);
  } else if (new_z > 7) {
    const std::array<FloorShift, 1> block{{{floor_at(z - 3), 3}}};
    floor_positions(reader, model, x - 8, y - 6, block);
  }
  // Each strip follows its own opcode byte, which is skipped without being looked at.
  if (!reader.has_remaining()) return;
  reader.skip(1);
  parse_strip(reader, model, x - 8, y - 5, new_z, 1, kViewHeight);
  if (!reader.has_remaining()) return;
  reader.skip(1);
  parse_strip(reader, model, x - 8, y - 6, new_z, kViewWidth, 1);
}

void parse_move_down(MessageReader& reader, SessionModel& model, core::Position before, core::Position after) {
  const std::int32_t x = before.x;
  const std::int32_t y = before.y;
  const std::int8_t z = before.z;
  const std::int8_t new_z = after.z;
  if (new_z == 8) {
    static constexpr std::array<FloorShift, 3> kUnderground{{{8, -1}, {9, -2}, {10, -3}}};
    floor_positions(reader, model, x - 8, y - 6, kUnderground);
  } else if (new_z >= 9 && new_z <= 13 && new_z > z) {
    const std::array<FloorShift, 1> block{{{floor_at(new_z + 2), -3}}};
    floor_positions(reader, model, x - 8, y - 6, block);
  }
  if (!reader.has_remaining()) return;
  reader.skip(1);
  parse_strip(reader, model, x + 9, y - 7, new_z, 1, kViewHeight);
  if (!reader.has_remaining()) return;
  reader.skip(1);
  parse_strip(reader, model, x - 8, y + 7, new_z, kViewWidth, 1);
}

}  // namespace kavra::net
