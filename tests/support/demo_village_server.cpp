/*
 * Plays the server side of a small example village for a client under test. A login runs enter,
 * which restores or builds the character's state and returns the opening messages; later requests
 * go through answer to served, which picks a handler by opcode. Handlers parse the bytes with
 * Read, check them, change the Village's state and return the messages that describe the change. A
 * second thread calls beat at a steady interval for the village's own life. One mutex guards the
 * state for the login and message handlers, that thread and the public getters, and each outgoing
 * message is also recorded in sent.
 */
#include "tests/support/demo_village_server.hpp"

#include "tests/support/demo_village.hpp"

// Sections:
//   [SECTION] The village's state
//   [SECTION] Reading requests and places
//   [SECTION] Walking
//   [SECTION] Containers
//   [SECTION] Moves
//   [SECTION] Speech, shop and look
//   [SECTION] Creatures and the other players
//   [SECTION] Requests and life

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/text.hpp"
#include "tests/support/demo_world.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::test {

namespace {

namespace v = village;

// The pause between two beats of the life thread; the destructor's notification cuts it short.
constexpr auto k_beat = std::chrono::milliseconds(900);
// Counts stay at or below this when stacks are joined or filled, so a sum always fits the one-byte
// count that items carry.
constexpr std::uint8_t k_max_stack = 100;
// Both the backpack and the chest use this size: it is sent when a container opens, and it bounds
// what moves, purchases and coins may add.
constexpr std::uint8_t k_container_slots = 8;
// The ground counts as one of the ten, so a tile with ground and nine items takes no more.
constexpr std::size_t k_max_tile_things = 10;
// How far an item can be thrown: the part of the map the player sees.
constexpr int k_throw_x = 7;
constexpr int k_throw_y = 5;
// The item id that stands for a creature in a request.
constexpr std::uint16_t k_creature_thing = 0x63;

// Text message classes: a description (green, in the middle and the log) and a status line.
constexpr std::uint8_t k_description = 22;
constexpr std::uint8_t k_status = 23;

constexpr std::string_view k_not_possible = "Sorry, not possible.";
constexpr std::string_view k_not_online = "A player with this name is not online.";

// The wire kind of a private message, and how far the shopkeeper hears.
constexpr std::uint8_t k_private_to = 4;
constexpr int k_hearing = 3;
// The earned title of the example titles, and a coin payment's failed state.
constexpr std::uint8_t k_earned_title = 9;
constexpr std::uint8_t k_pix_failed = 5;

ByteVec text_message(std::uint8_t kind, std::string_view text) {
  return WireBuilder().u8(0xB4).u8(kind).str(text).take();
}

// A diagonal step counts as one: from (3,4) to (5,5) the distance is 2. The floor is left out, so
// callers compare z themselves.
int distance(FakePos a, FakePos b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// The player's own tile and the eight around it, on the same floor.
bool within_reach(FakePos player, FakePos at) { return at.z == player.z && distance(player, at) <= 1; }

bool stackable(std::uint16_t id) { return demo_village_item_kind(id).stackable; }

// A count is stored just for stackable kinds. For the others it is dropped, and count_of then
// reads them as 1.
FakeItem make_item(std::uint16_t id, std::uint8_t count) {
  return FakeItem{.id = id, .count = stackable(id) ? std::optional<std::uint8_t>(count) : std::nullopt};
}

std::uint8_t count_of(const FakeItem& item) { return item.count.value_or(1); }

// Takes a builder that already holds the opcode and the address (tile, slot or window) and
// finishes the message with the item.
ByteVec item_message(WireBuilder w, const FakeItem& item) {
  FakeMap::write_thing(w, item);
  return w.take();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] The village's state
// ---------------------------------------------------------------------------------------------

std::vector<std::pair<FakePos, FakeCreature>> DemoVillageServer::Village::creatures() const {
  // The player comes first, then the shopkeeper, then the creatures of the village's life. This
  // order sets the stack positions of creatures sharing a tile, so describe, step and look must
  // all take it from here.
  std::vector<std::pair<FakePos, FakeCreature>> out;
  // The player is rebuilt from the current state at each call, so a new direction or outfit shows
  // in the next description without a second copy to update.
  FakeCreature own = demo_village_player(name);
  own.id = player_id;
  own.direction = direction;
  own.looktype = looktype;
  own.head = colours.head;
  own.body = colours.body;
  own.legs = colours.legs;
  own.feet = colours.feet;
  out.emplace_back(player, own);
  out.emplace_back(v::k_shopkeeper_at, demo_village_shopkeeper());
  for (auto& entry : life.creatures()) out.push_back(std::move(entry));
  return out;
}

std::size_t DemoVillageServer::Village::creatures_at(FakePos at) const {
  // The player counts too, so the tile she stands on gives at least 1. move relies on that to find
  // where the items of a tile begin.
  const auto all = creatures();
  return static_cast<std::size_t>(std::ranges::count_if(all, [&](const auto& entry) { return entry.first == at; }));
}

// The map as a server describes it: on each tile the ground, the creatures, then the items.
FakeMap DemoVillageServer::Village::describe() const {
  // Stack position 0 is the ground, creatures follow from 1, and items come after them with the
  // front of the list first. The stack positions read in move and look assume the same order.
  FakeMap out;
  const auto all = creatures();
  for (int y = 0; y < v::k_height; ++y) {
    for (int x = 0; x < v::k_width; ++x) {
      // The map is stored by rows, so y indexes first; the whole village lies on floor 7.
      const Spot& s = map[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      const FakePos at{x, y, 7};
      out.put(at, FakeItem{.id = s.ground, .count = std::nullopt});
      for (const auto& [where, creature] : all) {
        if (where == at) out.put(at, creature);
      }
      for (const FakeItem& item : s.items) out.put(at, item);
    }
  }
  return out;
}

std::optional<FakePos> DemoVillageServer::Village::backpack_on_ground() const {
  // The tiles are searched row by row. An empty result means the backpack is not lying on a tile,
  // which close_out_of_reach takes as a reason to leave its window open.
  for (int y = 0; y < v::k_height; ++y) {
    for (int x = 0; x < v::k_width; ++x) {
      for (const FakeItem& item : map[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)].items) {
        if (item.id == v::k_backpack) return FakePos{x, y, 7};
      }
    }
  }
  return std::nullopt;
}

std::vector<ByteVec> DemoVillageServer::Village::enter(const std::string& character) {
  // The character that played last leaves the village as it is.
  if (!name.empty()) kept[name] = Kept{player, direction, map, worn, boxes, title, task_active, looktype, colours};
  name = character;
  const bool ana = character == "Ana";
  who = ana ? v::k_ana : v::k_newcomer;
  if (ana) {
    player_id = v::k_player_id;
  } else {
    // The size is read before the insertion, and try_emplace leaves a known character's entry
    // alone. The first newcomer gets the first id, the second that id plus 1, and the first keeps
    // the same id on coming back.
    const std::uint32_t next = v::k_first_newcomer_id + static_cast<std::uint32_t>(newcomer_ids.size());
    player_id = newcomer_ids.try_emplace(character, next).first->second;
  }
  in_world = true;
  // Trading, the open windows and the village's life are not part of Kept, so they start afresh at
  // each entry. Only the shopkeeper's call is handed on from the old life to the new one.
  trading = false;
  life = DemoVillageLife(life.shopkeeper_call());
  open.clear();
  if (const auto found = kept.find(character); found != kept.end()) {
    player = found->second.player;
    direction = found->second.direction;
    map = found->second.map;
    worn = found->second.worn;
    boxes = found->second.boxes;
    title = found->second.title;
    task_active = found->second.task_active;
    looktype = found->second.looktype;
    colours = found->second.colours;
  } else {
    // A first visit builds everything from the example data. Each field that a returning character
    // reads back from Kept needs a starting value here, or it would still hold what the previous
    // character left.
    player = v::k_start;
    direction = 2;
    title = 0;
    task_active = true;
    looktype = who.looktype;
    colours = who.colours;
    // Still holds the previous character's tiles, and the rows below are appended.
    map.clear();
    for (const auto& row : demo_village_tiles()) {
      std::vector<Spot>& spots = map.emplace_back();
      for (const DemoVillageTile& tile : row) {
        Spot& s = spots.emplace_back();
        s.ground = tile.ground;
        // The items are stored in reverse: a tile listed as a, b becomes b, a. The front of a
        // Spot's list is the item nearest the top, the same end at which move puts what is
        // dropped.
        for (auto it = tile.items.rbegin(); it != tile.items.rend(); ++it) s.items.push_back(make_item(*it, 1));
      }
    }
    // The slots are emptied first because the equipment loop fills just the slots it names.
    worn = {};
    for (const v::Worn& w : who.equipment) worn[w.slot] = make_item(w.item, 1);
    box(Box::Backpack) =
        Container{v::k_backpack, "backpack", who.stocked ? demo_village_backpack_items() : std::vector<FakeItem>{}};
    box(Box::Chest) = Container{v::k_chest, "chest", demo_village_chest_items()};
  }

  std::vector<ByteVec> out;
  // Self information, then the map around the player.
  WireBuilder burst;
  burst.u8(0x0A).u32(player_id).u8(0x32).u8(0x00).u8(0x00);
  // Both the position and the tiles must be in place by now, because the description is taken from
  // the current state.
  burst.u8(0x64).pos(player.x, player.y, player.z).raw(describe().describe_full(player));
  out.push_back(burst.take());
  for (ByteVec& message : demo_village_arrival(capacity(), who, player_id, store_coins)) {
    out.push_back(std::move(message));
  }
  // The arrival wears the character's starting equipment: the slots that changed since follow.
  for (std::uint8_t slot = 1; slot <= 10; ++slot) {
    // Looks for this slot in the starting equipment; at_start stays empty when the character began
    // with nothing there.
    const auto start = std::ranges::find(who.equipment, slot, &v::Worn::slot);
    const std::optional<FakeItem> at_start =
        start == who.equipment.end() ? std::nullopt : std::optional<FakeItem>(make_item(start->item, 1));
    // Two empty slots match, and so do two items with equal id and count. The test on at_start
    // comes first so that neither side is read when both are empty. A sword moved from one hand to
    // the other yields two messages: one slot emptied, one filled.
    const bool same = worn[slot].has_value() == at_start.has_value() &&
                      (!at_start || (worn[slot]->id == at_start->id && worn[slot]->count == at_start->count));
    if (same) continue;
    out.push_back(worn[slot] ? item_message(WireBuilder().u8(0x78).u8(slot), *worn[slot])
                             : WireBuilder().u8(0x79).u8(slot).take());
  }
  // The arrival's equipment statistics are those of the starting equipment: what is worn now
  // follows when it differs.
  std::array<std::optional<FakeItem>, 11> at_start{};
  for (const v::Worn& w : who.equipment) at_start[w.slot] = make_item(w.item, 1);
  const DemoItemStats now_worn = demo_village_equipment_stats(worn);
  if (now_worn != demo_village_equipment_stats(at_start)) out.push_back(demo_village_equipment_message(now_worn));
  // The account's VIPs, none of them online.
  for (const std::string& vip : vips) {
    out.push_back(WireBuilder().u8(0xD2).u32(v::k_guild_member_id).str(vip).u8(0).take());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] What the player carries
// ---------------------------------------------------------------------------------------------

std::array<std::uint16_t, 11> DemoVillageServer::Village::worn_ids() const {
  // An empty slot reads as 0. Counts are left out, so answer sees a different result when an item
  // is put on, taken off or replaced, but not when a worn stack grows or shrinks.
  std::array<std::uint16_t, 11> ids{};
  for (std::size_t slot = 0; slot < worn.size(); ++slot) ids[slot] = worn[slot] ? worn[slot]->id : 0;
  return ids;
}

std::uint32_t DemoVillageServer::Village::gold() const {
  // Coins in the worn slots count, and those in the backpack count while it is worn. Coins in the
  // chest or on the ground do not. pay draws on the same places, so an amount up to this total can
  // be paid in full.
  std::uint32_t coins = 0;
  for (const auto& item : worn) {
    if (item && item->id == v::k_coins) coins += count_of(*item);
  }
  if (backpack_worn()) {
    for (const FakeItem& item : box(Box::Backpack).items) {
      if (item.id == v::k_coins) coins += count_of(item);
    }
  }
  return coins;
}

std::uint16_t DemoVillageServer::Village::capacity() const {
  // Weights are in hundredths of a capacity unit. With a maximum of 400 and 1250 carried, (40000 -
  // 1250) / 100 gives 387, rounded down. The backpack itself weighs as a worn item, and its
  // contents count while it is worn.
  std::uint32_t carried = 0;
  for (const auto& item : worn) {
    if (item) carried += demo_village_item_weight(item->id) * count_of(*item);
  }
  if (backpack_worn()) {
    for (const FakeItem& item : box(Box::Backpack).items) carried += demo_village_item_weight(item.id) * count_of(item);
  }
  const std::uint32_t most = std::uint32_t{v::k_max_capacity} * 100;
  // The comparison comes before the subtraction because the values are unsigned: an overload would
  // wrap round to a huge capacity instead of giving 0.
  return static_cast<std::uint16_t>(carried >= most ? 0 : (most - carried) / 100);
}

std::uint32_t DemoVillageServer::Village::take_from_backpack(std::uint16_t id, std::uint32_t amount,
                                                             std::vector<ByteVec>& out) {
  const auto append = [&out](std::vector<ByteVec> more) {
    for (ByteVec& m : more) out.push_back(std::move(m));
  };
  // Takes up to `amount` of the item from the backpack, adds the window messages to `out` and
  // returns what it could not find. With stacks of 30 and 50 and 60 wanted, the second stack goes
  // entirely, the first keeps 20 and the result is 0. A backpack that is not worn gives nothing,
  // so the whole amount comes back.
  Container& pack = box(Box::Backpack);
  // Going from the last slot to the first means that an erased slot shifts just the slots already
  // visited. The decrement sits in the condition, so the body sees a valid index.
  for (std::size_t slot = pack.items.size(); backpack_worn() && slot-- > 0 && amount > 0;) {
    FakeItem& item = pack.items[slot];
    if (item.id != id) continue;
    const std::uint32_t take = std::min<std::uint32_t>(amount, count_of(item));
    amount -= take;
    // The item is changed before the message is built, because container_changed reads the new
    // count from the box.
    if (take == count_of(item)) {
      pack.items.erase(pack.items.begin() + static_cast<std::ptrdiff_t>(slot));
      append(container_removed(Box::Backpack, slot));
    } else {
      item.count = static_cast<std::uint8_t>(count_of(item) - take);
      append(container_changed(Box::Backpack, slot));
    }
  }
  return amount;
}

// Takes `amount` coins (at most what is carried): from the backpack's stacks, the last first, then
// from the hands.
std::vector<ByteVec> DemoVillageServer::Village::pay(std::uint32_t amount) {
  std::vector<ByteVec> out;
  // The backpack pays first and the remainder is what the worn slots still owe: for 120 coins with
  // 100 in the backpack, 20 are left for the loop below.
  amount = take_from_backpack(v::k_coins, amount, out);
  // A remainder left after the last slot is dropped without a message, so buy compares the price
  // with gold() before it calls this.
  for (std::uint8_t slot = 1; slot <= 10 && amount > 0; ++slot) {
    std::optional<FakeItem>& item = worn[slot];
    if (!item || item->id != v::k_coins) continue;
    const std::uint32_t take = std::min<std::uint32_t>(amount, count_of(*item));
    amount -= take;
    if (take == count_of(*item)) {
      item.reset();
      // 0x79 empties an inventory slot; 0x78, used below, sets its new content.
      out.push_back(WireBuilder().u8(0x79).u8(slot).take());
    } else {
      item->count = static_cast<std::uint8_t>(count_of(*item) - take);
      out.push_back(item_message(WireBuilder().u8(0x78).u8(slot), *item));
    }
  }
  return out;
}

// Whether the worn backpack takes `amount` coins: onto its coin stacks, then into free slots.
bool DemoVillageServer::Village::room_for_gold(std::uint32_t amount) const {
  if (!backpack_worn()) return false;
  const Container& pack = box(Box::Backpack);
  // With six items in the backpack, one of them a stack of 40 coins, the room is 60 on that stack
  // plus two free slots of 100, so 260 coins fit.
  std::uint32_t room = 0;
  for (const FakeItem& item : pack.items) {
    if (item.id == v::k_coins) room += k_max_stack - count_of(item);
  }
  // The size is capped at the number of slots so that the unsigned subtraction cannot go below
  // zero.
  room += static_cast<std::uint32_t>(k_container_slots - std::min<std::size_t>(pack.items.size(), k_container_slots)) *
          k_max_stack;
  return room >= amount;
}

// Puts `amount` coins into the worn backpack (room_for_gold holds).
std::vector<ByteVec> DemoVillageServer::Village::receive(std::uint32_t amount) {
  std::vector<ByteVec> out;
  const auto append = [&out](std::vector<ByteVec> more) {
    for (ByteVec& m : more) out.push_back(std::move(m));
  };
  Container& pack = box(Box::Backpack);
  // Stacks are topped up in slot order first. For 150 coins and a stack of 80, 20 go onto the
  // stack, then new stacks of 100 and 30 are made.
  for (std::size_t slot = 0; slot < pack.items.size() && amount > 0; ++slot) {
    FakeItem& item = pack.items[slot];
    if (item.id != v::k_coins || count_of(item) >= k_max_stack) continue;
    const std::uint32_t add = std::min<std::uint32_t>(amount, k_max_stack - count_of(item));
    item.count = static_cast<std::uint8_t>(count_of(item) + add);
    amount -= add;
    append(container_changed(Box::Backpack, slot));
  }
  // The loop also ends when the slots run out, and what is left then is lost. That is why
  // room_for_gold must hold before the call.
  while (amount > 0 && pack.items.size() < k_container_slots) {
    const std::uint32_t add = std::min<std::uint32_t>(amount, k_max_stack);
    // New stacks go to the front, since container_added describes the front item.
    pack.items.insert(pack.items.begin(), make_item(v::k_coins, static_cast<std::uint8_t>(add)));
    amount -= add;
    append(container_added(Box::Backpack));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Reading requests and places
// ---------------------------------------------------------------------------------------------

namespace {

// A little-endian reader over a request after its opcode; `ok` turns false when it runs short.
struct Read {
  // Once `ok` is false nothing sets it back, and reads past the end yield 0. A handler can
  // therefore read its fields in a row and test `ok` once before it uses them.
  const ByteVec& bytes;
  // Starts behind the opcode byte.
  std::size_t at = 1;
  bool ok = true;

  std::uint8_t u8() {
    if (at + 1 > bytes.size()) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
  std::uint16_t u16() {
    // The low byte is read in a statement of its own, which fixes the order of the two reads:
    // bytes 0x34 0x12 give 0x1234. u32 does the same with its two halves.
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | u8() << 8);
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | std::uint32_t{u16()} << 16;
  }
  std::string str() {
    // A two-byte length comes first. It is checked against the bytes that remain before anything
    // is copied, so a length that overruns the request gives an empty string and a failed read.
    const std::size_t n = u16();
    if (!ok || at + n > bytes.size()) {
      ok = false;
      return {};
    }
    std::string out(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    return out;
  }
};

// Where a request names a thing: a tile, an inventory slot or a slot of an open container.
struct Place {
  // Decides which of the other fields carry a value: `at` for Ground, `slot` for Worn, `slot` and
  // `window` for Window. The rest stay zero.
  enum class Kind : std::uint8_t { Ground, Worn, Window } kind = Kind::Ground;
  FakePos at{};
  std::uint8_t slot = 0;    // inventory slot, or the container's slot
  std::uint8_t window = 0;  // the container window's index
};

// An x of 0xFFFF marks a place that is not on the map. Then bit 0x40 of y tells a container window
// from an inventory slot: y = 0x42 with z = 3 means slot 3 of window 2, while y = 6 means
// inventory slot 6. The result counts only if the reader's `ok` still holds, because a request
// that is cut short reads as zeros and looks like a ground tile.
Place read_place(Read& r) {
  const std::uint16_t x = r.u16();
  const std::uint16_t y = r.u16();
  const std::uint8_t z = r.u8();
  if (x != 0xFFFF) return Place{.kind = Place::Kind::Ground, .at = {x, y, z}, .slot = 0, .window = 0};
  if ((y & 0x40) != 0) {
    return Place{.kind = Place::Kind::Window, .at = {}, .slot = z, .window = static_cast<std::uint8_t>(y & 0x3F)};
  }
  return Place{.kind = Place::Kind::Worn, .at = {}, .slot = static_cast<std::uint8_t>(y), .window = 0};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Walking
// ---------------------------------------------------------------------------------------------

std::vector<ByteVec> DemoVillageServer::Village::step(int dx, int dy, std::uint8_t facing, bool& refused) {
  // Tries one step and returns the messages for it. `refused` tells the auto-walk in served
  // whether to stop.
  const FakePos from = player;
  const FakePos to{from.x + dx, from.y + dy, from.z};
  // Set before the checks, so the player turns even when the step is refused.
  direction = facing;
  const Spot* target = spot(to);
  // A place off the map has no Spot and is not free. On the map the ground and the items lying
  // there must all be walkable, and no creature may stand there.
  bool free = target != nullptr && demo_village_item_kind(target->ground).walkable && creatures_at(to) == 0;
  if (target != nullptr) {
    for (const FakeItem& item : target->items) free = free && demo_village_item_kind(item.id).walkable;
  }
  refused = !free;
  if (refused) {
    // The step is refused and the player stays, facing that way.
    return {text_message(k_status, k_not_possible), WireBuilder().u8(0xB5).u8(direction).take()};
  }
  // Counts the creatures listed before the player on the tile she leaves. creatures() lists her
  // first, so this is 0 and the message names stack position 1, just above the ground.
  std::size_t own_index = 0;
  const auto all = creatures();
  for (const auto& [where, creature] : all) {
    if (creature.id == player_id) break;
    if (where == from) ++own_index;
  }
  // The player moves before the map is described, so the new strips already show the village after
  // the step.
  player = to;
  const FakeMap now = describe();
  WireBuilder w;
  w.u8(0x6D).pos(from.x, from.y, from.z).u8(static_cast<std::uint8_t>(1 + own_index)).pos(to.x, to.y, to.z);
  // The view is 18 tiles wide and 14 high, with 8 columns to the left of the player and 6 rows
  // above. A step sends just the row or column that comes into view. Rows use the old x and go
  // first, columns use the new position. From (10,10) to (11,9) the row y = 3 covers x 2 to 19,
  // then the column x = 20 covers y 3 to 16.
  if (from.y > to.y) w.u8(0x65).raw(now.describe_area(from.x - 8, to.y - 6, to.z, 18, 1));
  if (from.y < to.y) w.u8(0x67).raw(now.describe_area(from.x - 8, to.y + 7, to.z, 18, 1));
  if (from.x < to.x) w.u8(0x66).raw(now.describe_area(to.x + 9, to.y - 6, to.z, 1, 14));
  if (from.x > to.x) w.u8(0x68).raw(now.describe_area(to.x - 8, to.y - 6, to.z, 1, 14));
  std::vector<ByteVec> out{w.take()};
  for (ByteVec& message : close_out_of_reach()) out.push_back(std::move(message));
  return out;
}

// The chest, and the backpack when it lies on the ground, close once the player is out of reach.
std::vector<ByteVec> DemoVillageServer::Village::close_out_of_reach() {
  std::vector<ByteVec> out;
  const std::optional<FakePos> dropped = backpack_on_ground();
  // The indices are gathered first because close erases from `open`, which must not happen while
  // the loop is walking over it.
  std::vector<std::uint8_t> far;
  for (const auto& [index, which] : open) {
    // A backpack that is not on the ground has no place here, so its window stays open wherever
    // the player goes.
    const std::optional<FakePos> at = which == Box::Chest ? std::optional<FakePos>(v::k_chest_at) : dropped;
    if (at && !within_reach(player, *at)) far.push_back(index);
  }
  for (const std::uint8_t index : far) {
    for (ByteVec& message : close(index)) out.push_back(std::move(message));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Containers
// ---------------------------------------------------------------------------------------------

std::vector<ByteVec> DemoVillageServer::Village::use(const ByteVec& request) {
  // The chest and the backpack are the two things that can be used; both open or close a window.
  // `index` is the window number the client asks for.
  Read r{request};
  const Place place = read_place(r);
  const std::uint16_t id = r.u16();
  const std::uint8_t stackpos = r.u8();
  const std::uint8_t index = r.u8();
  if (!r.ok) return {};
  const auto cannot = [] { return std::vector<ByteVec>{text_message(k_status, "You cannot use this object.")}; };
  switch (place.kind) {
    case Place::Kind::Worn:
      // The bound on the slot comes first, since it guards the array access after it. The
      // request's id has to agree with what is worn.
      if (place.slot <= 10 && worn[place.slot] && worn[place.slot]->id == v::k_backpack && id == v::k_backpack) {
        return toggle(Box::Backpack, index);
      }
      return cannot();
    case Place::Kind::Window:
      return cannot();
    case Place::Kind::Ground: {
      const Spot* s = spot(place.at);
      if (s == nullptr) return cannot();
      (void)stackpos;
      const bool there = std::ranges::any_of(s->items, [&](const FakeItem& item) { return item.id == id; });
      // Reach is tested last, so a distant chest gets the answer about distance and anything
      // unusable gets the general refusal.
      if (!there || (id != v::k_chest && id != v::k_backpack)) return cannot();
      if (!within_reach(player, place.at)) return {text_message(k_status, "You are too far away.")};
      return toggle(id == v::k_chest ? Box::Chest : Box::Backpack, index);
    }
  }
  return {};
}

// Opens the container in the window `index`, or closes it when it is open already.
std::vector<ByteVec> DemoVillageServer::Village::toggle(Box which, std::uint8_t index) {
  // The container is looked up by what it is, not by the window number asked for: if it is open in
  // window 0 and the request says 1, window 0 closes and nothing opens. A container therefore has
  // at most one window through this path.
  for (const auto& [shown, b] : open) {
    if (b == which) return close(shown);
  }
  // A window number that showed the other container shows this one from now on.
  open[index] = which;
  const Container& c = box(which);
  WireBuilder w;
  // The last byte of the header is the number of items, and exactly that many follow.
  w.u8(0x6E)
      .u8(index)
      .u16(c.item)
      .str(c.name)
      .u8(k_container_slots)
      .u8(0)
      .u8(static_cast<std::uint8_t>(c.items.size()));
  for (const FakeItem& item : c.items) FakeMap::write_thing(w, item);
  return {w.take()};
}

std::vector<ByteVec> DemoVillageServer::Village::close(std::uint8_t index) {
  // Closing a window that is not open erases nothing, and the client still gets the closing
  // message.
  open.erase(index);
  return {WireBuilder().u8(0x6F).u8(index).take()};
}

// This and the two methods below tell the client about a change in a box, and they send nothing
// when no window shows it. The change is then seen when the box is next opened, as toggle sends
// the full contents. `slot` is the item's position before it was erased.
std::vector<ByteVec> DemoVillageServer::Village::container_removed(Box which, std::size_t slot) {
  std::vector<ByteVec> out;
  for (const auto& [index, b] : open) {
    if (b == which) out.push_back(WireBuilder().u8(0x72).u8(index).u8(static_cast<std::uint8_t>(slot)).take());
  }
  return out;
}

// Must be called after the change, because the item is read from the box as it is now.
std::vector<ByteVec> DemoVillageServer::Village::container_changed(Box which, std::size_t slot) {
  std::vector<ByteVec> out;
  for (const auto& [index, b] : open) {
    if (b != which) continue;
    out.push_back(
        item_message(WireBuilder().u8(0x71).u8(index).u8(static_cast<std::uint8_t>(slot)), box(which).items[slot]));
  }
  return out;
}

// Must be called right after an insertion at the front; it sends the front item as the new one.
std::vector<ByteVec> DemoVillageServer::Village::container_added(Box which) {
  std::vector<ByteVec> out;
  for (const auto& [index, b] : open) {
    if (b == which) out.push_back(item_message(WireBuilder().u8(0x70).u8(index), box(which).items.front()));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Moves
// ---------------------------------------------------------------------------------------------

std::vector<ByteVec> DemoVillageServer::Village::move(const ByteVec& request) {
  // Works in four stages: find the thing, check the target, take it from the source, put it at the
  // target. Every refusal happens in the first two stages, so a refused move leaves the village
  // untouched. The messages come in the order of the changes.
  Read r{request};
  const Place from = read_place(r);
  const std::uint16_t id = r.u16();
  const std::uint8_t stackpos = r.u8();
  const Place to = read_place(r);
  const std::uint8_t wanted = r.u8();
  const std::vector<ByteVec> refused{text_message(k_status, k_not_possible)};
  // A creature cannot be pushed, and a count of zero moves nothing.
  if (!r.ok || id == k_creature_thing || wanted == 0) return refused;

  // The thing taken: where it is and how many of it.
  FakeItem* source = nullptr;
  std::size_t source_index = 0;
  std::optional<Box> source_box;
  switch (from.kind) {
    case Place::Kind::Ground: {
      Spot* s = spot(from.at);
      if (s == nullptr || !within_reach(player, from.at)) return refused;
      // Items begin above the ground and the creatures. On the player's own tile with nobody else
      // there, `first` is 2, so stack position 2 is the front item. The lower bound is tested
      // first, which keeps the subtraction from going negative.
      const std::size_t first = 1 + creatures_at(from.at);
      if (stackpos < first || stackpos - first >= s->items.size()) return refused;
      source_index = stackpos - first;
      source = &s->items[source_index];
      break;
    }
    case Place::Kind::Worn:
      // The range test guards the array access that follows it.
      if (from.slot < 1 || from.slot > 10 || !worn[from.slot]) return refused;
      source = &*worn[from.slot];
      break;
    case Place::Kind::Window: {
      const auto shown = open.find(from.window);
      if (shown == open.end() || from.slot >= box(shown->second).items.size()) return refused;
      source_box = shown->second;
      source_index = from.slot;
      source = &box(shown->second).items[source_index];
      break;
    }
  }
  // The id sent must match what really lies there, so a client with an outdated picture of the
  // place cannot move something else by mistake.
  if (source->id != id || !demo_village_item_kind(id).movable) return refused;
  const std::uint8_t have = count_of(*source);
  // Only stackable things can be split: 20 of 50 coins leaves 30 behind. For other things the
  // requested count is ignored and the one item moves.
  if (stackable(id) && wanted > have) return refused;
  const std::uint8_t moving = stackable(id) ? wanted : have;
  const bool whole = moving == have;

  // Where it goes, checked before anything changes.
  std::optional<Box> target_box;
  bool merge_into = false;
  std::size_t merge_slot = 0;
  switch (to.kind) {
    case Place::Kind::Ground: {
      const Spot* s = spot(to.at);
      // The target may lie up to 7 columns and 5 rows away on the player's floor, whereas the
      // source must be within reach.
      if (s == nullptr || to.at.z != player.z || std::abs(to.at.x - player.x) > k_throw_x ||
          std::abs(to.at.y - player.y) > k_throw_y) {
        return refused;
      }
      bool open_ground = demo_village_item_kind(s->ground).walkable;
      for (const FakeItem& item : s->items) open_ground = open_ground && demo_village_item_kind(item.id).walkable;
      // The ground, the creatures and the items count together: with one creature, a tile holding
      // 7 items still takes another, and one holding 8 does not.
      if (!open_ground || 1 + creatures_at(to.at) + s->items.size() >= k_max_tile_things) return refused;
      break;
    }
    case Place::Kind::Worn: {
      // The backpack goes on the back; the hands and the ammunition slot take any other item.
      const bool fits =
          to.slot == 3 ? id == v::k_backpack : (to.slot == 5 || to.slot == 6 || to.slot == 10) && id != v::k_backpack;
      // This test also bounds the slot before it is used as an index, since just 3, 5, 6 and 10
      // can pass.
      if (!fits) return refused;
      const std::optional<FakeItem>& there = worn[to.slot];
      const bool same_slot = from.kind == Place::Kind::Worn && from.slot == to.slot;
      // Dropping a thing where it already is changes nothing and needs no message.
      if (same_slot) return {};
      // An occupied slot takes a stack of the same kind if the sum fits: 60 and 40 join, 60 and 50
      // are refused. Nothing is swapped.
      if (there && !(there->id == id && stackable(id) && count_of(*there) + moving <= k_max_stack)) return refused;
      break;
    }
    case Place::Kind::Window: {
      const auto shown = open.find(to.window);
      // The backpack does not go into a container, which also keeps it from being put inside
      // itself.
      if (shown == open.end() || id == v::k_backpack) return refused;
      target_box = shown->second;
      const Container& c = box(*target_box);
      // source_box stays empty when the thing comes from the ground or a worn slot, and an empty
      // optional never equals the target box.
      const bool same_box = source_box == target_box;
      if (same_box && from.slot == to.slot) return {};
      // A stack joins the stack of its kind it is dropped on when they fit together; anything else
      // goes into the first slot when there is room.
      merge_into = to.slot < c.items.size() && c.items[to.slot].id == id && stackable(id) &&
                   count_of(c.items[to.slot]) + moving <= k_max_stack;
      // Taking the whole stack out first shifts the later slots down by one. Moving slot 1 onto
      // slot 3 of the same box must therefore join slot 2.
      if (merge_into && same_box && whole && from.slot < to.slot)
        merge_slot = to.slot - 1u;
      else
        merge_slot = to.slot;
      // A whole item moved within its own box frees its slot first, so a full box can still be
      // reordered. Splitting a stack there needs one more slot and is refused when all 8 are
      // taken.
      const std::size_t left = c.items.size() - (same_box && whole ? 1 : 0);
      if (!merge_into && left >= k_container_slots) {
        return {text_message(k_status, "You cannot put more objects in this container.")};
      }
      break;
    }
  }

  std::vector<ByteVec> out;
  const auto append = [&out](std::vector<ByteVec> more) {
    for (ByteVec& m : more) out.push_back(std::move(m));
  };

  // Taken from the source.
  switch (from.kind) {
    case Place::Kind::Ground: {
      Spot& s = *spot(from.at);
      const FakePos at = from.at;
      if (whole) {
        // The item is gone from the list here, and `source` must not be used after this point. The
        // message still names the stack position the client sent, which was valid before the
        // removal.
        s.items.erase(s.items.begin() + static_cast<std::ptrdiff_t>(source_index));
        out.push_back(WireBuilder().u8(0x6C).pos(at.x, at.y, at.z).u8(stackpos).take());
      } else {
        source->count = static_cast<std::uint8_t>(have - moving);
        out.push_back(item_message(WireBuilder().u8(0x6B).pos(at.x, at.y, at.z).u8(stackpos), *source));
      }
      break;
    }
    case Place::Kind::Worn:
      if (whole) {
        worn[from.slot].reset();
        out.push_back(WireBuilder().u8(0x79).u8(from.slot).take());
      } else {
        source->count = static_cast<std::uint8_t>(have - moving);
        out.push_back(item_message(WireBuilder().u8(0x78).u8(from.slot), *source));
      }
      break;
    case Place::Kind::Window: {
      Container& c = box(*source_box);
      if (whole) {
        // The same holds for a box: the erase ends `source`, and merge_slot has been corrected for
        // the shift already.
        c.items.erase(c.items.begin() + static_cast<std::ptrdiff_t>(source_index));
        append(container_removed(*source_box, source_index));
      } else {
        source->count = static_cast<std::uint8_t>(have - moving);
        append(container_changed(*source_box, source_index));
      }
      break;
    }
  }

  // Put at the target.
  const FakeItem carried = make_item(id, moving);
  switch (to.kind) {
    case Place::Kind::Ground:
      // The front of the list is the first item above the creatures, so what was dropped last is
      // found first by describe and look.
      spot(to.at)->items.insert(spot(to.at)->items.begin(), carried);
      out.push_back(item_message(WireBuilder().u8(0x6A).pos(to.at.x, to.at.y, to.at.z), carried));
      break;
    case Place::Kind::Worn: {
      std::optional<FakeItem>& there = worn[to.slot];
      // The target check has made sure that a filled slot holds the same kind and that the sum
      // fits.
      if (there) {
        there->count = static_cast<std::uint8_t>(count_of(*there) + moving);
      } else {
        there = carried;
      }
      out.push_back(item_message(WireBuilder().u8(0x78).u8(to.slot), *there));
      break;
    }
    case Place::Kind::Window: {
      Container& c = box(*target_box);
      if (merge_into) {
        c.items[merge_slot].count = static_cast<std::uint8_t>(count_of(c.items[merge_slot]) + moving);
        append(container_changed(*target_box, merge_slot));
      } else {
        c.items.insert(c.items.begin(), carried);
        append(container_added(*target_box));
      }
      break;
    }
  }
  // An open backpack thrown to a distant tile is out of reach now, so its window closes after the
  // move's own messages.
  append(close_out_of_reach());
  return out;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Speech, shop and look
// ---------------------------------------------------------------------------------------------

namespace {

// Letters and digits form words, everything else separates them. "Hi, Lena!" gives hi, lena and a
// last empty word, which matches none of the words that speech looks for.
std::vector<std::string> lower_words(std::string_view text) {
  std::vector<std::string> words(1);
  for (const char c : text) {
    // The cast matters because the character functions are undefined for negative values, which a
    // plain char can hold.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      words.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  return words;
}

// Returns null when the item is not among the shop's goods, which buy and sell answer with
// nothing.
const v::Good* good_of(std::uint16_t id) {
  const auto it = std::ranges::find(v::k_goods, id, &v::Good::item);
  return it == v::k_goods.end() ? nullptr : &*it;
}

// "a chest", "an apple", "grass", "3 apples".
std::string thing_text(std::uint16_t id, std::uint8_t count) {
  // The order of the tests matters: the empty name leaves first, since front() below needs at
  // least one character, and a count above 1 wins over the names without an article.
  const std::string name = demo_village_item_name(id);
  if (name.empty()) return "nothing special";
  if (count > 1) return std::to_string(count) + " " + name + "s";
  static constexpr std::array<std::string_view, 5> k_uncounted = {"grass", "water", "flowers", "cheese",
                                                                  "wooden floor"};
  if (std::ranges::find(k_uncounted, name) != k_uncounted.end()) return name;
  const bool vowel = std::string_view("aeiou").find(name.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + name;
}

}  // namespace

std::vector<ByteVec> DemoVillageServer::Village::speech(const ByteVec& request) {
  Read r{request};
  const std::uint8_t kind = r.u8();
  if (!r.ok) return {};
  // A private message: nobody else plays in the village.
  if (kind == k_private_to) {
    // The recipient is read just to see that the request is complete; the answer is the same for
    // each name.
    r.str();
    return r.ok ? std::vector<ByteVec>{text_message(k_status, k_not_online)} : std::vector<ByteVec>{};
  }
  // Said, whispered or yelled on the map; other kinds go to channels the village lacks.
  if (kind < 1 || kind > 3) return {};
  const std::string text = r.str();
  if (!r.ok) return {};
  std::vector<ByteVec> out;
  // The player's own words come back first, so they precede the shopkeeper's answer.
  out.push_back(demo_village_speech(next_statement(), name, kind, player, text));
  // Lena hears what is said within three tiles.
  if (player.z != v::k_shopkeeper_at.z || distance(player, v::k_shopkeeper_at) > k_hearing) return out;
  // The first known word decides and ends the loop: "hi and bye" gets the greeting and the shop,
  // "bye, hi" gets the farewell.
  for (const std::string& word : lower_words(text)) {
    if (word == "bye" || word == "farewell") {
      trading = false;
      out.push_back(demo_village_speech(next_statement(), "Lena", 1, v::k_shopkeeper_at, "Good bye, " + name + "."));
      break;
    }
    if (word != "hi" && word != "trade") continue;
    trading = true;
    // Said in the chat or in her window (the village cannot tell which), her words promise nothing
    // beyond the shop her window shows.
    out.push_back(demo_village_speech(next_statement(), "Lena", 1, v::k_shopkeeper_at,
                                      "Hello, " + name + "! I sell apples, cheese, swords and shields."));
    // Carries the player's gold. While `trading` is set, answer sends it again whenever the gold
    // changes.
    out.push_back(demo_village_shop(gold()));
    break;
  }
  return out;
}

std::vector<ByteVec> DemoVillageServer::Village::buy(const ByteVec& request) {
  Read r{request};
  const std::uint16_t id = r.u16();
  // One byte between the item and the amount is read and ignored, here and in sell.
  r.u8();
  const std::uint16_t amount = r.u16();
  const v::Good* good = good_of(id);
  if (!r.ok || good == nullptr || good->buy == 0 || amount == 0) return {};
  // Computed in 64 bits so that price times amount cannot overflow. Once it is no more than
  // gold(), the total also fits the 32 bits that pay takes.
  const std::uint64_t total = std::uint64_t{good->buy} * amount;
  if (total > gold()) return {text_message(k_status, "You don't have enough money.")};
  // The goods go into the worn backpack: onto stacks of their kind first, then into free slots.
  Container& pack = box(Box::Backpack);
  std::size_t room = 0;
  // Things that do not stack need one slot each. For stackable ones the free room on existing
  // stacks counts first: 150 apples with a stack of 80 leave 130, and (130 + 99) / 100 gives 2 new
  // slots.
  std::size_t need = amount;
  if (stackable(id)) {
    for (const FakeItem& item : pack.items) {
      if (item.id == id) room += k_max_stack - count_of(item);
    }
    need = room >= amount ? 0 : (amount - room + k_max_stack - 1) / k_max_stack;
  }
  // Tested before the coins are taken, so a slot that the payment would empty does not count as
  // free.
  if (!backpack_worn() || pack.items.size() + need > k_container_slots) {
    return {text_message(k_status, "You do not have enough capacity.")};
  }
  std::vector<ByteVec> out;
  const auto append = [&out](std::vector<ByteVec> more) {
    for (ByteVec& m : more) out.push_back(std::move(m));
  };
  std::size_t left = amount;
  if (stackable(id)) {
    // Follows the same plan as the count above: existing stacks in slot order, then new stacks at
    // the front.
    for (std::size_t slot = 0; slot < pack.items.size() && left > 0; ++slot) {
      FakeItem& item = pack.items[slot];
      if (item.id != id || count_of(item) >= k_max_stack) continue;
      const std::size_t add = std::min<std::size_t>(left, k_max_stack - count_of(item));
      item.count = static_cast<std::uint8_t>(count_of(item) + add);
      left -= add;
      append(container_changed(Box::Backpack, slot));
    }
  }
  while (left > 0) {
    const std::size_t add = stackable(id) ? std::min<std::size_t>(left, k_max_stack) : 1;
    pack.items.insert(pack.items.begin(), make_item(id, static_cast<std::uint8_t>(add)));
    left -= add;
    append(container_added(Box::Backpack));
  }
  // A purchase opens the trade even without a greeting, so answer adds the shop message with the
  // new gold.
  trading = true;
  // The coins are looked up by id only now, so it does no harm that the goods have shifted the
  // slots. The client applies the messages in the same order.
  append(pay(static_cast<std::uint32_t>(total)));
  out.push_back(text_message(k_description, "Bought " + std::to_string(amount) + "x " + std::string(good->name) +
                                                " for " + std::to_string(total) + " gold."));
  return out;
}

std::vector<ByteVec> DemoVillageServer::Village::sell(const ByteVec& request) {
  Read r{request};
  const std::uint16_t id = r.u16();
  r.u8();
  const std::uint16_t amount = r.u16();
  const v::Good* good = good_of(id);
  if (!r.ok || good == nullptr || good->sell == 0 || amount == 0) return {};
  // Only what the worn backpack holds is for sale.
  Container& pack = box(Box::Backpack);
  std::size_t have = 0;
  for (const FakeItem& item : pack.items) {
    // Without the worn backpack the sum stays 0, and the player is told she does not have the
    // object.
    if (backpack_worn() && item.id == id) have += count_of(item);
  }
  if (have == 0) return {text_message(k_status, "You do not have this object.")};
  if (have < amount) return {text_message(k_status, "You don't have so many.")};
  const std::uint64_t total = std::uint64_t{good->sell} * amount;
  // The room is measured while the goods are still in the backpack, so the slot they free is not
  // counted. This also meets the condition that receive needs.
  if (!room_for_gold(static_cast<std::uint32_t>(total))) {
    return {text_message(k_status, "You do not have enough capacity.")};
  }
  std::vector<ByteVec> out;
  const auto append = [&out](std::vector<ByteVec> more) {
    for (ByteVec& m : more) out.push_back(std::move(m));
  };
  // Nothing is left over, because `have` was found to cover the amount.
  take_from_backpack(id, amount, out);
  trading = true;
  append(receive(static_cast<std::uint32_t>(total)));
  out.push_back(text_message(k_description, "Sold " + std::to_string(amount) + "x " + std::string(good->name) +
                                                " for " + std::to_string(total) + " gold."));
  return out;
}

std::vector<ByteVec> DemoVillageServer::Village::look(const ByteVec& request) {
  Read r{request};
  // The answer is the description text, or nothing when the place is empty, closed or off the map.
  // For worn slots and windows the place alone decides, and the id in the request is not compared.
  const Place place = read_place(r);
  const std::uint16_t id = r.u16();
  const std::uint8_t stackpos = r.u8();
  if (!r.ok) return {};
  const auto seen = [](const std::string& what) {
    return std::vector<ByteVec>{text_message(k_description, "You see " + what + ".")};
  };
  switch (place.kind) {
    case Place::Kind::Worn:
      if (place.slot >= 1 && place.slot <= 10 && worn[place.slot]) {
        return seen(thing_text(worn[place.slot]->id, count_of(*worn[place.slot])));
      }
      return {};
    case Place::Kind::Window: {
      const auto shown = open.find(place.window);
      if (shown == open.end() || place.slot >= box(shown->second).items.size()) return {};
      const FakeItem& item = box(shown->second).items[place.slot];
      return seen(thing_text(item.id, count_of(item)));
    }
    case Place::Kind::Ground: {
      const Spot* s = spot(place.at);
      if (s == nullptr) return {};
      // Keeps the order of creatures(), so stack position 1 is the first entry here.
      std::vector<FakeCreature> here;
      for (const auto& [where, creature] : creatures()) {
        if (where == place.at) here.push_back(creature);
      }
      // Item 0 at stack position 0 asks for the tile's top thing, a creature standing there first.
      const bool top_asked = id == 0 && stackpos == 0;
      // A creature is meant in three cases: the top thing is asked for, the item id is the one for
      // creatures, or the stack position falls among the creatures. If nobody stands there, the
      // items and the ground are tried next.
      const bool creature_asked = top_asked || id == k_creature_thing || (stackpos >= 1 && stackpos - 1u < here.size());
      if (creature_asked && !here.empty()) {
        // Stack position 2 on a tile with two creatures gives the second one. A position outside
        // the creatures falls back to the first.
        const std::size_t at = stackpos >= 1 && stackpos - 1u < here.size() ? stackpos - 1u : 0;
        const FakeCreature& c = here[at];
        // The player and the shopkeeper are recognised by id. Other creatures are described by
        // kind, so a name like Rat becomes "a rat".
        if (c.id == player_id) return seen("yourself");
        if (c.id == v::k_shopkeeper_id) return seen(c.name);
        std::string lowered = c.name;
        for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return seen("a " + lowered);
      }
      for (const FakeItem& item : s->items) {
        if (item.id == id) return seen(thing_text(item.id, count_of(item)));
      }
      // An id that is neither an item here nor the ground gets the top item. That includes the id
      // 0 of a request for the top thing on a tile without creatures.
      if (!s->items.empty() && id != s->ground)
        return seen(thing_text(s->items.front().id, count_of(s->items.front())));
      return seen(thing_text(s->ground, 1));
    }
  }
  return {};
}

namespace {

// Puts the opcode in front of a ready-made body and returns it as a single message.
std::vector<ByteVec> family(std::uint8_t opcode, const ByteVec& body) {
  ByteVec message{opcode};
  message.insert(message.end(), body.begin(), body.end());
  return std::vector<ByteVec>{std::move(message)};
}

// The example kill task's name (kill_tasks_body).
constexpr std::string_view k_task_name = "Rat hunt";

}  // namespace

// The cyclopedia's lists, the guild and the store: the window families' example contents.
std::vector<ByteVec> DemoVillageServer::Village::families(const ByteVec& request) {
  // A request without a second byte gets 0xFF, which matches no sub-command below.
  const std::uint8_t sub = request.size() >= 2 ? request[1] : 0xFF;
  const FamilyLooks looks = demo_village_looks();
  switch (request[0]) {
    case 0xFC:
      return cyclopedia(request);
    case 0xF9: {
      // The player leads the example guild at the player's level; its members and ranks stay as they
      // are.
      FamilyLooks led = looks;
      led.leader_level = who.level;
      return sub == 0 ? family(0xE7, guild_in_guild_body(name, led))
                      : std::vector<ByteVec>{text_message(k_status, k_not_possible)};
    }
    case 0xFA: {
      // The store's offers with the account's coins.
      std::vector<ByteVec> out = family(0xE9, store_offers_body(looks));
      out.push_back(demo_village_coin_balance(store_coins));
      return out;
    }
    case 0xF7:
      return send_coins(request);
    case 0xF8:
      return family(0xEA, store_status_body(0, "The store sells nothing in the demo village."));
    case 0xF1:
      if (sub == 0) return family(0xF1, coin_packages_body());
      if (sub == 1) return family(0xF2, pix_payment_body(k_pix_failed, "Coins cannot be bought in the demo village."));
      return {};
    default:
      // Opcodes not known here go on to unserved, the last handler in the chain, which answers
      // with nothing if it does not know them either.
      return unserved(request);
  }
}

// A transfer of the account's Store coins: to the guild's member Bo (any case) they leave the
// account, and the balance follows before the result; a name nobody here bears, a character of the
// account itself or more coins than the account holds are refused with the dialog's error.
std::vector<ByteVec> DemoVillageServer::Village::send_coins(const ByteVec& request) {
  Read r{request};
  const std::string recipient(core::trim(r.str()));
  const std::uint32_t amount = r.u32();
  if (!r.ok) return {};
  const auto result = [](bool ok, std::string_view text) {
    return WireBuilder().u8(0xDB).u8(ok ? 1 : 0).str(text).take();
  };
  // Names are compared in lower case on both sides.
  const std::string wanted = core::ascii_lower(recipient);
  // Ana is named on her own because enter puts just newcomers into newcomer_ids. A newcomer counts
  // as the account's own from the first login on.
  const bool own =
      wanted == core::ascii_lower(name) || wanted == "ana" ||
      std::ranges::any_of(newcomer_ids, [&](const auto& entry) { return core::ascii_lower(entry.first) == wanted; });
  if (own) return {result(false, "Coins cannot be sent to a character of your own account.")};
  if (wanted != core::ascii_lower(v::k_guild_member)) {
    return {result(false, "A character with this name does not exist.")};
  }
  // Tested before the subtraction, since the balance is unsigned and would wrap round.
  if (amount == 0 || amount > store_coins) return {result(false, "You do not have that many Pelmora Coins.")};
  // The balance belongs to the account: enter neither saves nor resets it, so the next character
  // sees what this one has left.
  store_coins -= amount;
  const std::string sent =
      "You sent " + std::to_string(amount) + " Pelmora Coins to " + std::string(v::k_guild_member) + ".";
  return {demo_village_coin_balance(store_coins), result(true, sent)};
}

// The cyclopedia's requests by sub-command: the lists, the rat hunt started and cancelled, a title
// chosen; a house bid is refused.
std::vector<ByteVec> DemoVillageServer::Village::cyclopedia(const ByteVec& request) {
  Read r{request};
  // A request without a sub-command reads as 0 and gets the first list.
  const std::uint8_t sub = r.u8();
  const FamilyLooks looks = demo_village_looks();
  const std::uint8_t task_state = task_active ? 1 : 0;
  switch (sub) {
    case 0:
      return family(0xE1, bestiary_list_body(looks));
    case 1:
      return family(0xE2, kill_tasks_body(task_state, looks));
    case 2: {
      const std::string task = r.str();
      // One task runs at a time, so starting needs the task to be inactive, and the name must
      // match exactly.
      if (!r.ok || task_active || task != k_task_name) return {text_message(k_status, k_not_possible)};
      task_active = true;
      return family(0xE2, kill_tasks_body(1, looks));
    }
    case 3:
      // The mirror of case 2: there must be a running task to cancel.
      if (!task_active) return {text_message(k_status, k_not_possible)};
      task_active = false;
      return family(0xE2, kill_tasks_body(0, looks));
    case 4:
      return family(0xE8, house_list_body(1, looks));
    case 5:
      return {text_message(k_status, "Houses cannot be bought in the demo village.")};
    case 6:
      return family(0xEB, bestiary_detail_body(4, looks));
    case 7:
      return family(0xEC, title_list_body(title, looks));
    case 8: {
      // The chosen title shows when it is earned (title 9 of the list); 0 shows none.
      const std::uint8_t chosen = r.u8();
      if (!r.ok || (chosen != 0 && chosen != k_earned_title)) return {text_message(k_status, k_not_possible)};
      // Saved with the character in Kept, as the task's state is.
      title = chosen;
      return family(0xEC, title_list_body(title, looks));
    }
    case 9:
      return family(0xED, quest_log_body());
    default:
      return {};
  }
}

// Channels, private chats and the VIP list: nobody else plays in the village, and the guild's
// member is never online.
std::vector<ByteVec> DemoVillageServer::Village::unserved(const ByteVec& request) {
  switch (request[0]) {
    case 0x97:
      // The channel list, empty: the dialog opens for a private message.
      return {WireBuilder().u8(0xAB).u8(0).take()};
    case 0x9A:
      return {text_message(k_status, k_not_online)};
    case 0xDC:
      return add_vip(request);
    case 0xDD:
      return remove_vip(request);
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creatures and the other players
// ---------------------------------------------------------------------------------------------

// Attack and follow: nobody fights in the village, and the player stays where the keys take her.
// The refusal's text, and the target cancelled.
std::vector<ByteVec> DemoVillageServer::Village::target(const ByteVec& request) {
  Read r{request};
  const std::uint32_t id = r.u32();
  // Id 0 names no target, so there is nothing to refuse.
  if (!r.ok || id == 0) return {};
  // served sends two opcodes here: 0xA1 is an attack, 0xA2 a follow.
  const bool attack = request[0] == 0xA1;
  std::string_view refusal = attack ? "Nobody fights in the demo village." : "Nobody is followed in the demo village.";
  if (attack && id == v::k_shopkeeper_id) refusal = "You may not attack this person.";
  return {text_message(k_status, refusal), WireBuilder().u8(0xA3).take()};
}

std::vector<ByteVec> DemoVillageServer::Village::trade_request(const ByteVec& request) {
  Read r{request};
  // The place, the item and its stack position are read to reach the partner's id behind them and
  // are not used.
  read_place(r);
  r.u16();
  r.u8();
  const std::uint32_t partner = r.u32();
  if (!r.ok) return {};
  // Trades are refused in either case; the shopkeeper just gets a text of her own.
  if (partner == v::k_shopkeeper_id) return {text_message(k_status, "Lena trades only through her shop.")};
  return {text_message(k_status, k_not_possible)};
}

// The outfits the village draws (every looktype from the human's to the last), the one worn first.
std::vector<ByteVec> DemoVillageServer::Village::outfit_offer() const {
  // The two looktypes at the end are the same bounds that set_outfit checks, so what is offered
  // here is what is accepted there.
  return {WireBuilder()
              .u8(0xC8)
              .u16(looktype)
              .u8(colours.head)
              .u8(colours.body)
              .u8(colours.legs)
              .u8(colours.feet)
              .u16(v::k_human)
              .u16(v::k_last_outfit)
              .take()};
}

// An outfit chosen: the player wears it, and everyone sees it.
std::vector<ByteVec> DemoVillageServer::Village::set_outfit(const ByteVec& request) {
  Read r{request};
  const std::uint16_t look = r.u16();
  // The braces matter: they evaluate the four reads from left to right, in the order of the bytes.
  // Function arguments would give no such order.
  const v::Colours chosen{r.u8(), r.u8(), r.u8(), r.u8()};
  // Both the reading and the range are checked before the fields change, so a refused outfit
  // leaves the old one in place.
  if (!r.ok || look < v::k_human || look > v::k_last_outfit) return {};
  looktype = look;
  colours = chosen;
  return {WireBuilder()
              .u8(0x8E)
              .u32(player_id)
              .u16(looktype)
              .u8(colours.head)
              .u8(colours.body)
              .u8(colours.legs)
              .u8(colours.feet)
              .take()};
}

std::map<std::string, v::Outfit> DemoVillageServer::Village::outfits_worn() const {
  // This local map hides the member `worn`, which holds the equipment.
  std::map<std::string, v::Outfit> worn;
  for (const auto& [character, left] : kept) worn[character] = v::Outfit{left.looktype, left.colours};
  // What the last to enter left is kept only when the next one enters: theirs is the outfit now.
  if (!name.empty()) worn[name] = v::Outfit{looktype, colours};
  return worn;
}

// The guild's member joins the VIP list, offline; anyone else is unknown here.
std::vector<ByteVec> DemoVillageServer::Village::add_vip(const ByteVec& request) {
  Read r{request};
  const std::string who = r.str();
  if (!r.ok) return {};
  // The names must match exactly here, unlike in send_coins, which ignores case.
  if (who == name) return {text_message(k_status, k_not_possible)};
  if (who != v::k_guild_member) return {text_message(k_status, "A player with this name does not exist.")};
  // insert reports whether the name was new, so the same call adds the name and detects a
  // duplicate.
  if (!vips.insert(who).second) return {text_message(k_status, "This player is already in your list.")};
  return {WireBuilder().u8(0xD2).u32(v::k_guild_member_id).str(who).u8(0).take()};
}

std::vector<ByteVec> DemoVillageServer::Village::remove_vip(const ByteVec& request) {
  Read r{request};
  const std::uint32_t id = r.u32();
  // Erasing a name that is not in the list does nothing, and the client gets no answer in either
  // case.
  if (r.ok && id == v::k_guild_member_id) vips.erase(std::string(v::k_guild_member));
  return {};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Requests and life
// ---------------------------------------------------------------------------------------------

namespace {

struct WalkStep {
  // y grows towards the south, so a step north has dy = -1.
  int dx, dy;
  std::uint8_t facing;  // the wire's direction byte: 0 north, 1 east, 2 south, 3 west
};

// The walk requests by opcode (0x65 to 0x68 straight, 0x6A to 0x6D diagonal).
std::optional<WalkStep> walk_of(std::uint8_t opcode) {
  // Diagonal steps face east or west, following their horizontal part.
  switch (opcode) {
    case 0x65:
      return WalkStep{0, -1, 0};
    case 0x66:
      return WalkStep{1, 0, 1};
    case 0x67:
      return WalkStep{0, 1, 2};
    case 0x68:
      return WalkStep{-1, 0, 3};
    case 0x6A:
      return WalkStep{1, -1, 1};
    case 0x6B:
      return WalkStep{1, 1, 1};
    case 0x6C:
      return WalkStep{-1, 1, 3};
    case 0x6D:
      return WalkStep{-1, -1, 3};
    default:
      return std::nullopt;
  }
}

// An auto-walk's step bytes: 1 east, then counter-clockwise to 8 south-east.
std::optional<WalkStep> auto_step_of(std::uint8_t step) {
  // The same eight steps as in walk_of with other numbers: 2 here is north-east, which is 0x6A
  // there.
  switch (step) {
    case 1:
      return WalkStep{1, 0, 1};
    case 2:
      return WalkStep{1, -1, 1};
    case 3:
      return WalkStep{0, -1, 0};
    case 4:
      return WalkStep{-1, -1, 3};
    case 5:
      return WalkStep{-1, 0, 3};
    case 6:
      return WalkStep{-1, 1, 3};
    case 7:
      return WalkStep{0, 1, 2};
    case 8:
      return WalkStep{1, 1, 1};
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<ByteVec> DemoVillageServer::Village::answer(const ByteVec& request) {
  // After a logout nothing is answered until enter sets in_world again. The test for an empty
  // request lets the handlers read request[0] freely.
  if (request.empty() || !in_world) return {};
  // What the player carries may change with the answer: the capacity and the shop's gold follow.
  const std::uint16_t capacity_before = capacity();
  const std::uint32_t gold_before = gold();
  const std::array<std::uint16_t, 11> worn_before = worn_ids();
  std::vector<ByteVec> out = served(request);
  // Capacity is compared in whole units, so a change that rounding hides sends nothing.
  if (capacity() != capacity_before) out.push_back(demo_village_stats(capacity(), who));
  // What the player wears changed: the equipment statistics follow.
  if (worn_ids() != worn_before) out.push_back(demo_village_equipment_message(demo_village_equipment_stats(worn)));
  // `trading` is read after the handler ran, so a first purchase or sale already brings the shop
  // message.
  if (trading && gold() != gold_before) out.push_back(demo_village_shop(gold()));
  return out;
}

std::vector<ByteVec> DemoVillageServer::Village::served(const ByteVec& request) {
  const std::uint8_t opcode = request[0];
  // A walk request is the opcode alone. A longer request with such an opcode falls through to the
  // switch, which has no case for it.
  if (const auto walk = walk_of(opcode); walk && request.size() == 1) {
    bool refused = false;
    return step(walk->dx, walk->dy, walk->facing, refused);
  }
  switch (opcode) {
    case 0x14:
      // Stops both answer and beat. The rest of the state stays as it is and is saved by the next
      // enter.
      in_world = false;
      if (game != nullptr) game->close_connection();
      return {};
    case 0x1D:
      // The program's probe of the connection.
      return {request};
    case 0x64: {
      std::vector<ByteVec> out;
      // Byte 1 is the number of steps and the steps start at byte 2, so a count of 3 covers
      // indices 2 to 4. The size is tested first, which guards both reads when the request is
      // shorter than its count says.
      for (std::size_t i = 2; i < request.size() && i < 2u + request[1]; ++i) {
        const auto walk = auto_step_of(request[i]);
        if (!walk) break;
        bool refused = false;
        for (ByteVec& m : step(walk->dx, walk->dy, walk->facing, refused)) out.push_back(std::move(m));
        // The steps after a refused one were planned from a tile the player did not reach, so the
        // walk ends here. An unknown step byte ends it too.
        if (refused) break;
      }
      return out;
    }
    case 0x78:
      return move(request);
    case 0x7A:
      return buy(request);
    case 0x7B:
      return sell(request);
    case 0x82:
      return use(request);
    case 0x87:
      return request.size() >= 2 ? close(request[1]) : std::vector<ByteVec>{};
    case 0x8C:
      return look(request);
    case 0x96:
      return speech(request);
    case 0x7D:
      return trade_request(request);
    case 0xA1:
    case 0xA2:
      return target(request);
    case 0xD2:
      return outfit_offer();
    case 0xD3:
      return set_outfit(request);
    default:
      return families(request);
  }
}

std::vector<ByteVec> DemoVillageServer::Village::beat() {
  // Nothing happens in the village while no character is in the world.
  return in_world ? life.next(player, name) : std::vector<ByteVec>{};
}

DemoVillageServer::DemoVillageServer(std::chrono::milliseconds lifetime) : village_(std::make_unique<Village>()) {
  FakeGameServer::Options options;
  options.player_id = v::k_player_id;
  options.start = v::k_start;
  options.lifetime = lifetime;
  // The village does both jobs itself: enter returns the opening messages and step answers the
  // walks.
  options.send_burst = false;
  options.answer_walks = false;
  // The handlers hold a reference to the Village, which lives on the heap behind village_ and must
  // outlive the game server.
  Village& village = *village_;
  // Records a copy of each message and hands the originals on to be sent. It writes to `sent`, so
  // it must be called with the mutex held, as both handlers do.
  const auto keep = [&village](std::vector<ByteVec> messages) {
    for (const ByteVec& m : messages) village.sent.push_back(m);
    return messages;
  };
  options.on_login = [&village, keep](const GameLoginSeen& seen) {
    const std::lock_guard lock(village.mutex);
    return keep(village.enter(seen.character));
  };
  options.on_message = [&village, keep](const ByteVec& request) {
    const std::lock_guard lock(village.mutex);
    return keep(village.answer(request));
  };
  game_ = std::make_unique<FakeGameServer>(std::move(options));
  // Set once the server exists; served tests it for null before closing the connection.
  village.game = game_.get();
  // Started last, because the thread uses both the village and the game server.
  life_ = std::thread([this] {
    std::unique_lock lock(village_->mutex);
    while (!stopping_) {
      // The mutex is released during the wait, so requests are handled between beats. A true
      // result means that the server is stopping; false means that the time is up and a beat is
      // due.
      if (village_->stop.wait_for(lock, k_beat, [this] { return stopping_; })) break;
      for (ByteVec& message : village_->beat()) {
        // Copied into the record first, since the next line moves the message away.
        village_->sent.push_back(message);
        game_->send(std::move(message));
      }
    }
  });
}

DemoVillageServer::~DemoVillageServer() {
  {
    // The flag is set under the mutex so that the thread cannot test it and then miss the
    // notification before it starts to wait. The block releases the lock before the join; the
    // thread needs it to wake up, and holding it would block both sides for good.
    const std::lock_guard lock(village_->mutex);
    stopping_ = true;
  }
  village_->stop.notify_all();
  // The thread has to end before the game server goes, as it still sends through it. The server in
  // turn goes before the Village that its handlers refer to.
  life_.join();
  game_.reset();
}

std::vector<ByteVec> DemoVillageServer::sent() const {
  // Returns a copy taken under the lock, so the caller can go through it while the village keeps
  // sending. The getters below lock in the same way.
  const std::lock_guard lock(village_->mutex);
  return village_->sent;
}

FakePos DemoVillageServer::player_position() const {
  const std::lock_guard lock(village_->mutex);
  return village_->player;
}

std::uint32_t DemoVillageServer::gold() const {
  const std::lock_guard lock(village_->mutex);
  return village_->gold();
}

}  // namespace kavra::test
