/*
 * Holds the guild window's decisions apart from its drawing: who may do what, which buttons are
 * enabled, how facts are worded and where the table's columns lie. The functions compute from
 * their arguments and keep no state, so the window can ask them on each frame. Rights are compared
 * through standing(), which first brings unknown rank bytes down to an ordinary member's.
 */
#include "app/cyclopedia/guild_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/text.hpp"
#include "net/encode.hpp"

namespace kavra::app {

namespace {

namespace gr = net::guild_request;

bool is_leader(std::uint8_t rank) { return rank == ui::kGuildRankLeader; }
bool is_vice_leader(std::uint8_t rank) { return rank == ui::kGuildRankViceLeader; }

// The rank as the rights compare it. A byte above the leader's is an ordinary member, not someone
// above the leader: compared as read, it would let a member kick the leader.
std::uint8_t standing(std::uint8_t rank) {
  // 0 stays 0 and any other byte that is neither leader nor vice-leader becomes 1, so 200 counts
  // as 1.
  return is_leader(rank) || is_vice_leader(rank) ? rank : std::min<std::uint8_t>(rank, 1);
}

}  // namespace

// [SECTION] Rights

GuildMemberRights guild_member_rights(std::uint8_t own_rank, std::uint8_t member_rank) {
  own_rank = standing(own_rank);
  member_rank = standing(member_rank);
  // Strictly below, so equals have no rights over each other: a vice-leader cannot kick another
  // one, and the leader's own row offers nothing.
  const bool below = member_rank < own_rank;
  GuildMemberRights rights;
  // Stops short of the vice-leaders, whose only way up is make_leader.
  rights.promote = is_leader(own_rank) && below && member_rank < ui::kGuildRankViceLeader;
  rights.demote = is_leader(own_rank) && below && is_vice_leader(member_rank);
  rights.make_leader = is_leader(own_rank) && below;
  rights.kick = guild_rank_manages(own_rank) && below;
  return rights;
}

// standing() leaves its own results unchanged, so a rank already converted may be passed in.
bool guild_rank_manages(std::uint8_t own_rank) { return standing(own_rank) >= ui::kGuildRankViceLeader; }

GuildLeaveButton guild_leave_button(std::uint8_t own_rank) {
  if (is_leader(own_rank)) return {gr::DisbandGuild{}, "Disband guild"};
  return {gr::LeaveGuild{}, "Leave guild"};
}

// [SECTION] Buttons enabled

bool guild_found_enabled(std::string_view found_name, const ui::NotInGuild& guild) {
  // The length is counted in bytes after trimming: " ab " counts 2 and keeps the button off. The
  // required level takes no part here.
  return core::trim(found_name).size() >= 3 && guild.bank_balance >= guild.founding_cost;
}

bool guild_motd_save_enabled(std::string_view draft, std::string_view motd_shown) {
  const std::string_view sent = core::trim(draft);
  // Both sides are trimmed, so spaces added at the ends do not enable Save. An emptied draft
  // differs from a non-empty message and can be saved.
  return sent != core::trim(motd_shown) && sent.size() <= net::guild_motd_text_budget();
}

bool guild_invite_enabled(std::string_view invite_name) { return !core::trim(invite_name).empty(); }

// [SECTION] Texts

std::string guild_founded_date(std::uint32_t seconds) {
  static constexpr std::array<std::string_view, 12> k_months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Whole days since 1970 in UTC, the rest of the day dropped: 2678400 seconds are 31 days and
  // give "Feb 1, 1970".
  const std::chrono::sys_days day{std::chrono::days{seconds / 86400u}};
  const std::chrono::year_month_day date{day};
  return fmt::format("{} {}, {}", k_months[static_cast<unsigned>(date.month()) - 1], static_cast<unsigned>(date.day()),
                     static_cast<int>(date.year()));
}

// The first member with the player's rank lends its title; the fixed words serve when none has it,
// as with an empty list. The view may point into guild.members, so it must not outlive the guild.
std::string_view guild_own_rank_text(const ui::InGuild& guild) {
  const auto same_rank = [&](const ui::GuildMember& member) { return member.rank == guild.own_rank; };
  if (const auto found = std::ranges::find_if(guild.members, same_rank); found != guild.members.end()) {
    return found->rank_title;
  }
  if (is_leader(guild.own_rank)) return "the Leader";
  if (is_vice_leader(guild.own_rank)) return "a Vice-Leader";
  return "a Member";
}

ui::ShortText<256> guild_standing_line(const ui::InGuild& guild) {
  return ui::ShortText<256>("You are {}. Founded {}.", guild_own_rank_text(guild), guild_founded_date(guild.founded));
}

std::string guild_member_count_text(std::uint16_t member_count) {
  if (member_count == 1) return "1 member";
  return fmt::format("{} members", member_count);
}

// [SECTION] Member table columns

std::array<GuildColumnSpan, 5> guild_member_columns(float left, float width) {
  constexpr float k_inset = 14.0f;
  constexpr float k_level = 56.0f;
  constexpr float k_status = 64.0f;
  constexpr float k_weight_sum = 2.0f + 1.4f + 1.3f;
  // What the insets and the two fixed columns leave, shared by weight. A width of 618 leaves 470,
  // giving 200, 140 and 130; with left at 0 the columns start at 14, 214, 354, 410 and 540. Under
  // 148 the shared columns shrink to nothing and the fixed ones keep their size.
  const float shared = std::max(0.0f, width - 2 * k_inset - (k_level + k_status));
  const std::array<float, 5> widths = {2.0f * shared / k_weight_sum, 1.4f * shared / k_weight_sum, k_level,
                                       1.3f * shared / k_weight_sum, k_status};
  std::array<GuildColumnSpan, 5> columns;
  float x = left + k_inset;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i] = {x, x + widths[i]};
    x += widths[i];
  }
  return columns;
}

}  // namespace kavra::app
