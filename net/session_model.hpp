#pragma once
// The game session's own model of the world: the items and creatures of every tile it has been
// told about, the creatures in view, the own creature's position, the open containers, the
// inventory and the VIP list.
//
// The server names a thing on a tile by its stack position, counted from 0 at the bottom:
//
//   0 .. G-1          the local map's ground (G is the ground prefix, 0 or 1; never tracked here)
//   G .. G+T-1        the always-on-top items, lowest top order first
//   G+T .. G+T+C-1    the creatures, in the tile's live creature order
//   G+T+C and up      the other ("down") items, newest first
//
// so the session keeps every tile's stack to understand removals, updates and moves. The model
// belongs to the game-session thread alone; the main thread learns of each change through a
// snapshot event (a full copy of the changed part) sent on the session's event sink.
//
// [SECTION] Shared read-only inputs
// [SECTION] Tile items (shared start, own changes)
// [SECTION] The model

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/tile_map.hpp"
#include "core/types.hpp"
#include "net/client.hpp"
#include "net/item_kinds.hpp"
#include "net/mapdesc_index.hpp"
#include "net/model.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// ---------------------------------------------------------------------------------------------
// [SECTION] Shared read-only inputs
// ---------------------------------------------------------------------------------------------

// The local world map as a session starts from it: a tile's ground takes the bottom stack position
// (the ground prefix: 1 with a ground, 0 without or where there is no tile), and its items (the
// ground not among them, always-on-top items first in top order) are the tile's items until the
// session changes them. A copy taken when the world was loaded, so the main thread's later changes
// to its own map do not reach a session.
using InitialTiles = assets::TileMap;
// The item types of the thing-type file: item id i is entry i - 100.
using ItemTypeList = std::vector<assets::ThingType>;

// What a session is handed when it starts; shared with the main thread and never changed. Every
// table but the primary item types may be absent.
struct SessionInputs {
  std::shared_ptr<const ItemTypeList> item_types;
  std::shared_ptr<const ItemTypeList> fallback_item_types;
  std::shared_ptr<const assets::ItemsKvx> items_kvx;
  std::shared_ptr<const InitialTiles> initial_tiles;

  // The item type of an id: none below 100; else entry id - 100 of the primary list when it is
  // that long, else of the fallback list when there is one and it is long enough.
  const assets::ThingType* lookup_item_type(std::uint16_t item_id) const noexcept {
    if (item_id < assets::k_first_item_id) return nullptr;
    const std::size_t index = item_id - assets::k_first_item_id;
    if (item_types && index < item_types->size()) return &(*item_types)[index];
    if (fallback_item_types && index < fallback_item_types->size()) return &(*fallback_item_types)[index];
    return nullptr;
  }
  // Whether a count byte follows the item id on the wire: its type is stackable, a fluid
  // container or a splash. Ids without a type have none.
  bool has_count_byte(std::uint16_t item_id) const noexcept;
  // The top order of an always-on-top item; none for every other item and for every item when
  // there is no items.kvx table.
  std::optional<std::uint8_t> top_order(std::uint16_t item_id) const noexcept;
  bool is_always_on_top(std::uint16_t item_id) const noexcept { return top_order(item_id).has_value(); }
  // The ground prefix of a tile of the initial map, if there is such a tile.
  std::optional<std::uint16_t> ground_prefix_entry(core::Position position) const noexcept;
  // The ground prefix of a position (0 where the initial map has no tile).
  std::uint16_t ground_prefix(core::Position position) const noexcept {
    return ground_prefix_entry(position).value_or(0);
  }
};

// One item in its wire form (id, a count byte when its type has one, then the attribute byte:
// tier in bits 0 to 5, two flags in bits 6 and 7). None when a byte is missing; the bytes read
// before stay consumed.
std::optional<SlotItem> read_item(MessageReader& reader, const SessionInputs& inputs);
// An outfit in its wire form: looktype, then four colour bytes when it is not 0, else the u16 item
// look. None when a byte is missing.
std::optional<Outfit> read_outfit(MessageReader& reader);
// The direction of a one-tile step; none for (0, 0) and for anything longer than one tile.
std::optional<core::Direction> step_direction(std::int32_t dx, std::int32_t dy);

