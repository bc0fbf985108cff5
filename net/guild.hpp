#pragma once
// The guild, the forge and lootboxes: the records of their server messages and the encoders of the
// guild (0xF9) and forge (0xF4) client messages.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/protocol_types.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// [SECTION] Guild

// A member's rank is one byte on the wire: 3 Leader, 2 ViceLeader, anything else a member. The byte
// is kept as read, so an unknown rank survives; the guild window's rules interpret it.
struct GuildMember {
  std::string name;
  std::uint8_t rank = 0;
  std::string rank_title;
  std::uint16_t level = 0;
  std::string vocation;
  bool online = false;
  friend bool operator==(const GuildMember&, const GuildMember&) = default;
};

struct GuildInvitation {
  std::uint32_t guild_id = 0;
  std::string guild_name;
  std::uint16_t member_count = 0;
  friend bool operator==(const GuildInvitation&, const GuildInvitation&) = default;
};

struct InGuild {
  std::uint32_t value = 0;  // stored as read
  std::string name;
  std::string message_of_the_day;
  std::uint32_t founded = 0;  // Unix seconds
  std::uint8_t own_rank = 0;
  std::vector<GuildMember> members;
  std::vector<std::string> pending_invitations;
  friend bool operator==(const InGuild&, const InGuild&) = default;
};

struct NotInGuild {
  std::vector<GuildInvitation> invitations;
  std::uint16_t required_level = 0;
  std::uint64_t founding_cost = 0;
  std::uint64_t bank_balance = 0;
  friend bool operator==(const NotInGuild&, const NotInGuild&) = default;
};

using GuildInfo = std::variant<InGuild, NotInGuild>;

// The guild request (client message 0xF9): the kind byte is the alternative's index.
namespace guild_request {
struct GuildRefresh {};
struct FoundGuild {
  std::string guild_name;
};
struct InvitePlayer {
  std::string character_name;
};
struct RevokeInvitation {
  std::string character_name;
};
struct AcceptInvitation {
  std::uint32_t guild_id = 0;
};
struct DeclineInvitation {
  std::uint32_t guild_id = 0;
};
struct LeaveGuild {};
struct KickMember {
  std::string member_name;
};
struct PromoteMember {
  std::string member_name;
};
struct DemoteMember {
  std::string member_name;
};
struct PassLeadership {
  std::string member_name;
};
struct SetMessageOfTheDay {
  std::string text;
};
struct DisbandGuild {};
}  // namespace guild_request

using GuildRequest =
    std::variant<guild_request::GuildRefresh, guild_request::FoundGuild, guild_request::InvitePlayer,
                 guild_request::RevokeInvitation, guild_request::AcceptInvitation, guild_request::DeclineInvitation,
                 guild_request::LeaveGuild, guild_request::KickMember, guild_request::PromoteMember,
                 guild_request::DemoteMember, guild_request::PassLeadership, guild_request::SetMessageOfTheDay,
                 guild_request::DisbandGuild>;

std::expected<Bytes, std::string> encode_guild_request(const GuildRequest& request);

// [SECTION] Forge

enum class ForgeOperation : std::uint8_t { Salvage = 1, Refine = 2, Reforge = 3, Fuse = 4, Transfer = 5 };

struct ForgeLine {
  bool known = false;
  std::uint8_t tier = 0;
  std::string name;
  std::string note;
  friend bool operator==(const ForgeLine&, const ForgeLine&) = default;
};

struct ForgeRequestTail {
  std::uint32_t request_number = 0;
  std::uint32_t confirmation_number = 0;
  friend bool operator==(const ForgeRequestTail&, const ForgeRequestTail&) = default;
};

// A non-empty forge outcome (kind byte not 0).
struct ForgeOutcome {
  std::uint8_t kind = 0;
  std::uint32_t forge_dust = 0;
  std::uint64_t gold = 0;
  std::uint8_t operation = 0;  // ForgeOperation value, stored as read
  std::vector<ForgeLine> lines;
  bool available = false;
  std::uint16_t dust_cost = 0;
  std::uint32_t gold_cost = 0;
  std::uint16_t dust_gain = 0;
  std::uint8_t chance = 0;
  std::string description;
  std::string status_text;
  std::uint8_t state = 0;  // 1 success, 2 failure, 3 no result; others stored unchanged
  bool reveal = false;
  std::uint16_t result_item = 0;
  std::uint8_t result_tier = 0;
  std::string result_text_a;
  std::string result_text_b;
  std::optional<ForgeRequestTail> request_tail;  // kind 2 only
  friend bool operator==(const ForgeOutcome&, const ForgeOutcome&) = default;
};

// One slot of the forge window as the forge request carries it.
struct ForgeSlotEntry {
  ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint8_t state = 0;  // 2: the slot is empty
  friend bool operator==(const ForgeSlotEntry&, const ForgeSlotEntry&) = default;
};

inline constexpr std::size_t kMaxForgeItems = 32;
inline constexpr std::uint8_t kForgeReferenceMarker = 0x54;

// 0xF4, operation, option, the item count (at most 32), 7 bytes per item (wire x, y, z and item id),
// then 0x54 and the reference when bit 0 of `reference_present` is set.
Bytes encode_forge_request(std::uint8_t operation, std::uint8_t option, const std::vector<ForgeSlotEntry>& slots,
                           std::uint32_t reference_present, std::uint32_t reference);

// [SECTION] Lootbox

struct LootboxReelItem {
  std::uint16_t item_id = 0;
  std::uint8_t tier = 0;
  std::string name;
  friend bool operator==(const LootboxReelItem&, const LootboxReelItem&) = default;
};

struct LootboxRoll {
  std::string title;
  std::vector<LootboxReelItem> reel;
  std::uint16_t prize = 0;  // index into the reel; outside it means no prize
  std::string text;
  friend bool operator==(const LootboxRoll&, const LootboxRoll&) = default;
};

}  // namespace kavra::net
