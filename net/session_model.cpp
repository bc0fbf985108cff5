// [SECTION] Shared read-only inputs
// [SECTION] Wire forms and debug texts
// [SECTION] Tile items
// [SECTION] Queries
// [SECTION] Stack-position operations
// [SECTION] Creature operations
// [SECTION] Containers, inventory and VIP list
// [SECTION] Snapshot events

#include "net/session_model.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "core/debug_text.hpp"
#include "core/log.hpp"

namespace kavra::net {

namespace {

constexpr std::string_view kTarget = "kavra_net::game";

std::string pos_text(core::Position p) { return core::debug_text(p); }

// Index into `items` of the k-th item whose always-on-top flag equals `top`.
std::optional<std::size_t> nth_of_kind(std::span<const TileItem> items, const SessionInputs& inputs, bool top,
                                       std::size_t k) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Items of the other kind don't use up k. With the kinds top, down, down and top = false, k =
    // 1 skips index 0, counts down at index 1 and returns index 2.
    if (inputs.is_always_on_top(items[i].item_id) != top) continue;
    if (k == 0) return i;
    --k;
  }
  return std::nullopt;
}

// Does nothing when the id is absent. Callers erase before they insert, so an id stands at most
// once in a tile's order.
void erase_id(std::vector<std::uint32_t>& ids, std::uint32_t id) { std::erase(ids, id); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Shared read-only inputs
// ---------------------------------------------------------------------------------------------

bool SessionInputs::has_count_byte(std::uint16_t item_id) const noexcept {
  // This decides how many bytes read_item consumes. An id without a known type counts as having no
  // count byte, so a table that disagrees with the server would shift every later field of the
  // message.
  const assets::ThingType* type = lookup_item_type(item_id);
  return type && (type->stackable || type->fluid_container || type->splash);
}

// Empty both when there are no tables and when the item is not always on top. insert_tile_item
// treats the two alike and puts such an item at the front.
std::optional<std::uint8_t> SessionInputs::top_order(std::uint16_t item_id) const noexcept {
  if (!items_kvx) return std::nullopt;
  const assets::ItemTopOrder order = items_kvx->top_order_of(item_id);
  if (order.always_on_top == 0) return std::nullopt;
  return order.top_order;
}

// Three outcomes: empty when the initial map is absent or lacks the tile, 0 for a known tile
// without ground, and 1 for a tile with ground.
std::optional<std::uint16_t> SessionInputs::ground_prefix_entry(core::Position position) const noexcept {
  if (!initial_tiles) return std::nullopt;
  const assets::TileRef tile = initial_tiles->find(position);
  if (!tile) return std::nullopt;
  return tile->ground ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Wire forms and debug texts
// ---------------------------------------------------------------------------------------------

std::optional<SlotItem> read_item(MessageReader& reader, const SessionInputs& inputs) {
  // Wire order is a 16-bit id, the count byte if the type has one, then the attribute byte. A
  // short read at any point gives an empty result, and nothing here rewinds the reader.
  const auto id = reader.read_u16();
  if (!id) return std::nullopt;
  SlotItem item;
  item.item_id = *id;
  if (inputs.has_count_byte(*id)) {
    const auto count = reader.read_u8();
    if (!count) return std::nullopt;
    item.count = *count;
  }
  const auto attributes = reader.read_u8();
  if (!attributes) return std::nullopt;
  // The low six bits are the tier and the two high bits are separate flags. 0x45, for example,
  // gives tier 5 with bit 6 set and bit 7 clear.
  item.tier = *attributes & 0x3F;
  item.flag_bit6 = (*attributes & 0x40) != 0;
  item.flag_bit7 = (*attributes & 0x80) != 0;
  return item;
}

// The length depends on the first field: a non-zero looktype is followed by four one-byte parts, a
// zero looktype by one 16-bit item look.
std::optional<Outfit> read_outfit(MessageReader& reader) {
  const auto looktype = reader.read_u16();
  if (!looktype) return std::nullopt;
  Outfit outfit;
  outfit.looktype = *looktype;
  if (*looktype != 0) {
    const auto head = reader.read_u8();
    // Each part is read only if the one before it succeeded, so a value in feet proves that head,
    // body and legs have one too, and a single check is enough.
    const auto body = head ? reader.read_u8() : std::nullopt;
    const auto legs = body ? reader.read_u8() : std::nullopt;
    const auto feet = legs ? reader.read_u8() : std::nullopt;
    if (!feet) return std::nullopt;
    outfit.head = *head;
    outfit.body = *body;
    outfit.legs = *legs;
    outfit.feet = *feet;
    return outfit;
  }
  const auto item_look = reader.read_u16();
  if (!item_look) return std::nullopt;
  outfit.item_look = *item_look;
  // With looktype 0 exactly one of these two flags is set: a non-zero item look shows that item,
  // zero means invisible.
  outfit.shows_item = *item_look != 0;
  outfit.invisible = *item_look == 0;
  return outfit;
}

// x grows to the east and y to the south, so (1, -1) is NorthEast. No movement and steps longer
// than one tile, such as (2, 0), have no direction, and move_other_creature then keeps the old
// one.
std::optional<core::Direction> step_direction(std::int32_t dx, std::int32_t dy) {
  using D = core::Direction;
  if (dx == 0) {
    if (dy == -1) return D::North;
    if (dy == 1) return D::South;
    return std::nullopt;
  }
  if (dx == 1) {
    if (dy == -1) return D::NorthEast;
    if (dy == 0) return D::East;
    if (dy == 1) return D::SouthEast;
    return std::nullopt;
  }
  if (dx == -1) {
    if (dy == -1) return D::NorthWest;
    if (dy == 0) return D::West;
    if (dy == 1) return D::SouthWest;
  }
  return std::nullopt;
}

std::string debug_text(const TileItem& item) {
  return fmt::format("({}, {}, {})", item.item_id, core::debug_optional(item.count), item.tier);
}

std::string debug_text(std::span<const TileItem> items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    out += debug_text(items[i]);
  }
  out += ']';
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Tile items
// ---------------------------------------------------------------------------------------------

namespace {

// Where the window's corner lies from the centre it is placed on: the view reaches 8 tiles west
// and 6 north of its centre, 9 east and 7 south, and the floors above it are shifted by up to 7
// tiles south-east, those below by up to 2 north-west; a move's strips lie one row or column
// beyond.
constexpr std::int64_t kWindowWest = 12;
// 6 rows of view, 2 for the shift of the lower floors and 1 for a move's strip make 9, so 10
// leaves one row to spare. The same sum for the west is 8 + 2 + 1 = 11 of 12.
constexpr std::int64_t kWindowNorth = 10;

}  // namespace

// The initial tiles are shared and stay unchanged. The store keeps whole replacement lists for the
// tiles that were changed and falls back to the initial ones for the rest. A null pointer means
// that there are no initial items.
TileItemStore::TileItemStore(std::shared_ptr<const InitialTiles> initial) : initial_(std::move(initial)) {}
TileItemStore::~TileItemStore() = default;
// The planes hold entry numbers rather than pointers into entries_, so the numbers still fit after
// both members have moved.
TileItemStore::TileItemStore(TileItemStore&&) noexcept = default;
TileItemStore& TileItemStore::operator=(TileItemStore&&) noexcept = default;

// A known tile without items gives the same empty result as an unknown tile, so callers can't tell
// them apart.
std::optional<std::span<const TileItem>> TileItemStore::initial_items(core::Position position) const {
  if (!initial_) return std::nullopt;
  const assets::TileRef tile = initial_->find(position);
  if (!tile || tile->items.empty()) return std::nullopt;
  return tile->items;
}

// Looks for a changed list first, in the window or in the spill map, and then for the initial
// items. A changed tile whose list has become empty still returns an empty span, which keeps its
// initial items from coming back. The span views the store's own memory, so don't hold it across a
// change.
std::optional<std::span<const TileItem>> TileItemStore::find(core::Position position) const {
  if (in_window(position)) {
    // A tile inside the window is never in the spill map.
    if (const Plane* plane = planes_[static_cast<std::size_t>(position.z)].get()) {
      // Plane slots hold the entry's index plus one, which leaves 0 to mean that the tile has no
      // changed list.
      if (const std::uint16_t entry = (*plane)[slot_index(position)]; entry != 0) return entries_[entry - 1u].items;
    }
    return initial_items(position);
  }
  if (const auto it = spill_.find(position); it != spill_.end()) return it->second;
  return initial_items(position);
}

// The position must lie inside the window. A floor's plane is allocated at its first change, with
// every slot at 0. The reference stays good while take_entry runs, because that touches entries_
// but no plane.
std::uint16_t& TileItemStore::window_slot(core::Position position) {
  auto& plane = planes_[static_cast<std::size_t>(position.z)];
  if (!plane) plane = std::make_unique<Plane>();
  return (*plane)[slot_index(position)];
}

// Hands out the number of a freed entry before growing entries_. It does not write the plane, so
// the caller must store the returned number in the position's slot.
std::uint16_t TileItemStore::take_entry(core::Position position) {
  ++window_entries_;
  std::uint16_t number = 0;
  if (!free_entries_.empty()) {
    number = free_entries_.back();
    free_entries_.pop_back();
  } else {
    entries_.emplace_back();
    number = static_cast<std::uint16_t>(entries_.size());
  }
  Entry& entry = entries_[number - 1u];
  // The slot and the floor lead back from an entry to its plane, which clear and place_window need
  // because they walk the entries and not the planes.
  entry.slot = static_cast<std::uint16_t>(slot_index(position));
  entry.z = position.z;
  return number;
}

// Returns the tile's list in the window, or null when the position is outside and the caller must
// use the spill map. fresh tells that the entry was created just now and does not yet hold the
// tile's initial items.
std::vector<TileItem>* TileItemStore::changeable_items(core::Position position, bool& fresh) {
  // The first change places the window around itself. Later changes leave it where it is, and
  // centre_on moves it.
  if (!placed_) place_window(std::int64_t{position.x} - kWindowWest, std::int64_t{position.y} - kWindowNorth);
  fresh = false;
  if (!in_window(position)) return nullptr;
  std::uint16_t& slot = window_slot(position);
  if (slot == 0) {
    slot = take_entry(position);
    fresh = true;
  }
  return &entries_[slot - 1u].items;
}

// Copy on first write: the first edit of a tile starts from a copy of its initial items, later
// edits continue on that list. The reference must not be kept across other calls that change the
// store, since those may move entries or lists.
std::vector<TileItem>& TileItemStore::edit(core::Position position) {
  bool fresh = false;
  if (std::vector<TileItem>* items = changeable_items(position, fresh)) {
    if (fresh) {
      if (const auto base = initial_items(position)) {
        items->assign(base->begin(), base->end());
      } else {
        items->clear();
      }
    }
    return *items;
  }
  // try_emplace leaves an existing list alone, so the initial items are copied in only when the
  // tile is changed for the first time.
  auto [it, inserted] = spill_.try_emplace(position);
  if (inserted) {
    if (const auto base = initial_items(position)) it->second.assign(base->begin(), base->end());
  }
  return it->second;
}

// The whole list is replaced, so fresh is of no interest and the initial items need no copying.
// Assigning an empty list hides the tile's initial items.
void TileItemStore::assign(core::Position position, std::vector<TileItem> items) {
  bool fresh = false;
  if (std::vector<TileItem>* slot = changeable_items(position, fresh)) {
    *slot = std::move(items);
  } else {
    spill_.insert_or_assign(position, std::move(items));
  }
}

// Copies into the list the tile already has, which can reuse its memory. The span must not view
// that same list, because vector::assign can't take its own elements.
void TileItemStore::assign_copy(core::Position position, std::span<const TileItem> items) {
  bool fresh = false;
  if (std::vector<TileItem>* slot = changeable_items(position, fresh)) {
    slot->assign(items.begin(), items.end());
  } else {
    spill_[position].assign(items.begin(), items.end());
  }
}

// An unknown tile and an emptied one both give an empty list.
std::vector<TileItem> TileItemStore::copy_of(core::Position position) const {
  const auto items = find(position);
  return items ? std::vector<TileItem>(items->begin(), items->end()) : std::vector<TileItem>{};
}

// A centre of (100, 200) puts the corner at (88, 190). The arithmetic is 64-bit, so a coordinate
// close to the 32-bit limits can't overflow. Changed tiles that fall outside move to the spill map
// and are not lost.
void TileItemStore::centre_on(core::Position centre) {
  place_window(std::int64_t{centre.x} - kWindowWest, std::int64_t{centre.y} - kWindowNorth);
}

void TileItemStore::clear() {
  for (const Entry& entry : entries_) {
    // Resets just the slots in use and keeps the planes allocated. This has to run before entries_
    // is emptied. Entries with z below 0 are free, and their slots were already reset when they
    // were freed.
    if (entry.z >= 0) (*planes_[static_cast<std::size_t>(entry.z)])[entry.slot] = 0;
  }
  // The tiles' own lists go (a caller that clears after every short session then frees within
  // each session what it allocated); entries are handed out again from the first, as in a new store.
  entries_.clear();
  free_entries_.clear();
  placed_ = false;
  x0_ = 0;
  y0_ = 0;
  window_entries_ = 0;
  spill_.clear();
}

// Moves the window in two passes: lists that fall outside go to the spill map, then spilled lists
// that are now covered come in. A tile covered before and after keeps its slot, as the slot
// depends on the coordinates modulo kSide and not on the corner. A tile is held in one of the two
// places at a time, which find relies on.
void TileItemStore::place_window(std::int64_t x0, std::int64_t y0) {
  if (placed_ && x0 == x0_ && y0 == y0_) return;
  const auto inside = [](std::int64_t v, std::int64_t low) { return v >= low && v < low + kSide; };
  const bool was_placed = placed_;
  const std::int64_t old_x0 = x0_;
  const std::int64_t old_y0 = y0_;

  // What the window leaves goes to the spill map. A slot's position follows from its index and
  // the old corner.
  if (was_placed && window_entries_ > 0) {
    for (std::size_t n = 0; n < entries_.size(); ++n) {
      Entry& entry = entries_[n];
      if (entry.z < 0) continue;
      const std::int64_t i = entry.slot % kSide;
      const std::int64_t j = entry.slot / kSide;
      // Finds the one x in the old window whose remainder is i; the mask needs kSide to be a power
      // of two. If kSide were 32, corner 88 and i = 3 would give (3 - 88) & 31 = 11, so x = 99,
      // and 99 % 32 is 3 again.
      const std::int64_t x = old_x0 + ((i - old_x0) & (kSide - 1));
      const std::int64_t y = old_y0 + ((j - old_y0) & (kSide - 1));
      if (inside(x, x0) && inside(y, y0)) continue;
      spill_.insert_or_assign(core::Position{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), entry.z},
                              std::move(entry.items));
      // A moved-from vector has no guaranteed content, so it is reset here for the next user of
      // the entry.
      entry.items = {};
      (*planes_[static_cast<std::size_t>(entry.z)])[entry.slot] = 0;
      // Marks the entry as free, so that this loop and clear skip it and no plane is indexed with
      // its floor.
      entry.z = -1;
      free_entries_.push_back(static_cast<std::uint16_t>(n + 1));
      --window_entries_;
    }
  }
  // The corner changes only after the first pass, which works with the old one, and before the
  // second, where in_window has to test against the new one.
  placed_ = true;
  x0_ = x0;
  y0_ = y0;
  if (spill_.empty()) return;

  // What the window comes back to leaves the spill map: by walking the spill map when it is the
  // smaller, else by looking up each newly covered position.
  const auto newly_covered = [&](std::int64_t x, std::int64_t y) {
    // Positions that the old window covered can't be in the spill map, so looking them up would be
    // wasted.
    return !was_placed || !inside(x, old_x0) || !inside(y, old_y0);
  };
  // The positions covered now and not before: all but the overlap of the old and the new window.
  const auto overlap = [](std::int64_t a, std::int64_t b) {
    // Length shared by two spans of kSide that start at a and b, or 0 when they lie apart.
    return std::max<std::int64_t>(0, kSide - (a > b ? a - b : b - a));
  };
  // A move by one column leaves an overlap of (kSide - 1) * kSide, so just kSide positions per
  // floor are new. A first placement counts the full square.
  const auto covered = static_cast<std::size_t>(std::int64_t{kSide} * kSide -
                                                (was_placed ? overlap(x0, old_x0) * overlap(y0, old_y0) : 0));
  const auto take = [&](core::Position position, std::vector<TileItem>&& items) {
    std::uint16_t& slot = window_slot(position);
    slot = take_entry(position);
    // entries_ is indexed only now, after take_entry, which may have grown it and moved its
    // elements.
    entries_[slot - 1u].items = std::move(items);
  };
  // The right side is the number of look-ups the other way would need, one for each new position
  // on each floor.
  if (spill_.size() <= covered * kFloors) {
    for (auto it = spill_.begin(); it != spill_.end();) {
      if (in_window(it->first)) {
        take(it->first, std::move(it->second));
        it = spill_.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  for (std::int64_t j = 0; j < kSide; ++j) {
    for (std::int64_t i = 0; i < kSide; ++i) {
      if (!newly_covered(x0 + i, y0 + j)) continue;
      for (std::int32_t z = 0; z < kFloors; ++z) {
        const core::Position position{static_cast<std::int32_t>(x0 + i), static_cast<std::int32_t>(y0 + j),
                                      static_cast<std::int8_t>(z)};
        const auto it = spill_.find(position);
        if (it == spill_.end()) continue;
        take(position, std::move(it->second));
        spill_.erase(it);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------------------------

SessionModel::SessionModel(SessionInputs inputs, EventSink events)
    : tile_items(inputs.initial_tiles),
      inputs_(std::move(inputs)),
      item_kinds_(inputs_.item_types.get(), inputs_.fallback_item_types.get()),
      events_(std::move(events)) {}

// The inputs and the event sink are kept, so the model can be used again. No event is sent from
// here.
void SessionModel::clear() {
  own_id = 0;
  tracked_position = {};
  inventory = {};
  creatures.clear();
  identity_cache.clear();
  creature_order.clear();
  containers.clear();
  tile_items.clear();
  vip_list.clear();
  // The index forgets its cells by itself at the start of every area.
}

// Counts the always-on-top items among the tile's current items, whether initial or changed.
// Without the item tables nothing can be told to be on top and the count is 0.
std::size_t SessionModel::tracked_top_count(core::Position position) const {
  if (!inputs_.items_kvx) return 0;
  const auto items = tile_items.find(position);
  if (!items) return 0;
  return static_cast<std::size_t>(std::count_if(
      items->begin(), items->end(), [&](const TileItem& item) { return inputs_.is_always_on_top(item.item_id); }));
}

// A stack position counts the ground first, then the always-on-top items, the creatures and last
// the other items. With ground, two top items and one creature, 0 is the ground, 1 and 2 the top
// items, 3 the creature, and 4 the first other item.
std::size_t SessionModel::top_prefix(core::Position position) const {
  return ground_prefix(position) + tracked_top_count(position);
}

// The own creature is counted by tracked_position alone. other_creatures_at leaves out its entry
// in creatures, so it can't count twice.
std::size_t SessionModel::creature_count(core::Position position) const {
  std::size_t count = other_creatures_at(position);
  if (position == tracked_position) ++count;
  return count;
}

// Order lists may hold stale ids, so each id is checked against its creature's current position,
// the own one against tracked_position. The result can be shorter than creature_count when a
// creature on the tile is missing from the order, so callers compare the two before they index.
std::vector<std::uint32_t> SessionModel::live_creature_order(core::Position position) const {
  std::vector<std::uint32_t> live;
  const auto it = creature_order.find(position);
  if (it == creature_order.end()) return live;
  for (const std::uint32_t id : it->second) {
    if (id == own_id) {
      if (position == tracked_position) live.push_back(id);
      continue;
    }
    const auto entry = creatures.find(id);
    if (entry != creatures.end() && entry->second.position == position) live.push_back(id);
  }
  return live;
}

// The result follows the map's iteration and not the stack, and it is never the own creature.
std::optional<std::uint32_t> SessionModel::first_creature_at(core::Position position) const {
  for (const auto& [id, info] : creatures) {
    if (id != own_id && info.position == position) return id;
  }
  return std::nullopt;
}

std::size_t SessionModel::other_creatures_at(core::Position position) const {
  return static_cast<std::size_t>(std::count_if(creatures.begin(), creatures.end(), [&](const auto& entry) {
    return entry.first != own_id && entry.second.position == position;
  }));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Stack-position operations
// ---------------------------------------------------------------------------------------------

void SessionModel::insert_tile_item(core::Position position, std::uint16_t item_id, std::optional<std::uint8_t> count,
                                    std::uint8_t tier) {
  auto& items = tile_items.edit(position);
  const TileItem item{item_id, count, tier};
  // Items that are not always on top go to the very front, even before top items. That is
  // harmless, because stack positions are resolved through nth_of_kind, which counts each kind
  // separately; only the order within a kind matters.
  std::size_t at = 0;
  if (const auto order = inputs_.top_order(item_id)) {
    // In front of the first always-on-top item of equal or higher order, else after the last one.
    std::optional<std::size_t> first_not_lower;
    std::optional<std::size_t> last_top;
    // With top items of order 1 and 3, a new item of order 2 goes between them, one of order 3
    // before the existing 3, and one of order 4 after both.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto other = inputs_.top_order(items[i].item_id);
      if (!other) continue;
      last_top = i;
      if (!first_not_lower && *other >= *order) first_not_lower = i;
    }
    if (first_not_lower) {
      at = *first_not_lower;
    } else if (last_top) {
      at = *last_top + 1;
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
}

void SessionModel::replace_tile_item(core::Position position, std::uint8_t stackpos, std::size_t top_prefix,
                                     std::size_t creature_count, std::uint16_t item_id,
                                     std::optional<std::uint8_t> count, std::uint8_t tier) {
  auto& items = tile_items.edit(position);
  const std::size_t s = stackpos;
  std::optional<std::size_t> target;
  // The caller passes the prefix and the creature count. With top_prefix 3, creature_count 1 and
  // two tracked top items the ground is 1: position 2 is the second top item, 3 is the creature
  // and finds no target, and 5 is the second other item (5 - 3 - 1 = 1).
  if (s < top_prefix) {
    const std::size_t tops = tracked_top_count(position);
    // The passed prefix may be smaller than the tracked count, and the unsigned difference would
    // then wrap around.
    const std::size_t ground = top_prefix > tops ? top_prefix - tops : 0;
    if (s >= ground) target = nth_of_kind(items, inputs_, true, s - ground);
  } else if (s >= top_prefix + creature_count) {
    target = nth_of_kind(items, inputs_, false, s - top_prefix - creature_count);
  }
  if (!target) {
    log::warn(kTarget,
              "0x6B tile item update at {} stackpos {}: no tracked item resolves to this position "
              "(top_prefix={}, creature_count={}, tracked={}); ignoring update",
              pos_text(position), s, top_prefix, creature_count, debug_text(items));
    return;
  }
  // The new item takes over the old index even if its order differs. No event is sent here, unlike
  // in remove_at_stackpos.
  items[*target] = TileItem{item_id, count, tier};
}

void SessionModel::remove_at_stackpos(core::Position position, std::uint8_t stackpos) {
  const std::size_t s = stackpos;
  const std::size_t ground = ground_prefix(position);
  if (ground > s) {
    log::debug(kTarget, "0x6C at {} stackpos {} is below the ground prefix ({}); ignoring as an item removal",
               pos_text(position), s, ground);
    return;
  }
  // All counts are taken before anything is removed, so the ranges tested below belong to the same
  // state of the tile.
  const std::size_t tops = tracked_top_count(position);
  const std::size_t prefix = ground + tops;
  const std::size_t count = creature_count(position);

  if (s < prefix) {
    const auto items = tile_items.find(position);
    if (!items) return;
    const auto index = nth_of_kind(*items, inputs_, true, s - ground);
    if (!index) {
      log::debug(kTarget,
                 "0x6C at {} stackpos {}: resolves within the always-on-top prefix, but no tracked dynamic top "
                 "item to remove (likely a *static* one — nothing to do)",
                 pos_text(position), s);
      return;
    }
    // The index found in the read-only view holds for the editable list too, because edit either
    // returns that list or copies it in the same order. The view must not be used after the edit.
    auto& changed = tile_items.edit(position);
    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(*index));
    emit_tile_items(position);
    return;
  }

  if (s < prefix + count) {
    const auto live = live_creature_order(position);
    std::optional<std::uint32_t> taken;
    // Equal sizes mean that the order accounts for every creature counted here, and s - prefix is
    // below count, so the index is in range.
    if (live.size() == count) {
      taken = live[s - prefix];
    } else {
      log::warn(kTarget,
                "0x6C at {} stackpos {}: tracked creature_order ({} id(s)) doesn't match live creature_count ({}) "
                "at this tile; falling back to an unordered guess",
                pos_text(position), s, live.size(), count);
      taken = first_creature_at(position);
      if (!taken) {
        log::warn(kTarget, "0x6C at {} stackpos {}: resolved within the creature range but no creature found to remove",
                  pos_text(position), s);
        return;
      }
    }
    // The own creature only leaves the tile's order; its entry in creatures and tracked_position
    // stay as they are.
    if (*taken != own_id) creatures.erase(*taken);
    remove_from_order(position, *taken);
    log::debug(kTarget, "0x6C at {} stackpos {}: removed creature {} (resolved via tracked stack order)",
               pos_text(position), s, *taken);
    emit_creatures();
    return;
  }

  const auto items = tile_items.find(position);
  if (!items) return;
  // Can't wrap, since s is at least prefix + count here. With prefix 2, one creature and position
  // 4, k is 1, the second item that is not always on top.
  const std::size_t k = s - prefix - count;
  const auto index = nth_of_kind(*items, inputs_, false, k);
  if (!index) {
    log::warn(kTarget,
              "0x6C at {} stackpos {}: computed down-item index {} is out of range for tracked down-items in {}; "
              "leaving tile_items untouched",
              pos_text(position), s, k, debug_text(*items));
    return;
  }
  auto& changed = tile_items.edit(position);
  changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(*index));
  emit_tile_items(position);
}

std::optional<std::uint32_t> SessionModel::creature_at_stackpos(core::Position position, std::uint8_t stackpos) const {
  // A tile without creatures spares the look-ups of its top items.
  const std::size_t count = creature_count(position);
  // Also settles the case of a tile with nothing but stale ids in its order.
  if (count == 0) return std::nullopt;
  const std::size_t prefix = top_prefix(position);
  const std::size_t s = stackpos;
  if (s < prefix || s >= prefix + count) return std::nullopt;
  // live_creature_order's walk without building its list: the id at the wanted place and how many
  // ids are live.
  const auto it = creature_order.find(position);
  if (it == creature_order.end()) return std::nullopt;
  std::size_t live = 0;
  std::uint32_t found = 0;
  for (const std::uint32_t id : it->second) {
    if (id == own_id) {
      if (position != tracked_position) continue;
    } else {
      const auto entry = creatures.find(id);
      if (entry == creatures.end() || entry->second.position != position) continue;
    }
    // Keeps walking after the hit, because the full number of live ids is needed for the check
    // below.
    if (live == s - prefix) found = id;
    ++live;
  }
  // When the order doesn't account for every creature, the answer is empty; the unordered guess of
  // remove_at_stackpos is not made here.
  if (live != count) return std::nullopt;
  return found;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature operations
// ---------------------------------------------------------------------------------------------

void SessionModel::add_creature_to_tile(core::Position position, std::uint32_t creature_id) {
  // The newest creature comes first among the tile's creatures. This changes only the order: the
  // creature counts as live there once its entry in creatures, or tracked_position for the own
  // one, names this tile.
  auto& order = creature_order[position];
  erase_id(order, creature_id);
  order.insert(order.begin(), creature_id);
  emit_creatures();
}

void SessionModel::move_other_creature(std::uint32_t creature_id, core::Position from, core::Position to) {
  const auto entry = creatures.find(creature_id);
  if (entry == creatures.end()) return;
  // Changes of floor and jumps of more than one tile leave the direction as it was; z plays no
  // part in it.
  if (const auto direction = step_direction(to.x - from.x, to.y - from.y)) entry->second.direction = *direction;
  entry->second.position = to;
  remove_from_order(from, creature_id);
  auto& order = creature_order[to];
  erase_id(order, creature_id);
  order.insert(order.begin(), creature_id);
  emit_creatures();
}

// Sends no event, and tracked_position must be set separately for the own id to count as live on
// this tile.
void SessionModel::put_own_creature_first(core::Position position) {
  auto& order = creature_order[position];
  erase_id(order, own_id);
  order.insert(order.begin(), own_id);
}

// Uses find so that a tile without an order doesn't gain an empty one.
void SessionModel::remove_from_order(core::Position position, std::uint32_t creature_id) {
  if (const auto it = creature_order.find(position); it != creature_order.end()) erase_id(it->second, creature_id);
}

void SessionModel::revert_own_move(core::Position from, core::Position to, std::string_view expected_opcode,
                                   std::size_t reader_position) {
  log::warn(kTarget,
            "0x6D own move tail: expected {} at r.pos()={}, got something else — this 0x6D was mis-attributed as our "
            "own move (its old position matched tracked_position but it carried no own-move map strips, so it was "
            "really another creature's step from our tile); reverting our position from {} back to {} and "
            "abandoning the rest of this message",
            expected_opcode, reader_position, pos_text(to), pos_text(from));
  // Undoes the position and the order lists. Both events go out after that, so receivers get the
  // restored state.
  tracked_position = from;
  remove_from_order(to, own_id);
  put_own_creature_first(from);
  events_.send(ev::MapChanged{from});
  emit_creatures();
}

std::size_t SessionModel::drop_far_creatures(core::Position centre) {
  // Distance is taken per axis, so the kept area is a square. A creature exactly
  // kFarCreatureDistance away stays, and the floor is ignored. The 64-bit difference can't
  // overflow.
  const auto far = [&](core::Position p) {
    return std::abs(static_cast<std::int64_t>(p.x) - centre.x) > kFarCreatureDistance ||
           std::abs(static_cast<std::int64_t>(p.y) - centre.y) > kFarCreatureDistance;
  };
  const std::size_t dropped =
      std::erase_if(creatures, [&](const auto& entry) { return entry.first != own_id && far(entry.second.position); });
  // Orders out there can only hold stale ids now; the own creature's tile is never among them
  // unless the own creature itself is far from the centre, so keep that one.
  std::erase_if(creature_order, [&](const auto& entry) { return far(entry.first) && entry.first != tracked_position; });
  return dropped;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Containers, inventory and VIP list
// ---------------------------------------------------------------------------------------------

void SessionModel::open_container(OpenContainer container) {
  const auto it = containers.find(container.index);
  // The first opening gives 0, and each further one under the same index adds 1. close_container
  // erases the entry, so the count then starts at 0 again.
  container.reopen_count = it == containers.end() ? 0 : it->second.reopen_count + 1;
  // Copied first, because the container is moved from in the same call that needs its index as the
  // key.
  const std::uint8_t index = container.index;
  containers.insert_or_assign(index, std::move(container));
  emit_containers();
}

// An index that isn't open erases nothing, but the event is still sent.
void SessionModel::close_container(std::uint8_t index) {
  containers.erase(index);
  emit_containers();
}

void SessionModel::container_add_item(std::uint8_t index, SlotItem item) {
  const auto it = containers.find(index);
  if (it == containers.end()) return;
  auto& items = it->second.items;
  // A new item takes slot 0 and pushes the others up by one, so slot numbers from before the call
  // are out of date.
  items.insert(items.begin(), std::move(item));
  emit_containers();
}

void SessionModel::container_update_item(std::uint8_t index, std::uint8_t slot, SlotItem item) {
  const auto it = containers.find(index);
  // With three items the slots 0 to 2 are accepted; anything beyond, or a container that isn't
  // open, is ignored without an event.
  if (it == containers.end() || slot >= it->second.items.size()) return;
  it->second.items[slot] = std::move(item);
  emit_containers();
}

void SessionModel::container_remove_item(std::uint8_t index, std::uint8_t slot) {
  const auto it = containers.find(index);
  if (it == containers.end() || slot >= it->second.items.size()) return;
  auto& items = it->second.items;
  // The items behind the removed one move down a slot.
  items.erase(items.begin() + slot);
  emit_containers();
}

void SessionModel::set_inventory_slot(std::uint8_t wire_slot, std::optional<SlotItem> item) {
  // Wire slots count from 1, so slot 1 is stored at index 0. Slot 0 and slots above
  // kInventorySlots are dropped without an event. An empty item clears the slot.
  if (wire_slot < 1 || wire_slot > kInventorySlots) return;
  inventory[wire_slot - 1] = std::move(item);
  emit_inventory_slot();
}

void SessionModel::vip_add(VipEntry entry) {
  const std::uint32_t id = entry.creature_id;
  // An id that is already listed gets its whole entry replaced, the online state included.
  vip_list.insert_or_assign(id, std::move(entry));
  emit_vip_list();
}

void SessionModel::vip_set_online(std::uint32_t creature_id, bool online) {
  const auto it = vip_list.find(creature_id);
  // A state for an id that isn't listed is dropped and not remembered for a later vip_add.
  if (it == vip_list.end()) return;
  it->second.online = online;
  emit_vip_list();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Snapshot events
// ---------------------------------------------------------------------------------------------

void SessionModel::emit_creatures() {
  // Each snapshot copies the full list, so a receiver needs no earlier event and no access to the
  // session thread's model.
  ev::CreaturesUpdated event;
  event.creatures.reserve(creatures.size());
  for (const auto& [id, info] : creatures) event.creatures.push_back(info);
  events_.send(std::move(event));
}

// Sends the whole inventory, not just the slot that changed.
void SessionModel::emit_inventory_slot() { events_.send(ev::InventorySlot{inventory}); }

void SessionModel::emit_containers() {
  ev::ContainersChanged event;
  event.containers.reserve(containers.size());
  for (const auto& [index, container] : containers) event.containers.push_back(container);
  // In container order, so that the windows open and the layout lists them the same way each time.
  std::sort(event.containers.begin(), event.containers.end(),
            [](const OpenContainer& a, const OpenContainer& b) { return a.index < b.index; });
  events_.send(std::move(event));
}

// A tile whose last item was removed is reported with an empty list, which tells the receiver to
// show none.
void SessionModel::emit_tile_items(core::Position position) {
  events_.send(ev::TileItemsChanged{tile_items.copy_of(position), position});
}

void SessionModel::emit_vip_list() {
  ev::VipListChanged event;
  event.entries.reserve(vip_list.size());
  // Entries follow the map's iteration and are not sorted here, unlike the containers.
  for (const auto& [id, entry] : vip_list) event.entries.push_back(entry);
  events_.send(std::move(event));
}

}  // namespace kavra::net
