// [SECTION] Direction bytes
// [SECTION] Message builders
// [SECTION] encode_command
// [SECTION] Text budgets
// [SECTION] Logging and sending

#include "net/encode.hpp"

#include <algorithm>
#include <array>
#include <bitset>

#include <fmt/format.h>

#include "core/log.hpp"

namespace kavra::net {

namespace {

// Turns client commands into game-server requests and sends them. encode_command hands a command
// to Encoder, whose overload for that type picks the opcode and lays out the payload; the outcome
// is bytes, an empty optional when there is nothing to send, or an error text.
// send_queued_commands drains the queue in order and logs, encodes, frames and writes what it
// finds. The text budgets run the same encoder on requests with empty text and keep the measured
// sizes in function-local statics, so the limits follow the layouts.
constexpr std::string_view kLogTarget = "kavra_net::game";

// ---------------------------------------------------------------------------------------------
// [SECTION] Direction bytes
// ---------------------------------------------------------------------------------------------

// Indexed by Direction: North, East, South, West, NorthEast, SouthEast, SouthWest, NorthWest.
// 0x69 sits between the straight and the diagonal walk opcodes: it stops an auto-walk.
constexpr std::array<std::uint8_t, 8> kWalkOpcodes{0x65, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x6D};
// Covers only the four straight directions, in the same order as the walk table. dir_index can
// yield up to 7, so a diagonal must be turned away before this table is indexed.
constexpr std::array<std::uint8_t, 4> kTurnOpcodes{0x6F, 0x70, 0x71, 0x72};
// Indexed by Direction like the walk table, but the values count counter-clockwise from East: East
// 1, NorthEast 2, North 3, NorthWest 4, West 5, SouthWest 6, South 7, SouthEast 8.
constexpr std::array<std::uint8_t, 8> kAutoWalkSteps{3, 1, 7, 5, 2, 8, 6, 4};
// The step count travels in a single byte, so 255 is the largest it can state.
constexpr std::size_t kMaxAutoWalkSteps = 255;
// Ids beyond this number are left out of the request without an error.
constexpr std::size_t kMaxCustomFbIds = 100;

// The mask keeps the index within 0 to 7, so an out-of-range enum value still lands inside the
// eight-entry tables. It does not protect the four-entry turn table.
std::size_t dir_index(core::Direction d) { return static_cast<std::size_t>(d) & 7; }

// ---------------------------------------------------------------------------------------------
// [SECTION] Message builders
// ---------------------------------------------------------------------------------------------

void put_location(MessageWriter& w, const WireLocation& l) { w.u16(l.x).u16(l.y).u8(l.z); }

using Result = std::expected<std::optional<Bytes>, std::string>;

// Finishes the writer and lifts its outcome into a Result: an error text is passed on, and bytes
// are wrapped in a filled optional. The empty optional is never produced here; it is kept for
// commands that need no message.
Result done(MessageWriter&& w) {
  auto bytes = std::move(w).finish();
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return std::optional<Bytes>(std::move(*bytes));
}

// The same lifting for the encoders that return their bytes or an error directly instead of a
// writer.
Result done(std::expected<Bytes, std::string>&& bytes) {
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return std::optional<Bytes>(std::move(*bytes));
}

Result single(std::uint8_t opcode) { return std::optional<Bytes>(Bytes{opcode}); }

// The chained call is moved explicitly because done takes an rvalue. The temporary writer lives
// until the end of the full expression, so it is still valid while done reads it.
Result with_u16(std::uint8_t opcode, std::uint16_t v) { return done(std::move(MessageWriter(opcode).u16(v))); }

Result with_u32(std::uint8_t opcode, std::uint32_t v) { return done(std::move(MessageWriter(opcode).u32(v))); }

Result with_string(std::uint8_t opcode, std::string_view s) { return done(std::move(MessageWriter(opcode).string(s))); }

// The visitor behind encode_command, with one overload for each command type. std::visit needs an
// overload for every alternative, so a new command must be given one here before the code
// compiles.
struct Encoder {
  // The container index placed in the last byte of use requests that name no window of their own:
  // OpenBackpack, UseGroundItem and UseItem.
  std::uint8_t free_index;

