// The guild window's toggle and its confirm-by-repeating action queue.
#include "app/cyclopedia/guild_state.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "net/guild.hpp"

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

}  // namespace
}  // namespace kavra::app
