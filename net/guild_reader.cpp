/*
 * Decodes guild, forge and lootbox payloads into events. A parse function reads the leading bytes,
 * fills the event's record in place through the small read helpers, and moves the finished event
 * out. The helpers chain their field reads with &&, so the operand order is the wire order and the
 * first short read stops the chain. Nothing is shared between calls but the position of the
 * message reader, which moves forward with what was read.
 */
#include "net/guild_reader.hpp"

#include <utility>
#include <vector>

#include "net/cyclopedia_fields.hpp"

// Index:
//   [SECTION] Guild
//   [SECTION] Forge
//   [SECTION] Lootbox

namespace kavra::net {

using family::event_of;
using family::field;
using family::list;

namespace {

// The fewest bytes each entry takes on the wire; they bound how much room a count may reserve.
constexpr std::size_t kGuildMemberMin = 2 + 1 + 2 + 2 + 2 + 1;
// A string counts as its two length bytes here, since its text may be empty: id 4, name 2, member
// count 2 give 8.
constexpr std::size_t kGuildInvitationMin = 4 + 2 + 2;
constexpr std::size_t kForgeLineMin = 1 + 1 + 2 + 2;
// A reel item named "Orb" takes 8 bytes, an unnamed one 5, so 50 remaining bytes hold at most 10
// items whatever the count claims.
constexpr std::size_t kReelItemMin = 2 + 1 + 2;

constexpr std::uint8_t kForgeKindEmpty = 0;
constexpr std::uint8_t kForgeKindQuote = 2;

// ---------------------------------------------------------------------------------------------
// [SECTION] Guild
// ---------------------------------------------------------------------------------------------

bool read_member(MessageReader& r, GuildMember& m) {
  return field(r, m.name) && field(r, m.rank) && field(r, m.rank_title) && field(r, m.level) && field(r, m.vocation) &&
         field(r, m.online);
}

bool read_invitation(MessageReader& r, GuildInvitation& i) {
  return field(r, i.guild_id) && field(r, i.guild_name) && field(r, i.member_count);
}

bool read_in_guild(MessageReader& r, InGuild& g) {
  // The members are counted by two bytes but the pending invitations by one, so swapping the count
  // types would shift every later read.
  return field(r, g.value) && field(r, g.name) && field(r, g.message_of_the_day) && field(r, g.founded) &&
         field(r, g.own_rank) && list<std::uint16_t>(r, g.members, kGuildMemberMin, read_member) &&
         family::string_list<std::uint8_t>(r, g.pending_invitations);
}

bool read_not_in_guild(MessageReader& r, NotInGuild& g) {
  return list<std::uint8_t>(r, g.invitations, kGuildInvitationMin, read_invitation) && field(r, g.required_level) &&
         field(r, g.founding_cost) && field(r, g.bank_balance);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Forge
// ---------------------------------------------------------------------------------------------

bool read_forge_line(MessageReader& r, ForgeLine& line) {
  return field(r, line.known) && field(r, line.tier) && field(r, line.name) && field(r, line.note);
}

// Everything after the kind byte of a non-empty outcome.
bool read_forge_outcome(MessageReader& r, ForgeOutcome& o) {
  // These fields are common to each non-empty kind; the tail that depends on the kind can only be
  // read after them.
  if (!(field(r, o.forge_dust) && field(r, o.gold) && field(r, o.operation) &&
        list<std::uint8_t>(r, o.lines, kForgeLineMin, read_forge_line) && field(r, o.available) &&
        field(r, o.dust_cost) && field(r, o.gold_cost) && field(r, o.dust_gain) && field(r, o.chance) &&
        field(r, o.description) && field(r, o.status_text) && field(r, o.state) && field(r, o.reveal) &&
        field(r, o.result_item) && field(r, o.result_tier) && field(r, o.result_text_a) && field(r, o.result_text_b))) {
    return false;
  }
  if (o.kind == kForgeKindQuote) {
    // The tail is engaged before it is read; if it is cut short, the caller drops the whole
    // outcome with it.
    ForgeRequestTail& tail = o.request_tail.emplace();
    return field(r, tail.request_number) && field(r, tail.confirmation_number);
  }
  return true;
}

}  // namespace

std::optional<NetEvent> parse_guild_info(MessageReader& reader) {
  bool in_guild = false;
  if (!field(reader, in_guild)) return std::nullopt;
  ev::GuildInfo out;
  if (in_guild) {
    // emplace selects the variant's alternative and hands back a reference to it, so the record is
    // filled inside the event without a copy.
    if (!read_in_guild(reader, out.info.emplace<InGuild>())) return std::nullopt;
  } else {
    if (!read_not_in_guild(reader, out.info.emplace<NotInGuild>())) return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_forge_result(MessageReader& reader) {
  std::uint8_t kind = 0;
  if (!field(reader, kind)) return std::nullopt;
  ev::ForgeResult out;
  if (kind != kForgeKindEmpty) {
    ForgeOutcome& outcome = out.outcome.emplace();
    // The kind must be stored before the call below, because read_forge_outcome tests it to decide
    // whether a tail follows.
    outcome.kind = kind;
    if (!read_forge_outcome(reader, outcome)) return std::nullopt;
  }
  return event_of(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Lootbox
// ---------------------------------------------------------------------------------------------

namespace {

bool read_reel_item(MessageReader& r, LootboxReelItem& item) {
  return field(r, item.item_id) && field(r, item.tier) && field(r, item.name);
}

}  // namespace

std::optional<NetEvent> parse_lootbox_reward(MessageReader& reader) {
  ev::LootboxReward out;
  // An alias into the event, not a copy; it must not be used once the event is moved out.
  LootboxRoll& roll = out.roll;
  if (!(field(reader, roll.title) && list<std::uint16_t>(reader, roll.reel, kReelItemMin, read_reel_item) &&
        field(reader, roll.prize) && field(reader, roll.text))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

}  // namespace kavra::net
