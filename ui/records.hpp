#pragma once
// Records that the cyclopedia, guild and quest windows show and that the
// list orders of ui/list_orders.hpp sort. The server's records are the network
// layer's own (net/cyclopedia.hpp, net/guild.hpp): the windows keep them as the
// session hands them over and only the UI thread touches them from then on.
// Beside them, the filters and sort states the windows keep of their own.
//
// Including this header costs the two network record headers (plain types and
// their encoders' declarations).

#include <cstdint>

#include "net/cyclopedia.hpp"
#include "net/guild.hpp"

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] Quests
// ---------------------------------------------------------------------------

// One mission of a quest. A goal of 0 means the mission has no counter.
using QuestMission = net::QuestMission;
// One quest of the quest log, in the order the server sent the log.
using QuestEntry = net::QuestEntry;

// ---------------------------------------------------------------------------
// [SECTION] Houses
// ---------------------------------------------------------------------------

// The network layer maps every status byte it does not know to Free.
using HouseStatus = net::HouseStatus;
// One house of a town's house list; its area is x1..x2, y1..y2 in tiles.
using HouseEntry = net::HouseEntry;
// One town of the house list's town selector.
using HouseTown = net::HouseTown;
// The houses of one town together with the character's auction state.
using HouseList = net::HouseList;

// Rows of the houses tab's SHOW filter (the byte the cyclopedia keeps).
enum class HouseShowFilter : std::uint8_t {
  All = 0,
  WithoutOwner = 1,  // every status but Owned
  AuctionsRunning = 2,
  Owned = 3,
};

// ---------------------------------------------------------------------------
// [SECTION] Guild
// ---------------------------------------------------------------------------

// Rank bytes that carry a meaning; every other value is an ordinary member.
inline constexpr std::uint8_t kGuildRankLeader = 3;
inline constexpr std::uint8_t kGuildRankViceLeader = 2;

// One member of the player's guild: rank 3 leader, 2 vice-leader, other values
// member; the orders never read the rank's title.
using GuildMember = net::GuildMember;
// The guild the player belongs to. `members` keeps the server's order; the
// guild window sorts a copy of it in every frame.
using InGuild = net::InGuild;
// An invitation received while the player is in no guild.
using GuildInvitation = net::GuildInvitation;
// What the player sees while in no guild.
using NotInGuild = net::NotInGuild;
// The last guild state the server sent, in one of its two forms.
using GuildInfo = net::GuildInfo;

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
  std::uint8_t sort_column = 0;  // a GuildColumn or HouseColumn value
  bool sort_descending = false;

  friend bool operator==(const TableSort&, const TableSort&) = default;
};

}  // namespace kavra::ui