  Result operator()(const cmd::Walk& c) const { return single(kWalkOpcodes[dir_index(c.direction)]); }
  Result operator()(const cmd::Turn& c) const {
    // A diagonal turn has no opcode, so it yields the empty optional, meaning success with nothing
    // to send. This check must come before the lookup, which would otherwise read past the four
    // turn opcodes.
    if (is_diagonal(c.direction)) return std::optional<Bytes>();
    return single(kTurnOpcodes[dir_index(c.direction)]);
  }
  Result operator()(const cmd::Logout&) const { return single(0x14); }
  Result operator()(const cmd::AutoWalk& c) const {
    // Refuses the whole request instead of shortening it. Without this check the cast below would
    // wrap the count: 300 steps would be announced as 44 while 300 step bytes followed.
    if (c.steps.size() > kMaxAutoWalkSteps) {
      return std::unexpected(fmt::format("an auto-walk of {} steps is longer than one request can carry (at most {})",
                                         c.steps.size(), kMaxAutoWalkSteps));
    }
    MessageWriter w(0x64);
    w.u8(static_cast<std::uint8_t>(c.steps.size()));
    for (auto d : c.steps) w.u8(kAutoWalkSteps[dir_index(d)]);
    return done(std::move(w));
  }
  Result operator()(const cmd::StopAutoWalk&) const { return single(0x69); }
  Result operator()(const cmd::Say& c) const {
    MessageWriter w(0x96);
    w.u8(speak_type_wire_byte(c.kind));
    // The receiver field exists only for speak types that have one. For those a missing receiver
    // is still written, as an empty string, so the text stays in its place; for other types a
    // receiver that was set is ignored.
    if (speak_type_has_receiver(c.kind)) w.string(c.receiver.value_or(std::string()));
    w.string(c.text);
    return done(std::move(w));
  }
  // Shares opcode 0x96 with Say, but a 16-bit channel number stands between the speak type and the
  // text.
  Result operator()(const cmd::SayOnChannel& c) const {
    return done(std::move(MessageWriter(0x96).u8(speak_type_wire_byte(c.kind)).u16(c.channel).string(c.text)));
  }
  Result operator()(const cmd::RequestChannels&) const { return single(0x97); }
  Result operator()(const cmd::OpenChannel& c) const { return with_u16(0x98, c.channel); }
  Result operator()(const cmd::CloseChannel& c) const { return with_u16(0x99, c.channel); }
  Result operator()(const cmd::OpenPrivateChat& c) const { return with_string(0x9A, c.name); }
  Result operator()(const cmd::ProcessReport& c) const { return with_string(0x9B, c.name); }
  Result operator()(const cmd::CloseReport& c) const { return with_string(0x9C, c.name); }
  Result operator()(const cmd::CancelReport&) const { return single(0x9D); }
  Result operator()(const cmd::CreatePrivateChannel&) const { return single(0xAA); }
  Result operator()(const cmd::InviteToChannel& c) const { return with_string(0xAB, c.name); }
  Result operator()(const cmd::ExcludeFromChannel& c) const { return with_string(0xAC, c.name); }
  Result operator()(const cmd::WriteText& c) const {
    return done(std::move(MessageWriter(0x89).u32(c.window_id).string(c.text)));
  }
  Result operator()(const cmd::NpcBuy& c) const {
    return done(std::move(MessageWriter(0x7A).u16(c.item_id).u8(c.subtype).u16(c.amount).u8(c.flag_a).u8(c.flag_b)));
  }
  Result operator()(const cmd::NpcSell& c) const {
    return done(std::move(MessageWriter(0x7B).u16(c.item_id).u8(c.subtype).u16(c.amount).u8(c.flag)));
  }
  Result operator()(const cmd::NpcSellFromDepot& c) const {
    return done(std::move(MessageWriter(0xF0).u16(c.item_id).u8(c.subtype).u16(c.amount)));
  }
  Result operator()(const cmd::OpenBackpack& c) const {
    // The backpack is inventory slot index 2.
    return std::optional<Bytes>(build_use_item(ItemLocation::inventory(2), c.item_id, free_index));
  }
  Result operator()(const cmd::CloseContainer& c) const { return single_with_byte(0x87, c.container); }
  Result operator()(const cmd::ContainerUp& c) const { return single_with_byte(0x88, c.container); }
  // Only the source is sent with an item id and a stack position. The destination is a bare
  // location, so its stackpos is dropped, and the count closes the message.
  Result operator()(const cmd::MoveThing& c) const {
    const auto from = wire_location(c.from);
    const auto to = wire_location(c.to);
    MessageWriter w(0x78);
    put_location(w, from);
    w.u16(c.item_id).u8(from.stackpos);
    put_location(w, to);
    w.u8(c.count);
    return done(std::move(w));
  }
  Result operator()(const cmd::Attack& c) const { return with_u32(0xA1, c.creature_id); }
  Result operator()(const cmd::CancelAttackFollow&) const { return single(0xBE); }
  Result operator()(const cmd::SetFightModes& c) const {
    return done(std::move(MessageWriter(0xA0).u8(c.stance).u8(c.chase).u8(c.secure ? 1 : 0)));
  }
  Result operator()(const cmd::UseGroundItem& c) const {
    return std::optional<Bytes>(build_use_item(ItemLocation::ground(c.position, c.stackpos), c.item_id, free_index));
  }
  Result operator()(const cmd::Look& c) const {
    const auto l = wire_location(c.location);
    MessageWriter w(0x8C);
    put_location(w, l);
    w.u16(c.item_id).u8(l.stackpos);
    return done(std::move(w));
  }
  // Both ends are described in full, each as location, item id and stack position, source first.
  Result operator()(const cmd::UseWith& c) const {
    const auto from = wire_location(c.from);
    const auto to = wire_location(c.to);
    MessageWriter w(0x83);
    put_location(w, from);
    w.u16(c.from_item_id).u8(from.stackpos);
    put_location(w, to);
    w.u16(c.to_item_id).u8(to.stackpos);
    return done(std::move(w));
  }
  Result operator()(const cmd::UseOnCreature& c) const {
    const auto l = wire_location(c.location);
    MessageWriter w(0x84);
    put_location(w, l);
    w.u16(c.item_id).u8(l.stackpos).u32(c.creature_id);
    return done(std::move(w));
  }
  Result operator()(const cmd::RotateItem& c) const {
    const auto l = wire_location(ItemLocation::ground(c.position, c.stackpos));
    MessageWriter w(0x85);
    put_location(w, l);
    w.u16(c.item_id).u8(l.stackpos);
    return done(std::move(w));
  }
  Result operator()(const cmd::Follow& c) const { return with_u32(0xA2, c.creature_id); }
  Result operator()(const cmd::RequestOutfit&) const { return single(0xD2); }
  Result operator()(const cmd::SetOutfit& c) const {
    return done(std::move(MessageWriter(0xD3).u16(c.look_type).u8(c.head).u8(c.body).u8(c.legs).u8(c.feet)));
  }
  Result operator()(const cmd::AddVip& c) const { return with_string(0xDC, c.name); }
  Result operator()(const cmd::RemoveVip& c) const { return with_u32(0xDD, c.creature_id); }
  Result operator()(const cmd::UseItem& c) const {
    return std::optional<Bytes>(build_use_item(c.location, c.item_id, free_index));
  }
  // Puts the window chosen by the command in the last byte, where UseItem puts the free index.
  Result operator()(const cmd::UseItemInWindow& c) const {
    return std::optional<Bytes>(build_use_item(c.location, c.item_id, c.container));
  }
  // The container number is used twice: with the slot it tells where the item lies, and in the
  // last byte it is the index the request names.
  Result operator()(const cmd::OpenContainerInWindow& c) const {
    return std::optional<Bytes>(build_use_item(ItemLocation::container(c.container, c.slot), c.item_id, c.container));
  }
  Result operator()(const cmd::RequestTrade& c) const {
    const auto l = wire_location(c.location);
    MessageWriter w(0x7D);
    put_location(w, l);
    w.u16(c.item_id).u8(l.stackpos).u32(c.partner_id);
    return done(std::move(w));
  }
  Result operator()(const cmd::LookInTrade& c) const {
    return done(std::move(MessageWriter(0x7E).u8(c.side).u8(c.index)));
  }
  Result operator()(const cmd::AcceptTrade&) const { return single(0x7F); }
  Result operator()(const cmd::CloseTrade&) const { return single(0x80); }
  Result operator()(const cmd::OpenStore&) const { return single(0xFA); }
  Result operator()(const cmd::StoreBuy& c) const { return done(encode_store_buy(c.offer_id, c.text)); }
  Result operator()(const cmd::SendCoins& c) const { return done(encode_send_coins(c.recipient, c.amount)); }
  Result operator()(const cmd::PixRequest& c) const {
    return std::optional<Bytes>(encode_pix_request(c.kind, c.package_id));
  }
  Result operator()(const cmd::CustomFB& c) const {
    // Count and loop both use the shortened number, so they agree: of 130 ids the message
    // announces 100 and carries the first 100. Unlike an auto-walk that is too long, this is no
    // error.
    const std::size_t n = std::min(c.ids.size(), kMaxCustomFbIds);
    MessageWriter w(0xFB);
    w.u8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) w.u32(c.ids[i]);
    return done(std::move(w));
  }
  Result operator()(const cmd::CyclopediaRequest& c) const { return done(encode_cyclopedia_request(c.request)); }
  Result operator()(const cmd::ForgeRequest& c) const {
    return std::optional<Bytes>(encode_forge_request(c.operation, c.option, c.slots, c.reference_present, c.reference));
  }
  Result operator()(const cmd::LootboxDone&) const { return single(0xF5); }
  Result operator()(const cmd::HintRead& c) const { return with_u16(0xF6, c.hint_id); }
  Result operator()(const cmd::MarketRequest& c) const {
    return std::optional<Bytes>(encode_market_request(c.request));
  }
  Result operator()(const cmd::GuildRequest& c) const { return done(encode_guild_request(c.request)); }
  Result operator()(const cmd::InviteToParty& c) const { return with_u32(0xA3, c.creature_id); }
  Result operator()(const cmd::JoinParty& c) const { return with_u32(0xA4, c.leader_id); }
  Result operator()(const cmd::RevokePartyInvitation& c) const { return with_u32(0xA5, c.creature_id); }
  Result operator()(const cmd::PassPartyLeadership& c) const { return with_u32(0xA6, c.creature_id); }
  Result operator()(const cmd::LeaveParty&) const { return single(0xA7); }
  Result operator()(const cmd::SetSharedExperience& c) const { return single_with_byte(0xA8, c.enabled ? 1 : 0); }