// "(100, Some(3), 0)": id, count, tier.
std::string debug_text(const TileItem& item);
// "[(100, None, 0), (200, Some(5), 1)]".
std::string debug_text(std::span<const TileItem> items);

// ---------------------------------------------------------------------------------------------
// [SECTION] Tile items (shared start, own changes)
// ---------------------------------------------------------------------------------------------

// The items of every known tile (grounds excluded). It starts as the local world map's items, read
// from the shared initial map (a tile there without items has no entry), and keeps every change the
// session makes in its own overlay: an overlay entry, an empty one included, wins over the initial
// map. So a session never copies the whole map at its start.
//
// Nearly every change lands in the view around the own creature, which a map description rewrites
// wholesale, so the overlay keeps that area as a dense window: 32 x 32 tiles on each of the 16
// floors, addressed by the low bits of x and y (so a window that moves keeps the tiles it still
// covers where they are). A floor's array, made at its first change, holds two-byte numbers of
// entries in one shared list of item lists, so a session that changes a few tiles pays a few
// kilobytes, not a full array of lists per floor. A tile's item list keeps its memory when it is
// described again. Changes outside the window, and those the window leaves
// behind when it moves, are kept in a hash map and come back into the window when it returns.
class TileItemStore {
 public:
  explicit TileItemStore(std::shared_ptr<const InitialTiles> initial = nullptr);
  ~TileItemStore();
  TileItemStore(TileItemStore&&) noexcept;
  TileItemStore& operator=(TileItemStore&&) noexcept;

  // The tile's items, or none when the tile has no entry (neither changed nor with items in the
  // local map). The items last until the next change of the store.
  std::optional<std::span<const TileItem>> find(core::Position position) const;
  bool contains(core::Position position) const { return find(position).has_value(); }
  // The tile's items for changing them: the overlay entry, made from the initial list (or empty)
  // the first time.
  std::vector<TileItem>& edit(core::Position position);
  // Replaces the tile's items.
  void assign(core::Position position, std::vector<TileItem> items);
  // Replaces the tile's items with a copy of `items`, reusing the entry's memory.
  void assign_copy(core::Position position, std::span<const TileItem> items);
  // A copy of the tile's items; empty when it has no entry.
  std::vector<TileItem> copy_of(core::Position position) const;
  // How many tiles the session has changed.
  std::size_t changed_tiles() const { return window_entries_ + spill_.size(); }
  // Moves the dense window over the view seen from `centre` (a full map's centre, the own
  // creature after a move). The answers stay the same wherever the window is.
  void centre_on(core::Position centre);
  // Forgets every change, as a store just made over the same initial table, but keeps the memory
  // of the window's arrays.
  void clear();

 private:
  static constexpr std::int32_t kSide = 32;
  static constexpr std::int32_t kFloors = 16;
  // Entry number + 1 of each window position of a floor; 0 for a position the session has not changed.
  using Plane = std::array<std::uint16_t, static_cast<std::size_t>(kSide) * kSide>;

  bool in_window(core::Position position) const {
    return placed_ && position.z >= 0 && position.z < kFloors &&
           static_cast<std::uint64_t>(static_cast<std::int64_t>(position.x) - x0_) < kSide &&
           static_cast<std::uint64_t>(static_cast<std::int64_t>(position.y) - y0_) < kSide;
  }
  static std::size_t slot_index(core::Position position) {
    return static_cast<std::size_t>(position.x & (kSide - 1)) +
           static_cast<std::size_t>(position.y & (kSide - 1)) * kSide;
  }
  // The window slot of a position inside the window, its floor's array made when missing.
  std::uint16_t& window_slot(core::Position position);
  // A free entry (its list empty) for the window slot of `position`, as the slot's number.
  std::uint16_t take_entry(core::Position position);
  // The item list a change of `position` goes to (`fresh` when the tile had no change yet), or null
  // when the change goes to the spill map; places the window around the first change.
  std::vector<TileItem>* changeable_items(core::Position position, bool& fresh);
  std::optional<std::span<const TileItem>> initial_items(core::Position position) const;
  void place_window(std::int64_t x0, std::int64_t y0);

