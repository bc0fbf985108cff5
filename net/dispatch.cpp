// [SECTION] Helpers
// [SECTION] Unknown opcodes
// [SECTION] Session and world
// [SECTION] Map messages (0x64, 0x69, 0x6A, 0x6B, 0xBF)
// [SECTION] Creature moves (0x6D and its own-move tail)
// [SECTION] Creature attributes
// [SECTION] Containers, inventory, trade and shop
// [SECTION] Chat, channels and texts
// [SECTION] Player state and VIP list
// [SECTION] Window families
// [SECTION] Opcode table
// [SECTION] Warnings about broken messages

#include "net/dispatch.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "net/cyclopedia_family.hpp"
#include "net/events.hpp"
#include "net/mapdesc.hpp"
#include "net/protocol_types.hpp"

namespace kavra::net {

namespace {

// Reads the opcodes packed in one server message, applies their payloads to the SessionModel and
// sends events through its sink. dispatch_rest takes an opcode byte, dispatch_message runs the
// handler that dispatch_opcode selects, and the returned DispatchResult says whether to go on,
// drop the rest or end. Handlers mostly read through Fields, which remembers the first failed
// read, so that a payload is checked before it takes effect. Nothing in a message marks where a
// payload ends, so a handler that goes on must consume exactly its own bytes. Faults travel back
// in the Outcome and are logged under limits kept in LinkState.
constexpr std::string_view kTarget = "kavra_net::game";
// In message 0x6B this value stands where an item id would. It means that a creature turned, and a
// u32 creature id and a direction byte follow instead of the item bytes.
constexpr std::uint16_t kTurnThing = 0x63;

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// [SECTION] Helpers
// ---------------------------------------------------------------------------------------------

bool logs(log::Level level) { return log::enabled(level, kTarget); }

std::string pos_text(core::Position p) { return core::debug_text(p); }

// What was wrong with one opcode's payload; dispatch_message logs it, at most once a second per opcode.
struct Fault {
  // The kind selects the wording of the warning and which of the two limits in LinkState counts
  // it. RefusedPosition also covers a floor change that would leave the map, not just a position
  // read from the wire.
  enum class Kind { CutShort, RefusedPosition } kind = Kind::CutShort;
  std::size_t offset = 0;  // where the read that failed began
  std::string what;        // the missing field, or what was refused
};

// A handler's result and its fault, if it had one.
struct Outcome {
  DispatchResult result;
  std::optional<Fault> fault;

  Outcome(DispatchResult r) : result(std::move(r)) {}  // NOLINT: every plain result is an outcome
  Outcome(DispatchResult r, Fault f) : result(std::move(r)), fault(std::move(f)) {}
};

// A payload that was cut short has no effect. What is left of the message is only the stub of that
// payload, so it is passed over rather than read as further opcodes (where a stray byte such as 0x7C
// would otherwise raise an event the server never sent).
Outcome cut_short(MessageReader& r, std::size_t at, std::string what) {
  // With nothing left, dispatch_rest finds has_remaining() false and stops, although the result is
  // go_on. The offset is passed in separately because the reader's own position no longer tells
  // where the read began.
  r.skip(r.remaining());
  return {DispatchResult::go_on(), Fault{Fault::Kind::CutShort, at, std::move(what)}};
}

// A message whose values cannot be so is refused: what follows the bad value cannot be trusted to
// be what the server meant, so the rest of the message goes too.
Outcome refused(std::size_t at, std::string what) {
  // The reader is left where it is; the abandon result alone makes dispatch_rest leave its loop,
  // so no later byte is taken for an opcode.
  return {DispatchResult::abandon(), Fault{Fault::Kind::RefusedPosition, at, std::move(what)}};
}

std::string off_map_text(core::Position p) {
  // The floor is shown as an unsigned byte: a z held as -56 is printed as 200.
  return fmt::format("position ({}, {}) on floor {} is off the map (floors {} to {})", p.x, p.y,
                     static_cast<std::uint8_t>(p.z), kLowestFloor, kHighestFloor);
}

// Reads the fields in order and stops at the first that is missing, noting which it was and where
// it began; a position off the map stops it too.
struct Fields {
  // Holds a reference to the reader, so every read moves the handler's own reader forward and the
  // reader must outlive this object.
  explicit Fields(MessageReader& reader) : r(reader) {}

  MessageReader& r;
  // Goes false together with the setting of fault and is never set back. A handler can therefore
  // read several fields in a row and test once, but must not use the values before that test,
  // since a failed read gives zero or an empty value.
  bool ok = true;
  std::optional<Fault> fault;

  std::uint8_t u8() {
    return field([this] { return r.read_u8(); }, "a byte");
  }
  std::uint16_t u16() {
    return field([this] { return r.read_u16(); }, "a u16");
  }
  std::uint32_t u32() {
    return field([this] { return r.read_u32(); }, "a u32");
  }
  std::uint64_t u64() {
    return field([this] { return r.read_u64(); }, "a u64");
  }
  std::string str() {
    return field([this] { return r.read_string(); }, "a string");
  }
  core::Position pos() {
    if (!ok) return {};
    const std::size_t at = r.pos();
    // A missing position and one off the map part ways here: the first can be passed over as a
    // stub, the second makes failed() abandon the message. In both cases the caller gets a default
    // position that means nothing while ok is false.
    auto p = r.read_position();
    if (!p) {
      miss(at, "a position");
      return {};
    }
    if (!on_map(*p)) {
      ok = false;
      fault = Fault{Fault::Kind::RefusedPosition, at, off_map_text(*p)};
      return {};
    }
    return *p;
  }
  // An empty result always comes with ok false, so callers may dereference the item once they have
  // checked ok. The inputs are passed along because reading an item depends on the session's item
  // data.
  std::optional<SlotItem> item(const SessionInputs& inputs) {
    if (!ok) return std::nullopt;
    const std::size_t at = r.pos();
    auto item = read_item(r, inputs);
    if (!item) miss(at, "an item");
    return item;
  }
  std::optional<Outfit> outfit() {
    if (!ok) return std::nullopt;
    const std::size_t at = r.pos();
    auto outfit = read_outfit(r);
    if (!outfit) miss(at, "an outfit");
    return outfit;
  }
  // Names the list entry in which the missing field was: "a u16 (entry 2 of 255)".
  void in_entry(std::size_t index, std::size_t count) {
    // Appends to the text, so it should be called once per fault. A refused position keeps its
    // text as it is, and with no fault the call does nothing.
    if (fault && fault->kind == Fault::Kind::CutShort) {
      fault->what += fmt::format(" (entry {} of {})", index + 1, count);
    }
  }

  // The handler's outcome once a field failed: refused, or cut short with the stub passed over.
  Outcome failed() {
    if (fault && fault->kind == Fault::Kind::RefusedPosition) return refused(fault->offset, std::move(fault->what));
    // The reads set a fault whenever they clear ok, so the default is reached only if failed() is
    // called although no read has failed. It then names the present offset.
    const Fault f = fault.value_or(Fault{Fault::Kind::CutShort, r.pos(), "a field"});
    return cut_short(r, f.offset, f.what);
  }
  // The same for a handler that keeps what it read: the rest is passed over all the same.
  Outcome kept(DispatchResult result) {
    // Without a fault the unread bytes stay, since they are the next opcodes. With one they are
    // skipped, and the result still goes back as given, so a handler can keep a partial list and
    // have the cut reported too.
    if (!fault) return result;
    r.skip(r.remaining());
    return {std::move(result), std::move(*fault)};
  }