  // Builds the two bytes directly, so no writer is involved and there is no failure to pass on.
  static Result single_with_byte(std::uint8_t opcode, std::uint8_t b) { return std::optional<Bytes>(Bytes{opcode, b}); }
};

// Gives a bracketed, comma-separated list for the log; no steps give "[]".
std::string steps_text(const std::vector<core::Direction>& steps) {
  std::string out = "[";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i) out += ", ";
    out += core::debug_text(steps[i]);
  }
  out += "]";
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] encode_command
// ---------------------------------------------------------------------------------------------

Bytes build_use_item(const ItemLocation& location, std::uint16_t item_id, std::uint8_t container_index) {
  const auto l = wire_location(location);
  Bytes out;
  out.reserve(10);
  // The 16-bit fields go out low byte first, so item id 0x0B26 becomes 0x26, 0x0B. The layout is
  // fixed at ten bytes: opcode, x, y, z, item id, stack position and container index.
  out = {0x82, std::uint8_t(l.x),     std::uint8_t(l.x >> 8),     std::uint8_t(l.y), std::uint8_t(l.y >> 8),
         l.z,  std::uint8_t(item_id), std::uint8_t(item_id >> 8), l.stackpos,        container_index};
  return out;
}

// Finds the lowest index not in use: with 0, 1 and 3 open it returns 2. The order of the input and
// duplicates in it make no difference.
std::uint8_t free_container_index(std::span<const std::uint8_t> open_indices) {
  std::bitset<256> open;
  // The indices are bytes, so they always fit the 256 bits and set cannot throw.
  for (auto i : open_indices) open.set(i);
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (!open.test(i)) return static_cast<std::uint8_t>(i);
  }
  // Reached only when all 256 indices are open, so a result of 0 does not by itself mean that
  // window 0 is closed.
  return 0;
}

