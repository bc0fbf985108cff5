// What the guild window decides without drawing: rights by rank, the enabled buttons, its texts and
// the member table's columns.
#include "app/cyclopedia/guild_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/encode.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;
namespace gr = net::guild_request;

// Each row pairs the player's rank with the selected member's and expects the complete set of four
// rights, so a right granted by mistake fails as surely as a missing one.
TEST(GuildRights, ByThePlayersRankAndTheSelectedMembers) {
  struct Case {
    std::uint8_t own;
    std::uint8_t member;
    GuildMemberRights rights;  // promote, demote, make leader, kick
  };
  // Rank 2 may only kick, and only members below it: against 2 or 3 it gets nothing. Rank 3
  // promotes ordinary members and demotes rank 2, but has no rights over another 3.
  const std::vector<Case> cases = {
      {1, 0, {false, false, false, false}},
      {1, 1, {false, false, false, false}},
      {1, 3, {false, false, false, false}},
      {2, 1, {false, false, false, true}},
      {2, 0, {false, false, false, true}},
      {2, 2, {false, false, false, false}},
      {2, 3, {false, false, false, false}},
      {3, 1, {true, false, true, true}},
      {3, 0, {true, false, true, true}},
      {3, 2, {false, true, true, true}},
      {3, 3, {false, false, false, false}},
      // A rank byte above 3 is an ordinary member: it manages nothing, and the leader manages it.
      {7, 1, {false, false, false, false}},
      {3, 7, {true, false, true, true}},
  };
  for (const Case& c : cases) {
    // The casts make a failure print the ranks as numbers; a std::uint8_t would stream as a
    // character.
    EXPECT_EQ(guild_member_rights(c.own, c.member), c.rights) << "own " << int(c.own) << ", member " << int(c.member);
  }
  // Managing belongs to exactly ranks 2 and 3. A plain "at least 2" check would let the unknown
  // rank 4 through.
  EXPECT_FALSE(guild_rank_manages(1));
  EXPECT_TRUE(guild_rank_manages(2));
  EXPECT_TRUE(guild_rank_manages(3));
  EXPECT_FALSE(guild_rank_manages(4));
}

TEST(GuildRights, TheLeaderDisbandsEveryoneElseLeaves) {
  EXPECT_TRUE(std::holds_alternative<gr::DisbandGuild>(guild_leave_button(3).action));
  EXPECT_EQ(guild_leave_button(3).label, "Disband guild");
  // Ranks 0 and 4 get the same button as a plain member, so an unexpected rank byte never offers
  // to disband.
  for (const std::uint8_t rank : {0, 1, 2, 4}) {
    EXPECT_TRUE(std::holds_alternative<gr::LeaveGuild>(guild_leave_button(rank).action));
    EXPECT_EQ(guild_leave_button(rank).label, "Leave guild");
  }
}

TEST(GuildButtons, FoundingNeedsThreeTrimmedBytesAndTheCost) {
  struct Case {
    const char* name;
    std::uint64_t bank;
    bool enabled;
  };
  // The length counts after trimming: the tab (1 byte) and U+3000 (3 bytes in UTF-8) before "ab"
  // make 6 bytes, yet only 2 remain. A bank of exactly the cost is enough, one less is not.
  const std::vector<Case> cases = {
      {"ab", 1000, false}, {" ab ", 1000, false}, {"abc", 1000, true},         {" abc ", 1000, true},
      {"abc", 999, false}, {"abc", 0, false},     {"\t\u3000ab", 1000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guild_found_enabled(c.name, fx::outside(c.bank, 1000)), c.enabled) << '"' << c.name << "\" " << c.bank;
  }
}

TEST(GuildButtons, SaveNeedsAChangedTrimmedTextAndInviteANonEmptyOne) {
  EXPECT_FALSE(guild_motd_save_enabled("Raid at 8", "Raid at 8"));
  EXPECT_FALSE(guild_motd_save_enabled("  Raid at 8 ", "Raid at 8"));
  EXPECT_TRUE(guild_motd_save_enabled("Raid at 9", "Raid at 8"));
  // Clearing an existing message is a change that can be saved, while blanks over an already empty
  // one trim to no change.
  EXPECT_TRUE(guild_motd_save_enabled("", "Raid at 8"));
  EXPECT_FALSE(guild_motd_save_enabled(" ", ""));
  // The message as the box shows it, left as it came, with a line break or blanks at either end.
  EXPECT_FALSE(guild_motd_save_enabled("Raid at 8\n", "Raid at 8\n"));
  // Comparing only the trimmed draft with the raw message would see a change here, as the message
  // itself has blanks at its ends.
  EXPECT_FALSE(guild_motd_save_enabled(" Raid at 8 ", " Raid at 8 "));
  // Save sends no more than its request carries.
  const std::size_t budget = net::guild_motd_text_budget();
  EXPECT_TRUE(guild_motd_save_enabled(std::string(budget, 'x'), ""));
  // The limit applies to the trimmed text: budget + 1 bytes pass when the last one is a blank.
  EXPECT_TRUE(guild_motd_save_enabled(std::string(budget, 'x') + " ", ""));
  EXPECT_FALSE(guild_motd_save_enabled(std::string(budget + 1, 'x'), ""));
  EXPECT_FALSE(guild_invite_enabled(""));
  EXPECT_FALSE(guild_invite_enabled("  "));
  EXPECT_TRUE(guild_invite_enabled(" a "));
}

