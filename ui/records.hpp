#pragma once
// Records that the cyclopedia, guild and quest windows show and that the
// list orders of ui/list_orders.hpp sort. They carry the server's data as the
// network layer hands it over; the windows own them from then on and only the
// UI thread touches them.
//
// Plain types only: including this header costs <string>, <vector>, <variant>.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] Quests
// ---------------------------------------------------------------------------

// One mission of a quest. A goal of 0 means the mission has no counter.
struct QuestMission {
    std::string name;
    std::string description;
    std::uint32_t progress = 0;
    std::uint32_t goal = 0;
    bool completed = false;

    friend bool operator==(const QuestMission&, const QuestMission&) = default;
};

// One quest of the quest log, in the order the server sent the log.
struct QuestEntry {
    std::uint16_t quest_id = 0;
    std::string name;
    std::string levels;       // the level range, shown as "Levels <levels>"
    std::string subtitle;     // short text shown first under the name
    std::string description;
    bool completed = false;
    std::vector<QuestMission> missions;

    friend bool operator==(const QuestEntry&, const QuestEntry&) = default;
};

// ---------------------------------------------------------------------------
// [SECTION] Houses
// ---------------------------------------------------------------------------

// Values of HouseEntry::status. The network layer maps every other wire byte
// to NoOwner, so a stored status is always one of these three.
enum class HouseStatus : std::uint8_t {
    NoOwner = 0,         // no owner and no auction running
    AuctionRunning = 1,
    Owned = 2,
};

// The bounds of a house on the map, in tiles.
struct HouseArea {
    std::uint16_t x0 = 0;
    std::uint16_t y0 = 0;
    std::uint16_t x1 = 0;
    std::uint16_t y1 = 0;

    friend bool operator==(const HouseArea&, const HouseArea&) = default;
};

// One house of a town's house list.
struct HouseEntry {
    std::uint32_t id = 0;
    std::string name;
    std::uint16_t size = 0;          // square metres (the SQM column)
    std::uint8_t beds = 0;
    std::uint32_t rent = 0;          // gold
    HouseArea area;
    std::uint8_t floor_min = 0;
    std::uint8_t floor_max = 0;
    std::uint8_t entry_floor = 0;
    std::string owner;               // meaningful when owned
    std::uint8_t status = 0;         // a HouseStatus value
    std::uint64_t leading_bid = 0;   // the highest bid of a running auction
    std::uint64_t min_bid = 0;       // the least amount a bid must reach now
    std::uint32_t seconds_left = 0;  // until the auction ends, counted when the list was sent
    bool my_bid = false;             // the character holds the leading bid

    friend bool operator==(const HouseEntry&, const HouseEntry&) = default;
};

// One town of the house list's town selector.
struct HouseTown {
    std::uint32_t id = 0;
    std::string name;
    std::uint16_t house_count = 0;
    std::uint16_t auction_count = 0;

    friend bool operator==(const HouseTown&, const HouseTown&) = default;
};

// The houses of one town together with the character's auction state.
struct HouseList {
    std::uint64_t bank_balance = 0;
    std::uint32_t own_house_id = 0;     // 0 for none
    std::uint32_t my_bid_house_id = 0;  // 0 for none
    std::uint64_t my_bid_amount = 0;
    bool rent_enabled = false;
    std::vector<HouseTown> towns;
    std::uint32_t town_id = 0;          // the town whose houses follow
    std::vector<HouseEntry> houses;

    friend bool operator==(const HouseList&, const HouseList&) = default;
};

// Rows of the houses tab's SHOW filter (the byte the cyclopedia keeps).
enum class HouseShowFilter : std::uint8_t {
    All = 0,
    WithoutOwner = 1,     // every status but Owned
    AuctionsRunning = 2,
    Owned = 3,
};

// ---------------------------------------------------------------------------
// [SECTION] Guild
// ---------------------------------------------------------------------------

// Rank bytes that carry a meaning; every other value is an ordinary member.
inline constexpr std::uint8_t kGuildRankLeader = 3;
inline constexpr std::uint8_t kGuildRankViceLeader = 2;

// One member of the player's guild.
struct GuildMember {
    std::string name;
    std::uint8_t rank = 0;   // rank level: 3 leader, 2 vice-leader, other values member
    std::string rank_name;   // the server's title for the rank; the orders never read it
    std::uint16_t level = 0;
    std::string vocation;
    bool online = false;

    friend bool operator==(const GuildMember&, const GuildMember&) = default;
};

// The guild the player belongs to. `members` keeps the server's order; the
// guild window sorts a copy of it in every frame.
struct InGuild {
    std::uint32_t guild_id = 0;
    std::string name;
    std::string motd;
    std::uint32_t founded = 0;   // seconds since 1970-01-01 UTC
    std::uint8_t own_rank = 0;
    std::vector<GuildMember> members;
    std::vector<std::string> pending_invites;

    friend bool operator==(const InGuild&, const InGuild&) = default;
};

// An invitation received while the player is in no guild.
struct GuildInvitation {
    std::uint32_t guild_id = 0;
    std::string guild_name;
    std::uint16_t member_count = 0;

    friend bool operator==(const GuildInvitation&, const GuildInvitation&) = default;
};

// What the player sees while in no guild.
struct NotInGuild {
    std::vector<GuildInvitation> invitations;
    std::uint16_t required_level = 0;
    std::uint64_t found_cost = 0;
    std::uint64_t bank_balance = 0;

    friend bool operator==(const NotInGuild&, const NotInGuild&) = default;
};

// The last guild state the server sent, in one of its two forms.
using GuildInfo = std::variant<InGuild, NotInGuild>;

// ---------------------------------------------------------------------------
// [SECTION] Sortable tables
// ---------------------------------------------------------------------------

// Sort columns of the guild's member table (the value is the sort key byte).
enum class GuildColumn : std::uint8_t { Rank = 0, Name = 1, Level = 2, Vocation = 3, Status = 4 };

// Sort columns of the cyclopedia's house table.
enum class HouseColumn : std::uint8_t { House = 0, Sqm = 1, Status = 2, Bid = 3, Ends = 4 };

// Sort state of a sortable table, kept in the window's state. It changes only
// through clicks on the table's header (click_sort_header in list_orders.hpp).
struct TableSort {
    std::uint8_t sort_column = 0;   // a GuildColumn or HouseColumn value
    bool sort_descending = false;

    friend bool operator==(const TableSort&, const TableSort&) = default;
};

}  // namespace kavra::ui