  std::shared_ptr<const InitialTiles> initial_;
  std::array<std::unique_ptr<Plane>, kFloors> planes_;
  // A changed tile of the window; it knows its slot, so that moving or clearing the window visits
  // the changed tiles only.
  struct Entry {
    std::vector<TileItem> items;
    std::uint16_t slot = 0;  // index in its floor's array
    std::int8_t z = -1;      // -1 while no slot uses the entry
  };
  std::vector<Entry> entries_;
  std::vector<std::uint16_t> free_entries_;  // numbers of entries no slot uses
  bool placed_ = false;
  std::int64_t x0_ = 0;  // the window's corner with the lowest x and y
  std::int64_t y0_ = 0;
  std::size_t window_entries_ = 0;
  std::unordered_map<core::Position, std::vector<TileItem>> spill_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] The model
// ---------------------------------------------------------------------------------------------

using CreatureRegistry = std::unordered_map<std::uint32_t, CreatureInfo>;
using IdentityCache = std::unordered_map<std::uint32_t, std::string>;
using CreatureOrder = std::unordered_map<core::Position, std::vector<std::uint32_t>>;

// Creatures further than this many tiles (in x or in y) from the own creature are out of every
// area the server describes around it; see drop_far_creatures.
inline constexpr std::int32_t kFarCreatureDistance = 32;

class SessionModel {
 public:
  SessionModel(SessionInputs inputs, EventSink events);

  // Back to the state of a model just made with the same inputs and event sink, keeping the memory
  // of its arrays and tables (what each tile or creature holds is freed): a caller that runs many
  // short sessions over the same inputs (a fuzz target) then pays for fresh memory once, not per
  // session.
  void clear();

  // [SECTION] State. The dispatcher and the map-description readers read and change these
  // directly; the operations below keep the stack rules.

  std::uint32_t own_id = 0;           // 0 until the login burst sets it
  core::Position tracked_position{};  // where the own creature stands, as far as the session knows
  std::array<std::optional<SlotItem>, kInventorySlots> inventory{};  // wire slot n at index n - 1
  // Every creature the server has described and not removed (the own creature only briefly).
  CreatureRegistry creatures;
  // Names remembered across a creature's absence.
  IdentityCache identity_cache;
  // Creature ids of a tile in stack order; may hold stale ids (see live_creature_order).
  CreatureOrder creature_order;
  std::unordered_map<std::uint8_t, OpenContainer> containers;
  TileItemStore tile_items;
  std::unordered_map<std::uint32_t, VipEntry> vip_list;

  // Kept by the map-description readers between descriptions (see AreaCreatureIndex).
  AreaCreatureIndex description_index;
  // Where the map-description readers put an area's items before its event takes a copy of the
  // part used; kept between descriptions, so it is made (and filled) once, not for every area.
  std::vector<TileItem> description_items;

  const SessionInputs& inputs() const { return inputs_; }
  // The inputs' item types as one byte per id.
  const ItemKinds& item_kinds() const { return item_kinds_; }
  EventSink& events() { return events_; }

  // [SECTION] Queries on one tile

  std::uint16_t ground_prefix(core::Position position) const { return inputs_.ground_prefix(position); }
  // The number of always-on-top items of the tile (0 without an entry or without items.kvx).
  std::size_t tracked_top_count(core::Position position) const;
  // Ground prefix plus tracked top count: the first creature's stack position.
  std::size_t top_prefix(core::Position position) const;
  // Registry entries standing on the tile (the own id not counted), plus 1 for the own creature
  // when the tile is tracked_position.
  std::size_t creature_count(core::Position position) const;
  // The tile's creature order without stale ids: the own id when the tile is tracked_position,
  // another id when its registry entry stands on the tile. Order kept.
  std::vector<std::uint32_t> live_creature_order(core::Position position) const;
  // The first registry entry (registry order) other than the own creature standing on the tile.
  std::optional<std::uint32_t> first_creature_at(core::Position position) const;
  // Registry entries other than the own creature standing on the tile.
  std::size_t other_creatures_at(core::Position position) const;

