// The guild window's toggle, its confirm-by-repeating action queue and the taking in of the
// server's guild state.
#include "app/cyclopedia/guild_state.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "net/guild.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"

namespace kavra::app {
namespace {

namespace gr = net::guild_request;

std::vector<std::uint8_t> wire(const GuildAction& action) {
  const auto bytes = net::encode_guild_request(action);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

TEST(GuildToggle, OpeningAsksForTheGuildAndClosingAsksForNothing) {
  GuildWindowState state;
  const std::vector<GuildAction> opened = toggle_guild_window(state);
  EXPECT_TRUE(state.open);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(wire(opened.front()), (std::vector<std::uint8_t>{0xF9, 0x00}));
  EXPECT_TRUE(toggle_guild_window(state).empty());
  EXPECT_FALSE(state.open);
}

TEST(GuildQueue, AnActionIsSentOnlyWhenRepeatedWithoutAnotherBetween) {
  GuildWindowState state;
  std::vector<GuildAction> out;
  queue_guild_action(state, gr::KickMember{"Arel"}, out);
  queue_guild_action(state, gr::KickMember{"Bryn"}, out);
  EXPECT_TRUE(out.empty());
  queue_guild_action(state, gr::KickMember{"Bryn"}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(std::get<gr::KickMember>(out.front()).member_name, "Bryn");
  EXPECT_FALSE(state.armed);
  // After a send the next click arms again.
  queue_guild_action(state, gr::KickMember{"Bryn"}, out);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_TRUE(state.armed);
}

TEST(GuildQueue, ActionsCompareByKindAndTheFieldTheirKindCarries) {
  struct Case {
    GuildAction a;
    GuildAction b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {gr::FoundGuild{"Oak"}, gr::FoundGuild{"Oak"}, true},
      {gr::FoundGuild{"Oak"}, gr::FoundGuild{"oak"}, false},
      {gr::InvitePlayer{"Arel"}, gr::RevokeInvitation{"Arel"}, false},
      {gr::AcceptInvitation{7}, gr::AcceptInvitation{7}, true},
      {gr::AcceptInvitation{7}, gr::AcceptInvitation{8}, false},
      {gr::DeclineInvitation{7}, gr::AcceptInvitation{7}, false},
      {gr::LeaveGuild{}, gr::LeaveGuild{}, true},
      {gr::PassLeadership{"Arel"}, gr::PassLeadership{"Bryn"}, false},
      {gr::SetMessageOfTheDay{"Raid at 8"}, gr::SetMessageOfTheDay{"Raid at 8"}, true},
      {gr::SetMessageOfTheDay{"Raid at 8"}, gr::SetMessageOfTheDay{"Raid at 9"}, false},
      {gr::DisbandGuild{}, gr::DisbandGuild{}, true},
      {gr::GuildRefresh{}, gr::LeaveGuild{}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(guild_action_eq(cases[i].a, cases[i].b), cases[i].equal) << "case " << i;
    EXPECT_EQ(guild_action_eq(cases[i].b, cases[i].a), cases[i].equal) << "case " << i << " swapped";
  }
}

namespace fx = guild_fixture;

TEST(GuildInfoApplied, TheSelectionGoesWithItsMemberAndAnyNewStateDisarms) {
  GuildWindowState state;
  apply_guild_info(state, fx::guild(3, fx::five_members()));
  state.selected_member = "Cato";
  state.armed = gr::KickMember{"Cato"};
  apply_guild_info(state, fx::guild(3, fx::five_members()));
  EXPECT_EQ(state.selected_member, "Cato");
  EXPECT_FALSE(state.armed);

  // Only a member of exactly that name keeps the selection.
  std::vector<ui::GuildMember> renamed = fx::five_members();
  renamed[0].name = "cato";
  apply_guild_info(state, fx::guild(3, renamed));
  EXPECT_FALSE(state.selected_member);
  ASSERT_TRUE(state.info);
  EXPECT_EQ(std::get<ui::InGuild>(*state.info).members[0].name, "cato");
}

TEST(GuildInfoApplied, TheMessageBoxFollowsOnlyAChangedMessage) {
  GuildWindowState state;
  apply_guild_info(state, fx::guild(2, {}, "Raid at 8"));
  EXPECT_EQ(state.motd_draft, "Raid at 8");
  EXPECT_EQ(state.last_motd, "Raid at 8");
  // An edit in progress survives a state whose message is the same.
  state.motd_draft = "Raid at 9 (unsaved)";
  apply_guild_info(state, fx::guild(2, {}, "Raid at 8"));
  EXPECT_EQ(state.motd_draft, "Raid at 9 (unsaved)");
  // A new message replaces it, an empty one too.
  apply_guild_info(state, fx::guild(2, {}, ""));
  EXPECT_EQ(state.motd_draft, "");
  EXPECT_EQ(state.last_motd, "");
}

// The box starts from the message as it shows it: its line breaks as line feeds, a NUL as U+FFFD.
// The message is remembered as it came, so the same message again leaves an edit alone.
TEST(GuildInfoApplied, TheMessageBoxStartsFromTheMessageAsShown) {
  GuildWindowState state;
  const std::string motd = std::string("Alpha\r\nBeta\rGamma") + '\0' + "Delta";
  apply_guild_info(state, fx::guild(3, {}, motd));
  EXPECT_EQ(state.motd_shown, "Alpha\nBeta\nGamma\uFFFDDelta");
  EXPECT_EQ(state.motd_draft, state.motd_shown);
  EXPECT_EQ(state.last_motd, motd);
  state.motd_draft = "edited";
  apply_guild_info(state, fx::guild(3, {}, motd));
  EXPECT_EQ(state.motd_draft, "edited");
}

TEST(GuildInfoApplied, LeavingTheGuildForgetsTheSelectionAndTheMessageButKeepsTheBoxes) {
  GuildWindowState state;
  apply_guild_info(state, fx::guild(1, fx::five_members(), "Hello"));
  state.selected_member = "Dara";
  state.found_name = "Oak";
  state.sort = ui::TableSort{2, true};
  state.armed = gr::LeaveGuild{};
  apply_guild_info(state, fx::outside(10, 100));
  EXPECT_FALSE(state.selected_member);
  EXPECT_FALSE(state.last_motd);
  EXPECT_FALSE(state.armed);
  EXPECT_EQ(state.found_name, "Oak");
  EXPECT_EQ(state.motd_draft, "Hello");
  EXPECT_EQ(state.sort, (ui::TableSort{2, true}));
  EXPECT_TRUE(std::holds_alternative<ui::NotInGuild>(*state.info));
  // Back in a guild with the same message: the box is set anew, as the message was forgotten.
  state.motd_draft = "edited";
  apply_guild_info(state, fx::guild(1, {}, "Hello"));
  EXPECT_EQ(state.motd_draft, "Hello");
}

}  // namespace
}  // namespace kavra::app
