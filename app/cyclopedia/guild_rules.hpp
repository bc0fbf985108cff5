#pragma once
// What the guild window decides without drawing: which buttons a rank may use, when the founding,
// invitation and message-of-the-day buttons are enabled, its derived texts (the founding date, the
// player's rank, member counts) and where the member table's columns lie. Plain functions, tested
// without the toolkit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/cyclopedia/guild_state.hpp"
#include "ui/records.hpp"
#include "ui/short_text.hpp"

namespace kavra::app {

// [SECTION] Rights

// The management buttons of the member panel for the player's rank and the selected member's.
struct GuildMemberRights {
  bool promote = false;
  bool demote = false;
  bool make_leader = false;
  bool kick = false;
  friend bool operator==(const GuildMemberRights&, const GuildMemberRights&) = default;
};

// Leader: promote a member, demote a vice-leader, hand over the leadership and kick anyone below.
// Vice-leader: kick members below the vice-leaders. Members: nothing. Rank bytes other than 3 and 2
// are members, whatever their value.
GuildMemberRights guild_member_rights(std::uint8_t own_rank, std::uint8_t member_rank);

// Leaders and vice-leaders edit the message of the day and invite or withdraw invitations.
bool guild_rank_manages(std::uint8_t own_rank);

// The bottom button of the member panel: the leader disbands the guild, everyone else leaves it.
struct GuildLeaveButton {
  GuildAction action;
  std::string_view label;
};
GuildLeaveButton guild_leave_button(std::uint8_t own_rank);

// [SECTION] Buttons enabled

// A trimmed name of at least 3 bytes and enough gold in the bank; level and name rules are the
// server's decision.
bool guild_found_enabled(std::string_view found_name, const ui::NotInGuild& guild);
// The draft differs from the guild's message of the day as the box shows it, both trimmed (a
// message the server sent with a line break or blanks at its end is unchanged in a box left as it
// came), and the trimmed draft, which Save sends, fits one request.
bool guild_motd_save_enabled(std::string_view draft, std::string_view motd_shown);
// The trimmed name is not empty.
bool guild_invite_enabled(std::string_view invite_name);

// [SECTION] Texts

// "{Mon} {day}, {year}" of the whole days in `seconds` since 1970-01-01 UTC: 0 → "Jan 1, 1970".
std::string guild_founded_date(std::uint32_t seconds);

// The rank title of the first member (server order) holding the player's rank; without one "the
// Leader", "a Vice-Leader" or "a Member" by rank.
std::string_view guild_own_rank_text(const ui::InGuild& guild);

// "You are {rank}. Founded {date}."
ui::ShortText<256> guild_standing_line(const ui::InGuild& guild);

// "1 member", otherwise "{n} members" (0 included).
std::string guild_member_count_text(std::uint16_t member_count);

// How many pending invitations the panel lists; the rest are counted in "and {n} more".
inline constexpr std::size_t k_guild_pending_shown = 6;

// [SECTION] Member table columns

// One column's x range.
struct GuildColumnSpan {
  float x0 = 0.0f;
  float x1 = 0.0f;
  friend bool operator==(const GuildColumnSpan&, const GuildColumnSpan&) = default;
};

// NAME, RANK, LEVEL, VOCATION and STATUS across a table from `left` that is `width` wide: from 14
// points in, without gaps; LEVEL is 56 points and STATUS 64, and NAME, RANK and VOCATION share
// max(0, width − 28 − 120) by 2.0 : 1.4 : 1.3.
std::array<GuildColumnSpan, 5> guild_member_columns(float left, float width);

}  // namespace kavra::app