  // [SECTION] Stack-position operations

  // Adds an item to the tile: an always-on-top item in front of the first always-on-top item of
  // equal or higher top order (else after the last one), any other item at the front.
  void insert_tile_item(core::Position position, std::uint16_t item_id, std::optional<std::uint8_t> count,
                        std::uint8_t tier);
  // Overwrites the tracked item at a stack position; the caller passes the tile's top prefix and
  // creature count. Logs a warning and changes nothing when no item resolves. Sends no event.
  void replace_tile_item(core::Position position, std::uint8_t stackpos, std::size_t top_prefix,
                         std::size_t creature_count, std::uint16_t item_id, std::optional<std::uint8_t> count,
                         std::uint8_t tier);
  // Removes the item or creature at a stack position and sends the tile's items or the creature
  // registry; a position that resolves to nothing only logs.
  void remove_at_stackpos(core::Position position, std::uint8_t stackpos);
  // The creature at a stack position, when the tile's creature order is consistent.
  std::optional<std::uint32_t> creature_at_stackpos(core::Position position, std::uint8_t stackpos) const;

  // [SECTION] Creature operations

  // Puts the id first in the tile's creature order (the registry entry is already written) and
  // sends the registry.
  void add_creature_to_tile(core::Position position, std::uint32_t creature_id);
  // Moves a registry creature one step (or jump): direction, position and both tiles' orders;
  // sends the registry. Does nothing for an id the registry does not hold.
  void move_other_creature(std::uint32_t creature_id, core::Position from, core::Position to);
  // Removes every occurrence of the own id from the tile's order and puts it first.
  void put_own_creature_first(core::Position position);
  // Removes every occurrence of an id from the tile's order (when the tile has one).
  void remove_from_order(core::Position position, std::uint32_t creature_id);
  // Undoes an own move that was really another creature's step: logs, moves the own creature back
  // to `from`, sends MapChanged and the registry. The dispatcher then drops the rest of the message.
  void revert_own_move(core::Position from, core::Position to, std::string_view expected_opcode,
                       std::size_t reader_position);
  // Drops the registry entries (never the own creature's) standing more than kFarCreatureDistance
  // tiles from `centre` in x or y, with the tile orders that lie that far out. The server
  // describes only the area around the own creature and never says that a creature left it, so
  // without this a long session's registry keeps every creature it ever saw. Names stay in the
  // identity cache. Sends no event: call it after a full map or an own move, before the registry
  // snapshot that follows them. Returns how many entries were dropped.
  std::size_t drop_far_creatures(core::Position centre);

  // [SECTION] Containers, inventory and VIP list

  // Opens (or replaces) the container under its index; the reopen count is 0 for an index that
  // was not open, else the replaced one's plus 1. Sends the containers.
  void open_container(OpenContainer container);
  // Sends the containers whether or not the index was open.
  void close_container(std::uint8_t index);
  // The remaining ones change and send only for an open index and an existing slot.
  void container_add_item(std::uint8_t index, SlotItem item);
  void container_update_item(std::uint8_t index, std::uint8_t slot, SlotItem item);
  void container_remove_item(std::uint8_t index, std::uint8_t slot);
  // Wire slot numbers 1 to 10; an empty item clears the slot. Other slots change and send nothing.
  void set_inventory_slot(std::uint8_t wire_slot, std::optional<SlotItem> item);
  // Inserts or replaces the entry; sends the list.
  void vip_add(VipEntry entry);
  // Sets or clears the online flag of a known entry and sends the list; an unknown id does nothing.
  void vip_set_online(std::uint32_t creature_id, bool online);

  // [SECTION] Snapshot events (a failed send is ignored: the main thread has gone)

  void emit_creatures();
  void emit_inventory_slot();
  void emit_containers();
  void emit_tile_items(core::Position position);
  void emit_vip_list();

 private:
  SessionInputs inputs_;
  ItemKinds item_kinds_;
  EventSink events_;
};

}  // namespace kavra::net