TEST(GuildTexts, TheFoundingDateCountsWholeDays) {
  struct Case {
    std::uint32_t seconds;
    const char* date;
  };
  // 86399 is the last second of day 0 and 86400 the first of day 1. The others cover a leap day in
  // a century year, the end of a 365-day year and the largest 32-bit value, which a signed 32-bit
  // count could not hold.
  const std::vector<Case> cases = {
      {0, "Jan 1, 1970"},          {86399, "Jan 1, 1970"},       {86400, "Jan 2, 1970"},
      {951782400, "Feb 29, 2000"}, {1700000000, "Nov 14, 2023"}, {4294967295u, "Feb 7, 2106"},
      {31535999, "Dec 31, 1970"},
  };
  for (const Case& c : cases) EXPECT_EQ(guild_founded_date(c.seconds), c.date) << c.seconds;
}

TEST(GuildTexts, ThePlayersRankComesFromTheFirstMemberHoldingIt) {
  std::vector<ui::GuildMember> members = fx::five_members();
  members[3].rank_title = "Right Hand";
  // A title found in the member list is used as it stands; the texts for an empty list below bring
  // their own article.
  EXPECT_EQ(guild_own_rank_text(fx::guild(2, members)), "Right Hand");
  EXPECT_EQ(guild_own_rank_text(fx::guild(3, {})), "the Leader");
  EXPECT_EQ(guild_own_rank_text(fx::guild(2, {})), "a Vice-Leader");
  EXPECT_EQ(guild_own_rank_text(fx::guild(1, {})), "a Member");
  // No listed member holds rank 9, so the text falls back to the one for ordinary members.
  EXPECT_EQ(guild_own_rank_text(fx::guild(9, members)), "a Member");
  ui::InGuild later = fx::guild(1, {}, "");
  later.founded = 86400;
  EXPECT_EQ(guild_standing_line(later).view(), "You are a Member. Founded Jan 2, 1970.");
}

TEST(GuildTexts, MemberCounts) {
  EXPECT_EQ(guild_member_count_text(1), "1 member");
  EXPECT_EQ(guild_member_count_text(0), "0 members");
  EXPECT_EQ(guild_member_count_text(2), "2 members");
  EXPECT_EQ(guild_member_count_text(65535), "65535 members");
}

TEST(GuildColumns, WeightedColumnsShareWhatTheFixedOnesLeave) {
  // The width is 28 for a margin of 14 on either side, 120 for the fixed columns (56 + 64) and 470
  // for the weighted ones, which split it into 200, 140 and 130.
  const std::array<GuildColumnSpan, 5> wide = guild_member_columns(100, 28 + 120 + 470);
  EXPECT_FLOAT_EQ(wide[0].x0, 114);
  const std::array<float, 5> widths = {200, 140, 56, 130, 64};
  // Columns touch: each must start where the widths before it end, beginning at 100 + 14.
  float x = 114;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    EXPECT_NEAR(wide[i].x0, x, 1e-3) << i;
    EXPECT_NEAR(wide[i].x1 - wide[i].x0, widths[i], 1e-3) << i;
    x += widths[i];
  }
  // Too narrow for the fixed columns: the weighted ones get nothing, never a negative width.
  const std::array<GuildColumnSpan, 5> narrow = guild_member_columns(0, 100);
  // 100 - 28 - 120 leaves -48, which counts as 0. The fixed columns keep their widths, so the last
  // one ends at 134, beyond the 100 available.
  EXPECT_FLOAT_EQ(narrow[0].x1 - narrow[0].x0, 0);
  EXPECT_FLOAT_EQ(narrow[2].x0, 14);
  EXPECT_FLOAT_EQ(narrow[4].x1, 14 + 56 + 64);
}

}  // namespace
}  // namespace kavra::app