// Callers have two things to test: the expected, for a command that cannot be encoded, and then
// the optional inside it, which is empty when the command needs no message. The bytes are the bare
// payload; framing comes later, in send_queued_commands.
std::expected<std::optional<Bytes>, std::string> encode_command(const ClientCommand& command,
                                                                std::uint8_t free_container_index) {
  return std::visit(Encoder{free_container_index}, command);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Text budgets
// ---------------------------------------------------------------------------------------------

namespace {

// A message's own bytes are those of its request with an empty text (and an empty receiver's name,
// whose bytes the message then carries as they are): the encoder that writes the request measures
// them once, so a budget follows any change to its layout, and asking for one later costs nothing.
std::size_t measured_size(const ClientCommand& without_text) {
  const auto message = encode_command(without_text, 0);
  // If the empty request cannot be encoded or yields no message, its size counts as a full frame,
  // which room_after turns into a budget of 0.
  return message && *message ? (*message)->size() : kMaxFramePayload;
}

// The comparison comes first because the sizes are unsigned: subtracting a larger fixed size would
// wrap to a huge budget. The result is also capped at what one wire string can hold, even when the
// frame has more room.
std::size_t room_after(std::size_t fixed) {
  return fixed >= kMaxFramePayload ? 0 : std::min(kMaxFramePayload - fixed, kMaxWireString);
}

}  // namespace

// Gives how much text still fits beside this speak type and receiver. The kind indexes the table
// unchecked, so it must be one of the kSpeakTypeCount values.
std::size_t say_text_budget(SpeakType kind, std::string_view receiver) {
  // Filled on the first call with one size per speak type, since the layout depends on whether the
  // type has a receiver. Initialisation of a local static is thread-safe.
  static const std::array<std::size_t, kSpeakTypeCount> fixed = [] {
    std::array<std::size_t, kSpeakTypeCount> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      sizes[i] = measured_size(cmd::Say{static_cast<SpeakType>(i), std::string(), std::string()});
    }
    return sizes;
  }();
  // Mirrors the encoder, which leaves the receiver out for types without one, so a name passed for
  // them costs nothing.
  const std::size_t name = speak_type_has_receiver(kind) ? receiver.size() : 0;
  // A name too long for a wire string could not be sent at all, so no text fits with it.
  if (name > kMaxWireString) return 0;
  // The measured size already includes the framing of an empty name, so only the name's own bytes
  // are added: a measured 6 and a 5-byte name leave what remains after 11.
  return room_after(fixed[static_cast<std::size_t>(kind)] + name);
}