  void miss(std::size_t at, std::string_view what) {
    ok = false;
    fault = Fault{Fault::Kind::CutShort, at, std::string(what)};
  }

 private:
  // Nothing is read once a field has failed. A read that fails leaves the reader where it was (a
  // string's length stays read); the fault names where it began.
  template <class Read>
  auto field(Read read, std::string_view what) -> typename std::invoke_result_t<Read>::value_type {
    using T = typename std::invoke_result_t<Read>::value_type;
    // A count read after a failure comes back as 0, so a loop over it does not run at all.
    if (!ok) return T{};
    const std::size_t at = r.pos();
    auto v = read();
    if (!v) {
      miss(at, what);
      return T{};
    }
    // Moves the value out of the optional, which spares a copy of each string.
    return std::move(*v);
  }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Unknown opcodes
// ---------------------------------------------------------------------------------------------

Outcome unknown_opcode(std::uint8_t opcode, const MessageReader& r) {
  // The level is checked first so that the hex dump is not built when nobody will see it.
  if (logs(log::Level::Warn)) {
    // The opcode byte has already been read, so its own offset is one before the reader's
    // position. For an opcode at offset 40 of a 100-byte message, the dump bounds are 24 and 72;
    // near the start or the end they are held to 0 and the message length. The test against 16
    // keeps the unsigned subtraction from wrapping.
    const std::size_t at = r.pos() > 0 ? r.pos() - 1 : 0;
    const std::size_t length = r.size();
    const std::size_t from = at >= 16 ? at - 16 : 0;
    const std::size_t to = std::min(length, at + 32);
    log::warn(kTarget,
              "unhandled opcode 0x{:02X} at offset {}/{} \u2014 abandoning rest of this message. nearby bytes (from "
              "{}): {}",
              opcode, at, length, from, hex_dump(r.data(), from, to));
  }
  // The length of an unknown payload is not known either, so there is no telling where the next
  // opcode would start.
  return DispatchResult::abandon();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Session and world
// ---------------------------------------------------------------------------------------------

Outcome server_disconnect(MessageReader& r) {
  // A missing reason is not treated as a fault: the session ends either way, with
  // kDisconnectedByServer as the text. A reason that was sent but is empty is passed on empty.
  auto reason = r.read_string();
  return DispatchResult::end(reason ? std::move(*reason) : std::string(kDisconnectedByServer));
}

Outcome probe_answer(SessionModel& model, LinkState& link, Clock::time_point now) {
  // Taking the send time out of the link clears it, so one ping gives at most one Latency event.
  // An answer that comes when no ping is outstanding is ignored.
  if (auto sent = std::exchange(link.outstanding_ping, std::nullopt)) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - *sent).count();
    // The event holds a u32 of milliseconds. A negative difference becomes 0 and anything above
    // 4294967295 is held at that value instead of wrapping in the cast.
    const auto capped = std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max());
    model.events().send(ev::Latency{static_cast<std::uint32_t>(capped)});
  }
  return DispatchResult::go_on();
}

Outcome walk_rejected(MessageReader& r, SessionModel& model) {
  // The byte serves the debug line only. If it is missing, the walk is still cancelled and no
  // fault is raised, since the event needs nothing but the tracked position.
  const auto direction = r.read_u8();
  if (logs(log::Level::Debug)) {
    log::debug(kTarget, "move rejected by the server (direction byte {})", core::debug_optional(direction));
  }
  model.events().send(ev::WalkCancelled{model.tracked_position});
  return DispatchResult::go_on();
}

// 0x82 to 0x86: effects the session only passes on.
Outcome world_effect(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  // The default branch takes whatever opcode has no case of its own. An opcode added to this group
  // in dispatch_opcode needs a case here as well, or its payload is read as that of 0x86.
  switch (opcode) {
    case 0x82: {
      const auto level = f.u8();
      const auto colour = f.u8();
      if (!f.ok) return f.failed();
      model.events().send(ev::WorldLight{level, colour});
      break;
    }
    case 0x83: {
      const auto at = f.pos();
      const auto effect = f.u8();
      if (!f.ok) return f.failed();
      model.events().send(ev::MagicEffect{at, effect});
      break;
    }
    case 0x84: {
      const auto at = f.pos();
      const auto colour = f.u8();
      auto text = f.str();
      if (!f.ok) return f.failed();
      model.events().send(ev::AnimatedText{std::move(text), at, colour});
      break;
    }
    case 0x85: {
      const auto from = f.pos();
      const auto to = f.pos();
      const auto missile = f.u8();
      if (!f.ok) return f.failed();
      model.events().send(ev::DistanceEffect{from, to, missile});
      break;
    }
    default: {  // 0x86
      const auto id = f.u32();
      const auto colour = f.u8();
      if (!f.ok) return f.failed();
      model.events().send(ev::CreatureSquare{id, colour});
      break;
    }
  }
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Map messages (0x64, 0x69, 0x6A, 0x6B, 0xBF)
// ---------------------------------------------------------------------------------------------

// The registry entry of the own creature, which a re-described area may have put there.
std::optional<core::Position> take_own_entry(SessionModel& model) {
  const auto own = model.creatures.find(model.own_id);
  if (own == model.creatures.end()) return std::nullopt;
  // Copied before the erase, which makes the iterator invalid.
  const core::Position at = own->second.position;
  model.creatures.erase(own);
  return at;
}

Outcome full_map(MessageReader& r, SessionModel& model) {
  Fields f{r};
  // f.pos() returns a plain position, so this optional always holds a value, even after a failed
  // read. The check of f.ok is what decides whether it may be used.
  const auto centre = std::optional(f.pos());
  if (!f.ok) return f.failed();
  if (logs(log::Level::Debug)) {
    log::debug(kTarget, "0x64 full redraw: {} -> {}", pos_text(model.tracked_position), pos_text(*centre));
  }
  // Must come before tracked_position is overwritten, because the old position is the key under
  // which the own id is listed.
  model.remove_from_order(model.tracked_position, model.own_id);
  model.tracked_position = *centre;
  const std::size_t description_at = r.pos();
  // The tiles read before a cut stay; the rest of the map is what the warning names.
  std::optional<Fault> cut;
  if (!parse_map_description(r, model, *centre)) cut = Fault{Fault::Kind::CutShort, r.pos(), "a tile description"};
  // The description may have listed the own creature like any other. Its entry is taken out of the
  // registry and out of the tile's order, so that put_own_creature_first below leaves it in one
  // place, at the stated centre. If the two positions differ, the stated one wins and the
  // difference is only logged.
  if (const auto entry = take_own_entry(model)) {
    if (*entry != *centre) {
      log::debug(kTarget,
                 "0x64 full redraw: content says {}, stated says {} \u2014 these should match; mapdesc slot "
                 "accounting is off somewhere in this call",
                 pos_text(*entry), pos_text(*centre));
    }
    model.remove_from_order(*entry, model.own_id);
  }
  model.put_own_creature_first(*centre);
  model.events().send(ev::MapChanged{*centre});
  model.emit_creatures();
  if (cut) {
    cut->what += fmt::format(" (the description began at offset {})", description_at);
    return {DispatchResult::go_on(), std::move(*cut)};
  }
  return DispatchResult::go_on();
}

Outcome tile_redescription(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto at = std::optional(f.pos());
  if (!f.ok) return f.failed();
  const std::size_t tile_at = r.pos();
  auto described = parse_tile(r, model, *at);
  // A tile cut short counts as one without items and creatures.
  if (!described) f.miss(tile_at, "a tile description");
  // After a cut this is an empty description, so the steps below clear the tile's items and
  // creatures and the events show it empty.
  TileDescription tile = std::move(described).value_or(TileDescription{});
  if (logs(log::Level::Debug)) {
    // The log text has to be built here, before the items and creature ids are moved into the
    // model.
    std::vector<std::string> ids;
    for (const std::uint32_t id : tile.creature_ids) ids.push_back(std::to_string(id));
    log::debug(kTarget, "0x69 at {}: full tile redescribe, item ids={}, creature ids=[{}]", pos_text(*at),
               debug_text(tile.items), fmt::join(ids, ", "));
  }
  model.tile_items.assign(*at, std::move(tile.items));
  // Needs the new id list intact, so it runs before the list is moved into creature_order.
  prune_tile_creatures(model, *at, tile.creature_ids);
  // A tile without creatures loses its key altogether, so this handler never stores an empty list
  // in creature_order.
  if (tile.creature_ids.empty()) {
    model.creature_order.erase(*at);
  } else {
    model.creature_order.insert_or_assign(*at, std::move(tile.creature_ids));
  }
  model.emit_tile_items(*at);
  model.emit_creatures();
  return f.kept(DispatchResult::go_on());
}

Outcome thing_added(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto at = std::optional(f.pos());
  if (!f.ok) return f.failed();
  const std::size_t thing_at = r.pos();
  const auto thing = parse_thing(r, model, *at);
  if (logs(log::Level::Debug)) {
    log::debug(kTarget, "0x6A at {}: parsed thing={}", pos_text(*at),
               thing ? "Some(" + debug_text(*thing) + ")" : std::string("None"));
  }
  // parse_thing is handed the model, so the creatures are sent out even when no thing came back.
  // The tile's items are left alone, and kept() passes over what remains of the message.
  if (!thing) {
    model.emit_creatures();
    f.miss(thing_at, "a thing");
    return f.kept(DispatchResult::go_on());
  }
  if (const auto* creature = std::get_if<ThingCreature>(&*thing)) {
    model.add_creature_to_tile(*at, creature->id);
    return DispatchResult::go_on();
  }
  // What is not a creature must be an item here: std::get throws std::bad_variant_access for any
  // other alternative. A new kind of thing would need its own branch above this line.
  const auto& item = std::get<ThingItem>(*thing);
  model.insert_tile_item(*at, item.item_id, item.count, item.tier);
  if (logs(log::Level::Debug)) {
    log::debug(kTarget, "0x6A: tile_items[{}] now = Some({})", pos_text(*at),
               debug_text(model.tile_items.copy_of(*at)));
  }
  model.emit_tile_items(*at);
  model.emit_creatures();
  return DispatchResult::go_on();
}

Outcome thing_changed(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto at = f.pos();
  const auto stackpos = f.u8();
  const auto id = f.u16();
  if (!f.ok) return f.failed();

  // This form has no count or attribute byte, so it must be told apart before those are read. The
  // turned creature is named by its id, and the position and stack position play no further part.
  if (id == kTurnThing) {
    const auto creature_id = f.u32();
    const auto wire_direction = f.u8();
    if (!f.ok) return f.failed();
    const core::Direction direction = direction_from_wire(wire_direction);
    // The own creature is reported by an event of its own, without a registry entry. A turn of a
    // creature that is neither the own one nor registered changes nothing, but its bytes have been
    // read, so the next opcode still lines up.
    if (creature_id == model.own_id) {
      model.events().send(ev::PlayerTurned{direction});
    } else if (const auto entry = model.creatures.find(creature_id); entry != model.creatures.end()) {
      entry->second.direction = direction;
      model.emit_creatures();
    }
    return DispatchResult::go_on();
  }

  std::optional<std::uint8_t> count;
  // Whether the byte is on the wire depends on the item id. If the session's item data disagreed
  // with the server's, every later read in this message would be off by one byte.
  if (model.inputs().has_count_byte(id)) {
    count = f.u8();
    if (!f.ok) return f.failed();
  }
  const auto attributes = f.u8();
  if (!f.ok) return f.failed();
  // Only the low six bits hold the tier, which gives a range of 0 to 63; the upper two are
  // dropped. An attribute byte of 0xC5 gives tier 5.
  const std::uint8_t tier = attributes & 0x3F;
  // When ground_prefix_entry gives exactly 1, stack position 0 stands for the ground. The change
  // then goes out as an event and the tile's item list is not touched; with any other value,
  // position 0 goes through the ordinary replacement below.
  if (stackpos == 0 && model.inputs().ground_prefix_entry(at) == 1) {
    model.events().send(ev::GroundItemChanged{at, id});
    return DispatchResult::go_on();
  }
  model.replace_tile_item(at, stackpos, model.top_prefix(at), model.creature_count(at), id, count, tier);
  model.emit_tile_items(at);
  return DispatchResult::go_on();
}

Outcome thing_removed(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto at = f.pos();
  const auto stackpos = f.u8();
  if (!f.ok) return f.failed();
  model.remove_at_stackpos(at, stackpos);
  return DispatchResult::go_on();
}

// 0xBF on its own: the own creature went one floor down.
Outcome floor_down(MessageReader& r, SessionModel& model) {
  const core::Position old = model.tracked_position;
  // Larger z values lie deeper, so kHighestFloor is the bottom of the map and z + 1 would leave
  // it. This is checked before anything in the model changes. The offset reported is the one just
  // after the opcode, since no position is read from the payload.
  if (old.z >= kHighestFloor) {
    return refused(r.pos(), fmt::format("a floor change down from floor {}, the lowest of the map", old.z));
  }
  // The floor below the tracked one; the server's description is of that floor's view.
  const core::Position below{old.x, old.y, static_cast<std::int8_t>(old.z + 1)};
  const std::size_t description_at = r.pos();
  std::optional<Fault> cut;
  if (!parse_move_down(r, model, old, below)) {
    cut = Fault{Fault::Kind::CutShort, r.pos(),
                fmt::format("a tile description (the description began at offset {})", description_at)};
  }
  // The old tile is cleared of the own id before its new place is looked up. Both branches below
  // then put it back, on the tile found or on the old one.
  model.remove_from_order(old, model.own_id);
  if (const auto entry = take_own_entry(model)) {
    if (logs(log::Level::Debug)) {
      log::debug(kTarget, "0xBF own floor change: {} -> {}", pos_text(old), pos_text(*entry));
    }
    model.remove_from_order(*entry, model.own_id);
    // The place found in the description is taken, not the position computed above. From (100,
    // 200) on floor 7 the description is read for floor 8 at the same x and y, but if the own
    // creature is listed at another tile, that tile becomes the tracked one.
    model.tracked_position = *entry;
    model.put_own_creature_first(*entry);
    model.events().send(ev::MapChanged{*entry});
  } else {
    log::warn(kTarget, "0xBF own floor change: couldn't find our own creature id in the re-described area");
    // The own creature stays where it was, and so stays first on its tile.
    model.put_own_creature_first(old);
  }
  // Both calls depend on tracked_position, so they wait until one of the branches above has
  // settled it. If the own creature was not found, this is still the old position.
  model.tile_items.centre_on(model.tracked_position);
  model.drop_far_creatures(model.tracked_position);
  model.emit_creatures();
  if (cut) return {DispatchResult::go_on(), std::move(*cut)};
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature moves (0x6D and its own-move tail)
// ---------------------------------------------------------------------------------------------

struct TailStep {
  std::uint8_t opcode;
  std::string_view text;  // as the revert warning names it
};

// Reads the next byte of the own-move tail; on anything but `expected` the own move is undone.
bool expect_tail_byte(MessageReader& r, SessionModel& model, core::Position from, core::Position to,
                      const TailStep& expected) {
  const auto byte = r.read_u8();
  // An empty optional never equals a value, so a message that ended here is handled like a wrong
  // byte.
  if (byte == expected.opcode) return true;
  // The offset of the wrong byte, or of the message's last byte when it had ended.
  const std::size_t at = byte ? r.pos() - 1 : (r.size() > 0 ? r.size() - 1 : 0);
  model.revert_own_move(from, to, expected.text, at);
  return false;
}

Outcome own_move(MessageReader& r, SessionModel& model, core::Position from, core::Position to) {
  if (logs(log::Level::Debug)) log::debug(kTarget, "0x6D own move: {} -> {}", pos_text(from), pos_text(to));
  // The move is applied before its tail has been read. If a tail byte is wrong or missing,
  // expect_tail_byte has the model undo it from the same two positions, and the message is
  // abandoned.
  model.tracked_position = to;
  model.tile_items.centre_on(to);
  model.remove_from_order(from, model.own_id);
  model.events().send(ev::MapChanged{to});
  log::trace(kTarget, "0x6D own move tail: start at r.pos()={}", r.pos());
  // A floor or strip cut inside a tile: the next tail byte is then missing, and its revert warns;
  // after the last one nothing else would say so.
  std::optional<Fault> cut;
  // Keeps the latest cut only. The start offset is taken before the parse and handed in, while
  // r.pos() is read afterwards, so the warning can give both where the description began and where
  // it stopped.
  const auto note_cut = [&](bool whole, std::size_t began, std::string_view what) {
    if (whole) return;
    cut = Fault{Fault::Kind::CutShort, r.pos(),
                fmt::format("a tile description of the {} (it began at offset {})", what, began)};
  };

  // The order of the tail is fixed: first the floor change, then the north or south strip, then
  // the east or west strip. Parts for an axis that did not change are absent, so a straight step
  // has one part and a diagonal step on the same floor has two. Reordering these blocks would make
  // valid messages revert.
  if (to.z > from.z) {
    if (!expect_tail_byte(r, model, from, to, {0xBF, "0xBF (down)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      note_cut(parse_move_down(r, model, from, to), began, "floors below");
    }
    log::trace(kTarget, "0x6D own move tail: after parse_move_down, r.pos()={}", r.pos());
  } else if (to.z < from.z) {
    if (!expect_tail_byte(r, model, from, to, {0xBE, "0xBE (up)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      note_cut(parse_move_up(r, model, from, to), began, "floors above");
    }
    log::trace(kTarget, "0x6D own move tail: after parse_move_up, r.pos()={}", r.pos());
  }
  if (from.y > to.y) {
    if (!expect_tail_byte(r, model, from, to, {0x65, "0x65 (north strip)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      // The view runs from 8 tiles left to 9 right and from 6 up to 7 down, 18 by 14 in all. The
      // row starts from the old x, as the sideways shift is covered by the strip after it. A step
      // from (100, 100) to (101, 99) reads row 93 for x 92 to 109 here, then column 110 in the
      // east strip.
      note_cut(parse_strip(r, model, from.x - 8, to.y - 6, to.z, 18, 1), began, "north strip");
    }
    log::trace(kTarget, "0x6D own move tail: after north strip, r.pos()={}", r.pos());
  } else if (from.y < to.y) {
    if (!expect_tail_byte(r, model, from, to, {0x67, "0x67 (south strip)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      // The new bottom row of the view: a step from y 100 to 101 reads row 108. As in the north
      // strip, x is still counted from the old position.
      note_cut(parse_strip(r, model, from.x - 8, to.y + 7, to.z, 18, 1), began, "south strip");
    }
    log::trace(kTarget, "0x6D own move tail: after south strip, r.pos()={}", r.pos());
  }
  if (from.x < to.x) {
    if (!expect_tail_byte(r, model, from, to, {0x66, "0x66 (east strip)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      // The new right-hand column, 14 tiles high. It is counted from the new y, because the rows
      // have been shifted by now: a step east from (100, 100) reads column 110 for y 94 to 107.
      note_cut(parse_strip(r, model, to.x + 9, to.y - 6, to.z, 1, 14), began, "east strip");
    }
    log::trace(kTarget, "0x6D own move tail: after east strip, r.pos()={}", r.pos());
  } else if (from.x > to.x) {
    if (!expect_tail_byte(r, model, from, to, {0x68, "0x68 (west strip)"})) return DispatchResult::abandon();
    {
      const std::size_t began = r.pos();
      // The new left-hand column: a step west from x 100 to 99 reads column 91, also 14 tiles
      // counted from the new y.
      note_cut(parse_strip(r, model, to.x - 8, to.y - 6, to.z, 1, 14), began, "west strip");
    }
    log::trace(kTarget, "0x6D own move tail: after west strip, r.pos()={}", r.pos());
  }
  log::debug(kTarget, "0x6D own move tail: done, r.pos()={}, has_remaining={}", r.pos(), r.has_remaining());

  // The check is made for floor changes alone, where whole floors are described anew and may list
  // the own creature. Its registry entry and its place in the order go, and it is put back at the
  // stated target.
  if (to.z != from.z) {
    if (const auto entry = take_own_entry(model)) {
      log::debug(kTarget,
                 "0x6D own floor-change tail: our own id {} was left in the registry at {} by the re-described "
                 "area; removing",
                 model.own_id, pos_text(*entry));
      model.remove_from_order(*entry, model.own_id);
    }
  }
  // Done after all the descriptions, so that the own creature ends up first on its tile whatever
  // they wrote there.
  model.put_own_creature_first(to);
  model.drop_far_creatures(to);
  model.emit_creatures();
  if (cut) return {DispatchResult::go_on(), std::move(*cut)};
  return DispatchResult::go_on();
}

void move_other(SessionModel& model, std::uint32_t id, core::Position from, std::uint8_t stackpos, core::Position to) {
  if (logs(log::Level::Trace)) {
    // The position is copied into text before the move below, since afterwards the entry would
    // show the new one.
    const auto entry = model.creatures.find(id);
    const std::string before =
        entry == model.creatures.end() ? "None" : "Some(" + pos_text(entry->second.position) + ")";
    log::trace(kTarget,
               "0x6D other-creature move: id={} old_pos={} old_stack_pos={} new_pos={} old_position_before_update={}",
               id, pos_text(from), stackpos, pos_text(to), before);
  }
  model.move_other_creature(id, from, to);
}

Outcome creature_move(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto from = f.pos();
  const auto stackpos = f.u8();
  const auto to = f.pos();
  if (!f.ok) return f.failed();

  const auto id = model.creature_at_stackpos(from, stackpos);
  if (id == model.own_id) return own_move(r, model, from, to);
  // The stack position did not resolve, but the move starts on the own tile and no other creature
  // is known there, so it can only be the own one. Treating it otherwise would leave the tail
  // unread, and its 0x65 to 0x68 bytes would be taken for opcodes.
  if (!id && from == model.tracked_position && model.other_creatures_at(from) == 0) {
    return own_move(r, model, from, to);
  }
  if (id) {
    move_other(model, *id, from, stackpos, to);
    return DispatchResult::go_on();
  }
  // Last resort when the stack position names nobody: the first creature known on the tile is
  // moved. If there is none, nothing changes, but the payload has been read in full and the
  // message goes on.
  const auto guess = model.first_creature_at(from);
  if (!guess) {
    log::warn(kTarget,
              "0x6D at {} stackpos {} -> {}: no tracked creature to move; it's now invisible until this area is "
              "redescribed",
              pos_text(from), stackpos, pos_text(to));
    return DispatchResult::go_on();
  }
  // With fewer than two other creatures on the tile the guess is not ambiguous, so it is used
  // without a warning.
  if (model.other_creatures_at(from) >= 2) {
    log::warn(kTarget,
              "0x6D at {} stackpos {}: multiple creatures share this tile and stackpos resolution failed; falling "
              "back to an unordered guess ({})",
              pos_text(from), stackpos, core::debug_optional(guess));
  }
  move_other(model, *guess, from, stackpos, to);
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature attributes
// ---------------------------------------------------------------------------------------------

CreatureInfo* registry_entry(SessionModel& model, std::uint32_t id) {
  // Gives null for an unknown id. The pointer leads into the registry itself, so writes through it
  // change the model; use it within the handler and do not keep it, as entries are erased by other
  // messages.
  const auto it = model.creatures.find(id);
  return it == model.creatures.end() ? nullptr : &it->second;
}

Outcome creature_attribute(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto id = f.u32();
  if (!f.ok) return f.failed();
  // May be null, and that does not end the handler: the payload still has to be read to reach the
  // next opcode. Light, outfit, skull and shield events are sent even for an unregistered id,
  // while a health change for one is dropped.
  CreatureInfo* entry = registry_entry(model, id);
  switch (opcode) {
    case 0x8C: {
      const auto health = f.u8();
      if (!f.ok) return f.failed();
      if (entry) {
        entry->health = health;
        model.emit_creatures();
      }
      break;
    }
    case 0x8D: {
      const auto level = f.u8();
      const auto colour = f.u8();
      if (!f.ok) return f.failed();
      if (entry) {
        entry->light_level = level;
        entry->light_colour = colour;
        model.emit_creatures();
      }
      model.events().send(ev::CreatureLight{id, level, colour});
      break;
    }
    case 0x8E: {
      const auto outfit = f.outfit();
      if (!f.ok) return f.failed();
      if (entry) {
        // Safe to dereference because an outfit that could not be read would have cleared f.ok and
        // returned above.
        entry->outfit = *outfit;
        model.emit_creatures();
      }
      model.events().send(ev::CreatureOutfit{id, *outfit});
      break;
    }
    case 0x8F: {
      const auto speed = f.u16();
      if (!f.ok) return f.failed();
      // The event carries no creature id, so it is sent for the own creature alone. Other speeds
      // show up only through the registry and the creature list.
      if (id == model.own_id) model.events().send(ev::CreatureSpeed{speed});
      if (entry) {
        entry->speed = speed;
        model.emit_creatures();
      }
      break;
    }
    case 0x90: {
      const auto skull = f.u8();
      if (!f.ok) return f.failed();
      if (entry) {
        entry->skull = skull;
        model.emit_creatures();
      }
      model.events().send(ev::CreatureSkull{id, skull});
      break;
    }
    default: {  // 0x91
      const auto shield = f.u8();
      if (!f.ok) return f.failed();
      if (entry) {
        entry->shield = shield;
        model.emit_creatures();
      }
      model.events().send(ev::CreatureShield{id, shield});
      break;
    }
  }
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Containers, inventory, trade and shop
// ---------------------------------------------------------------------------------------------

Outcome container_opened(MessageReader& r, SessionModel& model) {
  Fields f{r};
  OpenContainer container;
  container.index = f.u8();
  container.container_item_id = f.u16();
  container.name = f.str();
  container.capacity = f.u8();
  container.has_parent = f.u8() != 0;
  const std::uint8_t n = f.u8();
  if (!f.ok) return f.failed();
  // Unlike the shop and trade lists, a container is all or nothing: one missing item drops the
  // whole message part, and since the container is still local, the model keeps its former state.
  // The u8 index cannot run endlessly, as n is at most 255 and the loop stops when i reaches it.
  for (std::uint8_t i = 0; i < n; ++i) {
    auto item = f.item(model.inputs());
    if (!f.ok) {
      f.in_entry(i, n);
      return f.failed();
    }
    container.items.push_back(std::move(*item));
  }
  model.open_container(std::move(container));
  return DispatchResult::go_on();
}

Outcome container_changed(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto index = f.u8();
  if (!f.ok) return f.failed();
  switch (opcode) {
    // Closing has no payload beyond the index.
    case 0x6F:
      model.close_container(index);
      break;
    case 0x70: {
      auto item = f.item(model.inputs());
      if (!f.ok) return f.failed();
      model.container_add_item(index, std::move(*item));
      break;
    }
    // The slot comes before the item on the wire, the reverse of no other case here: 0x70 has an
    // item without a slot, and 0x72 a slot without an item.
    case 0x71: {
      const auto slot = f.u8();
      if (!f.ok) return f.failed();
      auto item = f.item(model.inputs());
      if (!f.ok) return f.failed();
      model.container_update_item(index, slot, std::move(*item));
      break;
    }
    default: {  // 0x72
      const auto slot = f.u8();
      if (!f.ok) return f.failed();
      model.container_remove_item(index, slot);
      break;
    }
  }
  return DispatchResult::go_on();
}

Outcome inventory_changed(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto slot = f.u8();
  if (!f.ok) return f.failed();
  // Stays empty for 0x79, which has only the slot byte; the empty item is what clears the slot.
  std::optional<SlotItem> item;
  if (opcode == 0x78) {
    item = f.item(model.inputs());
    if (!f.ok) return f.failed();
  }
  // Slots outside 1 to 10 change nothing and send nothing.
  model.set_inventory_slot(slot, std::move(item));
  return DispatchResult::go_on();
}

Outcome shop_opened(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::NpcShopOpened shop;
  shop.value = f.u32();
  // A cut in the value or the count sends nothing. Once both have been read, the shop opens with
  // however many whole entries follow, even none.
  const std::uint16_t n = f.u16();
  if (!f.ok) return f.failed();
  for (std::uint16_t i = 0; i < n; ++i) {
    NpcShopItem item;
    item.item_id = f.u16();
    item.subtype = f.u8();
    item.buy_price = f.u32();
    item.sell_price = f.u32();
    item.name = f.str();
    // An entry cut short ends the list; the entries before it are kept.
    if (!f.ok) {
      // Must run before the loop is left, while the index is still at hand: a cut in the second of
      // 10 entries is reported as entry 2 of 10.
      f.in_entry(i, n);
      break;
    }
    shop.items.push_back(std::move(item));
  }
  model.events().send(std::move(shop));
  return f.kept(DispatchResult::go_on());
}

Outcome trade_offered(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::TradeOffered trade;
  // The two opcodes differ in this flag alone: 0x7D is the own side of the trade, 0x7E the other
  // side.
  trade.own = opcode == 0x7D;
  trade.name = f.str();
  const std::uint8_t n = f.u8();
  if (!f.ok) return f.failed();
  for (std::uint8_t i = 0; i < n; ++i) {
    auto item = f.item(model.inputs());
    // An item cut short ends the list; the items before it are kept.
    if (!f.ok) {
      f.in_entry(i, n);
      break;
    }
    trade.items.push_back(std::move(*item));
  }
  model.events().send(std::move(trade));
  return f.kept(DispatchResult::go_on());
}

Outcome depot_items(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::NpcShopDepotItems event;
  // A zero byte means that no depot follows, and the event goes out with depot empty. That is
  // distinct from a depot that is present with a count of 0, which gives a value and an empty
  // list.
  const auto present = f.u8();
  if (f.ok && present != 0) {
    DepotItems depot;
    depot.value = f.u64();
    const std::uint16_t n = f.u16();
    for (std::uint16_t i = 0; f.ok && i < n; ++i) {
      DepotItem item;
      item.item_id = f.u16();
      item.subtype = f.u8();
      item.count = f.u32();
      depot.items.push_back(item);
    }
    event.depot = std::move(depot);
  }
  // One check covers every read above, including an entry that was only partly filled before the
  // loop stopped. The event is dropped whole, and the warning is written directly, so the
  // once-a-second limit does not apply to it.
  if (!f.ok) {
    log::warn(kTarget, "truncated Pelmora opcode 0xF0; dropping the rest of this message");
    return DispatchResult::abandon();
  }
  model.events().send(std::move(event));
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Chat, channels and texts
// ---------------------------------------------------------------------------------------------

Outcome speech(MessageReader& r, SessionModel& model) {
  if (r.remaining() >= 4) r.skip(4);  // the statement id
  Fields f{r};
  auto speaker = f.str();
  const auto wire_kind = f.u8();
  if (!f.ok) return f.failed();
  // The kind decides which fields come after it: a u32, a u16 channel, nothing or a position, and
  // then the text in each case.
  const auto kind = speak_type_from_wire(wire_kind);
  if (!kind) {
    // Each kind has its own payload: with an unknown one the rest of the message cannot be read.
    log::warn(kTarget, "0xAA: unrecognized speak type byte {}", wire_kind);
    return DispatchResult::abandon();
  }
  switch (*kind) {
    case SpeakType::ReportChannel: {
      const auto value = f.u32();
      auto text = f.str();
      if (!f.ok) return f.failed();
      model.events().send(ev::ReportSpeech{std::move(speaker), std::move(text), value});
      break;
    }
    case SpeakType::ChannelYellow:
    case SpeakType::ChannelOrange:
    case SpeakType::ChannelRed:
    case SpeakType::ChannelRedAnonymous: {
      const auto channel = f.u16();
      auto text = f.str();
      if (!f.ok) return f.failed();
      model.events().send(ev::ChannelSpeech{std::move(speaker), std::move(text), channel, *kind});
      break;
    }
    case SpeakType::PrivateTo:
    case SpeakType::PrivateRed:
    case SpeakType::Broadcast:
    case SpeakType::ReportAnswer:
    case SpeakType::ReportContinue: {
      auto text = f.str();
      if (!f.ok) return f.failed();
      model.events().send(ev::PrivateSpeech{std::move(speaker), std::move(text), *kind});
      break;
    }
    // A position off the map is refused here, which abandons the message; a missing field is only
    // passed over. A kind added to SpeakType lands in this branch unless it is given a case, and
    // its payload is then expected to begin with a position.
    default: {  // Say, Whisper, Yell, MonsterSay, MonsterYell
      const auto at = f.pos();
      auto text = f.str();
      if (!f.ok) return f.failed();
      model.events().send(ev::CreatureSpeech{std::move(speaker), std::move(text), at, *kind});
      break;
    }
  }
  return DispatchResult::go_on();
}

Outcome channel_list(MessageReader& r, SessionModel& model) {
  Fields f{r};
  // If the count itself is missing it reads as 0 and the loop is skipped, so the single check
  // after the loop covers it too.
  const std::uint8_t n = f.u8();
  ev::ChannelList list;
  for (std::uint8_t i = 0; f.ok && i < n; ++i) {
    ChannelInfo channel;
    channel.channel_id = f.u16();
    channel.name = f.str();
    if (!f.ok) f.in_entry(i, n);
    // An entry that was cut short is pushed as well, but the check after the loop then drops the
    // whole list, so it never reaches an event.
    list.channels.push_back(std::move(channel));
  }
  if (!f.ok) return f.failed();
  model.events().send(std::move(list));
  return DispatchResult::go_on();
}

// 0xAC to 0xB4: one or two fields each.
Outcome channel_message(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  EventSink& events = model.events();
  switch (opcode) {
    case 0xAC: {
      const auto id = f.u16();
      auto name = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::ChannelOpened{std::move(name), id});
      break;
    }
    case 0xAD: {
      auto name = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::PrivateChatOpened{std::move(name)});
      break;
    }
    case 0xAE: {
      const auto id = f.u16();
      if (!f.ok) return f.failed();
      events.send(ev::ReportChannelOpened{id});
      break;
    }
    case 0xAF: {
      auto name = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::ReportRemoved{std::move(name)});
      break;
    }
    case 0xB0: {
      auto name = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::ReportCancelled{std::move(name)});
      break;
    }
    // Has no payload, so there is nothing to check before sending.
    case 0xB1:
      events.send(ev::ReportLocked{});
      break;
    case 0xB2: {
      const auto id = f.u16();
      auto name = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::PrivateChannelCreated{std::move(name), id});
      break;
    }
    case 0xB3: {
      const auto id = f.u16();
      if (!f.ok) return f.failed();
      events.send(ev::ChannelClosed{id});
      break;
    }
    default: {  // 0xB4
      const auto type = f.u8();
      auto text = f.str();
      if (!f.ok) return f.failed();
      events.send(ev::TextMessage{std::move(text), type});
      break;
    }
  }
  return DispatchResult::go_on();
}

// A u16 byte count and the bytes, as UTF-8 when they are that, else as Latin-1.
std::optional<std::string> read_lenient_text(MessageReader& r, std::size_t* byte_length = nullptr) {
  const auto length = r.read_u16();
  if (!length) return std::nullopt;
  // On this failure the two length bytes have been consumed but none of the text, and byte_length
  // is not written.
  if (r.remaining() < *length) return std::nullopt;
  // A view into the message, not a copy. Moving the reader on does not disturb it, so it can be
  // decoded after the skip.
  const auto bytes = r.data().subspan(r.pos(), *length);
  r.skip(*length);
  if (byte_length) *byte_length = *length;
  return decode_utf8_or_latin1(bytes);
}

Outcome text_window(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::TextWindow window;
  window.window_id = f.u32();
  window.item_id = f.u16();
  window.max_length = f.u16();
  if (!f.ok) return f.failed();
  std::size_t text_bytes = 0;
  const std::size_t text_at = r.pos();
  auto text = read_lenient_text(r, &text_bytes);
  const std::size_t writer_at = r.pos();
  // A text that fails stops the ones after it from being read, so the first of the three checks
  // below that applies names the field that was really missing. The offsets are noted before each
  // read for the same reason.
  auto writer = text ? read_lenient_text(r) : std::nullopt;
  const std::size_t date_at = r.pos();
  auto date = writer ? read_lenient_text(r) : std::nullopt;
  if (!text) return cut_short(r, text_at, "the text");
  if (!writer) return cut_short(r, writer_at, "the writer");
  if (!date) return cut_short(r, date_at, "the date");
  window.text = std::move(*text);
  window.writer = std::move(*writer);
  window.date = std::move(*date);
  // Compares the bytes on the wire, not the decoded text, which can be longer since a Latin-1
  // letter such as 0xE4 becomes two bytes in UTF-8. With a maximum of 10, a text of 9 bytes is
  // writable and one of 10 is not.
  window.writable = text_bytes < window.max_length;
  model.events().send(std::move(window));
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Player state and VIP list
// ---------------------------------------------------------------------------------------------

Outcome player_stats(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::PlayerStats s;
  // The order of these statements is the order on the wire, and the widths differ from field to
  // field. Moving a line shifts the meaning of all the fields after it without raising any fault.
  s.health = f.u16();
  s.max_health = f.u16();
  s.capacity = f.u16();
  s.experience = f.u32();
  s.level = f.u16();
  s.level_progress = f.u16();
  s.mana = f.u16();
  s.max_mana = f.u16();
  s.magic_level = f.u8();
  s.magic_level_progress = f.u16();
  s.soul = f.u8();
  if (!f.ok) return f.failed();
  model.events().send(s);
  return DispatchResult::go_on();
}

Outcome player_skills(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::PlayerSkills s;
  // The order of this list is the wire order: seven skills of a level byte and a u16 progress
  // each, 21 bytes in all.
  for (SkillValue* skill : {&s.fist, &s.club, &s.sword, &s.axe, &s.distance, &s.shielding, &s.fishing}) {
    skill->level = f.u8();
    skill->progress = f.u16();
  }
  if (!f.ok) return f.failed();
  model.events().send(s);
  return DispatchResult::go_on();
}

Outcome player_icons(MessageReader& r, SessionModel& model) {
  const std::size_t at = r.pos();
  const auto icons = r.read_u8();
  if (!icons) return cut_short(r, at, "a byte");
  ev::PlayerIcons event;
  // Bit i of the byte becomes flag i, counting from the lowest bit. A byte of 5 sets flags 0 and 2
  // and clears the others.
  for (std::size_t i = 0; i < event.flags.size(); ++i) event.flags[i] = ((*icons >> i) & 1) != 0;
  model.events().send(event);
  return DispatchResult::go_on();
}

Outcome custom_a8(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto value = f.u8();
  auto text = f.str();
  if (!f.ok) return f.failed();
  model.events().send(ev::CustomA8{std::move(text), value});
  return DispatchResult::go_on();
}

Outcome outfit_window(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto outfit = f.outfit();
  const auto first = f.u16();
  const auto last = f.u16();
  if (!f.ok) return f.failed();
  model.events().send(
      ev::OutfitWindow{outfit->looktype, outfit->head, outfit->body, outfit->legs, outfit->feet, first, last});
  return DispatchResult::go_on();
}

Outcome vip_message(std::uint8_t opcode, MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto id = f.u32();
  if (!f.ok) return f.failed();
  // Only 0xD2 carries a name and an online byte. The other two consist of the id alone and say the
  // state by their opcode: 0xD3 is online, 0xD4 offline.
  if (opcode == 0xD2) {
    auto name = f.str();
    const auto online = f.u8();
    if (!f.ok) return f.failed();
    model.vip_add(VipEntry{id, std::move(name), online != 0});
  } else {
    model.vip_set_online(id, opcode == 0xD3);
  }
  return DispatchResult::go_on();
}

Outcome custom_de(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const std::uint8_t n = f.u8();
  ev::CustomDE event;
  for (std::uint8_t i = 0; f.ok && i < n; ++i) {
    IdByte entry;
    entry.id = f.u32();
    entry.value = f.u8();
    // Only the wording of the fault is changed here. The loop ends by its own test of f.ok, and
    // the check below drops the event with all its entries.
    if (!f.ok) f.in_entry(i, n);
    event.entries.push_back(entry);
  }
  if (!f.ok) return f.failed();
  model.events().send(std::move(event));
  return DispatchResult::go_on();
}

Outcome coin_balance(MessageReader& r, SessionModel& model) {
  Fields f{r};
  const auto coins = f.u32();
  const auto reserved = f.u32();
  if (!f.ok) return f.failed();
  model.events().send(ev::CoinBalance{coins, reserved});
  return DispatchResult::go_on();
}

Outcome custom_e0(MessageReader& r, SessionModel& model) {
  Fields f{r};
  ev::CustomE0 event;
  event.attack = f.u16();
  event.defense = f.u16();
  event.armor = f.u16();
  const std::uint8_t n = f.u8();
  // The same all-or-nothing reading as in custom_de: if one bonus is cut short, the attack,
  // defense and armor values are dropped with it.
  for (std::uint8_t i = 0; f.ok && i < n; ++i) {
    EquipmentBonus bonus;
    bonus.kind = f.u8();
    bonus.value = f.u16();
    if (!f.ok) f.in_entry(i, n);
    event.bonuses.push_back(bonus);
  }
  if (!f.ok) return f.failed();
  model.events().send(std::move(event));
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Window families
// ---------------------------------------------------------------------------------------------

Outcome family_message(std::uint8_t opcode, FamilyReader read, MessageReader& r, SessionModel& model) {
  // The reader gives no offset or missing field when it fails, so no Fault can be made from it.
  // The warning is written directly and is not limited, and the message is abandoned.
  auto event = read(r);
  if (!event) {
    log::warn(kTarget, "truncated Pelmora opcode 0x{:02X}; dropping the rest of this message", opcode);
    return DispatchResult::abandon();
  }
  // Only the payload goes to the sink; nothing else the reader's event holds is passed on.
  model.events().send(std::move(event->payload));
  return DispatchResult::go_on();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Opcode table
// ---------------------------------------------------------------------------------------------

Outcome dispatch_opcode(std::uint8_t opcode, MessageReader& reader, SessionModel& model, LinkState& link,
                        Clock::time_point now) {
  // A handler that serves several opcodes is given the opcode and often ends in a default branch
  // for the last of its group, so the groups here and the switches in those handlers have to be
  // changed together.
  switch (opcode) {
    // Session and world.
    case 0x14:
      return server_disconnect(reader);
    case 0x1D:
      return probe_answer(model, link, now);
    case 0x1E:
      // Only raises the flag in the link; no answer is sent from here.
      link.keep_alive_requested = true;
      return DispatchResult::go_on();
    case 0x64:
      return full_map(reader, model);
    case 0x69:
      return tile_redescription(reader, model);
    case 0x6A:
      return thing_added(reader, model);
    case 0x6B:
      return thing_changed(reader, model);
    case 0x6C:
      return thing_removed(reader, model);
    case 0x6D:
      return creature_move(reader, model);
    case 0xBF:
      return floor_down(reader, model);
    case 0xB5:
      return walk_rejected(reader, model);
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x85:
    case 0x86:
      return world_effect(opcode, reader, model);
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F:
    case 0x90:
    case 0x91:
      return creature_attribute(opcode, reader, model);

    // Containers, inventory, trade and shop.
    case 0x6E:
      return container_opened(reader, model);
    case 0x6F:
    case 0x70:
    case 0x71:
    case 0x72:
      return container_changed(opcode, reader, model);
    case 0x78:
    case 0x79:
      return inventory_changed(opcode, reader, model);
    case 0x7A:
      return shop_opened(reader, model);
    case 0x7C:
      model.events().send(ev::NpcShopClosed{});
      return DispatchResult::go_on();
    case 0x7D:
    case 0x7E:
      return trade_offered(opcode, reader, model);
    case 0x7F:
      model.events().send(ev::TradeClosed{});
      return DispatchResult::go_on();
    case 0xF0:
      return depot_items(reader, model);

    // Chat, channels and texts.
    case 0xAA:
      return speech(reader, model);
    case 0xAB:
      return channel_list(reader, model);
    case 0xAC:
    case 0xAD:
    case 0xAE:
    case 0xAF:
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB4:
      return channel_message(opcode, reader, model);
    case 0x96:
      return text_window(reader, model);
    case 0x97: {
      // A byte, a u32 and a string that nothing uses.
      Fields f{reader};
      // The values are dropped, but the reads are needed to move past them; without them these
      // bytes would be taken for opcodes.
      f.u8();
      f.u32();
      f.str();
      if (!f.ok) return f.failed();
      return DispatchResult::go_on();
    }

    // Player state and VIP list.
    case 0xA0:
      return player_stats(reader, model);
    case 0xA1:
      return player_skills(reader, model);
    case 0xA2:
      return player_icons(reader, model);
    case 0xA3:
      model.events().send(ev::TargetCancelled{});
      return DispatchResult::go_on();
    case 0xA7: {
      // Three bytes that nothing uses.
      Fields f{reader};
      f.u8();
      f.u8();
      f.u8();
      if (!f.ok) return f.failed();
      return DispatchResult::go_on();
    }
    case 0xA8:
      return custom_a8(reader, model);
    case 0xC8:
      return outfit_window(reader, model);
    case 0xD2:
    case 0xD3:
    case 0xD4:
      return vip_message(opcode, reader, model);
    case 0xDE:
      return custom_de(reader, model);
    case 0xDF:
      return coin_balance(reader, model);
    case 0xE0:
      return custom_e0(reader, model);

    default:
      // Reached only for opcodes without a case above, so a case there takes precedence over a
      // family reader. A null reader means that the opcode is unknown.
      if (const FamilyReader read = family_reader(opcode)) return family_message(opcode, read, reader, model);
      return unknown_opcode(opcode, reader);
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Warnings about broken messages
// ---------------------------------------------------------------------------------------------

void warn_fault(std::uint8_t opcode, const Fault& fault, std::size_t length, LinkState& link, Clock::time_point now) {
  const bool cut = fault.kind == Fault::Kind::CutShort;
  std::size_t suppressed = 0;
  // The two kinds are limited apart, so a run of cut messages does not hide the first refusal of
  // the same opcode.
  WarningLimit& limit = cut ? link.cut_short_warnings : link.refused_position_warnings;
  // allow() is asked first, so its clock and count move on even while warnings are switched off.
  // It fills suppressed only when it returns true, which is why the early return does not look at
  // it.
  if (!limit.allow(opcode, now, suppressed) || !logs(log::Level::Warn)) return;
  const std::string left_out = suppressed == 0
                                   ? std::string()
                                   : fmt::format(" ({} more like it in the last second were not logged)", suppressed);
  if (cut) {
    log::warn(kTarget, "server message 0x{:02X} cut short at offset {}/{}: missing {}{}", opcode, fault.offset, length,
              fault.what, left_out);
  } else {
    log::warn(kTarget, "refused server message 0x{:02X} at offset {}/{}: {}; dropping the rest of this message{}",
              opcode, fault.offset, length, fault.what, left_out);
  }
}

}  // namespace

bool WarningLimit::allow(std::uint8_t opcode, Clock::time_point now, std::size_t& suppressed) {
  Slot& slot = slots_[opcode];
  // The second is measured from the last warning let through, not from the last attempt, so a
  // steady stream of faults still gets one through about every second. With faults at 0.0, 0.4,
  // 0.9 and 1.1 seconds, the first and the last pass, and the last reports 2 suppressed.
  if (slot.last && now - *slot.last < std::chrono::seconds(1)) {
    ++slot.suppressed;
    return false;
  }
  slot.last = now;
  // Hands over the count and resets it, so each suppressed warning is reported once.
  suppressed = std::exchange(slot.suppressed, 0);
  return true;
}

DispatchResult dispatch_message(std::uint8_t opcode, MessageReader& reader, SessionModel& model, LinkState& link,
                                Clock::time_point now) {
  Outcome outcome = dispatch_opcode(opcode, reader, model, link, now);
  // The handler has finished by now, so the warning comes after any events and log lines of its
  // own. The length given is that of the whole message, which the fault's offset is measured
  // against.
  if (outcome.fault) warn_fault(opcode, *outcome.fault, reader.size(), link, now);
  // A return statement does not move a member on its own, so without the move the result and its
  // reason string would be copied.
  return std::move(outcome.result);
}

std::optional<std::string> dispatch_rest(MessageReader& reader, SessionModel& model, LinkState& link,
                                         Clock::time_point now) {
  while (reader.has_remaining()) {
    // The loop condition guarantees at least one byte, so the optional holds a value.
    const std::uint8_t opcode = *reader.read_u8();
    DispatchResult result = dispatch_message(opcode, reader, model, link, now);
    // An abandoned message looks to the caller like one read to its end: both return nothing and
    // the session goes on. Only an End result returns a string, the reason for the disconnect,
    // which may be empty, so the caller has to test the optional and not the text.
    if (result.kind == DispatchResult::Kind::AbandonMessage) break;
    if (result.kind == DispatchResult::Kind::End) return std::move(result.reason);
  }
  return std::nullopt;
}

}  // namespace kavra::net