std::size_t say_on_channel_text_budget() {
  // Default values serve for measuring because the speak type and channel have a fixed width
  // whatever they hold.
  static const std::size_t fixed = measured_size(cmd::SayOnChannel{});
  return room_after(fixed);
}

std::size_t write_text_budget() {
  static const std::size_t fixed = measured_size(cmd::WriteText{});
  return room_after(fixed);
}

std::size_t guild_motd_text_budget() {
  static const std::size_t fixed = measured_size(cmd::GuildRequest{guild_request::SetMessageOfTheDay{}});
  return room_after(fixed);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Logging and sending
// ---------------------------------------------------------------------------------------------

void log_command(const ClientCommand& command) {
  // Only walking, turning, auto-walking and logout leave a line; other commands, among them those
  // carrying chat text, pass without one.
  if (auto* c = std::get_if<cmd::Walk>(&command)) {
    log::debug(kLogTarget, "sending walk command: {}", core::debug_text(c->direction));
  } else if (auto* t = std::get_if<cmd::Turn>(&command)) {
    // A diagonal turn is never sent, so no line may claim that it was.
    if (!is_diagonal(t->direction)) log::debug(kLogTarget, "sending turn command: {}", core::debug_text(t->direction));
  } else if (std::holds_alternative<cmd::Logout>(command)) {
    log::info(kLogTarget, "sending logout request (0x14)");
  } else if (auto* a = std::get_if<cmd::AutoWalk>(&command)) {
    log::debug(kLogTarget, "sending autowalk batch: {} step(s) {}", a->steps.size(), steps_text(a->steps));
  } else if (std::holds_alternative<cmd::StopAutoWalk>(command)) {
    log::debug(kLogTarget, "sending stop-autowalk (0x69)");
  }
}

// Runs until the queue yields nothing, which counts as success. A command that cannot be encoded
// or framed is dropped with a warning and the next one is tried; a failed write ends the loop with
// its error and leaves the remaining commands queued. All commands of one run get the same
// free_container_index.
std::expected<void, std::string> send_queued_commands(core::Receiver<ClientCommand>& commands, const SessionKey& key,
                                                      std::uint8_t free_container_index, const FrameSink& write) {
  for (;;) {
    auto next = commands.try_recv();
    if (!next) return {};
    const ClientCommand& command = *next;
    if (auto* t = std::get_if<cmd::Turn>(&command); t && is_diagonal(t->direction)) continue;
    // Logged before encoding, so an auto-walk that is too long shows its "sending" line first and
    // the warning after it.
    log_command(command);
    auto message = encode_command(command, free_container_index);
    if (!message) {
      log::warn(kLogTarget, "dropping a request that cannot be sent: {}", message.error());
      continue;
    }
    // Success without bytes means there is nothing to send. This has to be tested before the
    // optional is dereferenced for framing.
    if (!*message) continue;
    auto frame = write_frame(key, **message);
    if (!frame) {
      log::warn(kLogTarget, "dropping a request that cannot be sent: {}", frame.error());
      continue;
    }
    // The sink's failure is the only error handed to the caller. The command just taken from the
    // queue is not put back.
    if (auto written = write(*frame); !written) return std::unexpected(std::move(written.error()));
  }
}

}  // namespace kavra::net
