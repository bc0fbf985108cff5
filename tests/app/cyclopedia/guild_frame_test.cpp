// The guild window's events in the frame's drain: guild states are taken in, entering the world
// closes the window and keeps the rest, and the start-up list can open it again.
#include "app/cyclopedia/guild_frame.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/cyclopedia/guild_fixtures.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;

// The event that closes the window, shared by the tests below.
const net::NetEventPayload k_entered = net::ev::EnteredWorld{7, core::Position{5, 5, 7}};

// Stands in for the start-up list: every call gives the same text, and `nullopt` means there is
// none.
GuildAutoopenText words(std::optional<std::string> text) {
  return [text] { return text; };
}

TEST(GuildEvents, AGuildStateIsTakenIn) {
  GuildWindowState state;
  // A request left armed from before must not survive a new guild state, which may no longer fit
  // it. The message of the day also becomes the draft.
  state.armed = net::guild_request::LeaveGuild{};
  const std::vector<GuildAction> sent =
      apply_guild_window_event(state, net::ev::GuildInfo{fx::guild(2, fx::five_members(), "Hi")}, words("guild"));
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(state.armed);
  EXPECT_EQ(state.motd_draft, "Hi");
  ASSERT_TRUE(state.info);
  EXPECT_EQ(std::get<ui::InGuild>(*state.info).members.size(), 5u);
}

TEST(GuildEvents, EnteringTheWorldClosesTheWindowAndKeepsTheRest) {
  GuildWindowState state;
  (void)toggle_guild_window(state);
  // The guild is taken in before the selection, name and sort are set, so the checks below show
  // what entering the world alone does to them.
  apply_guild_info(state, fx::guild(3, fx::five_members()));
  state.selected_member = "Cato";
  state.invite_name = "Bryn";
  state.sort = ui::TableSort{2, true};
  int asked = 0;
  const std::vector<GuildAction> sent = apply_guild_window_event(state, k_entered, [&] {
    // Counts the reads of the start-up list: one on entering the world. Its words do not name the
    // guild window, so it stays closed.
    ++asked;
    return std::optional<std::string>("market sell");
  });
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(state.open);
  EXPECT_TRUE(state.info);
  EXPECT_EQ(state.selected_member, "Cato");
  EXPECT_EQ(state.invite_name, "Bryn");
  EXPECT_EQ(state.sort, (ui::TableSort{2, true}));

  // Another event leaves the window alone and does not read the start-up list.
  (void)toggle_guild_window(state);
  // The window is open already, so the unchanged count is what proves the list was not read.
  EXPECT_TRUE(apply_guild_window_event(state, net::ev::HintRemoved{3}, [&] {
                ++asked;
                return std::optional<std::string>("guild");
              }).empty());
  EXPECT_TRUE(state.open);
  EXPECT_EQ(asked, 1);
}

TEST(GuildEvents, TheStartUpListOpensTheWindowOnEnteringTheWorld) {
  struct Case {
    std::optional<std::string> words;
    bool opened;
  };
  // "guild" counts wherever it stands among the words; other words alone, or no list, leave the
  // window closed.
  const std::vector<Case> cases = {{"guild", true}, {"hint guild", true}, {std::nullopt, false}, {"hint", false}};
  for (const Case& c : cases) {
    GuildWindowState state;
    // Starting open makes the closed cases a real change.
    state.open = true;
    const std::vector<GuildAction> sent = apply_guild_window_event(state, k_entered, words(c.words));
    EXPECT_EQ(state.open, c.opened) << c.words.value_or("(none)");
    // Opening sends one refresh, closing sends nothing. The assertion also keeps `sent[0]` from
    // being read when the list is empty.
    ASSERT_EQ(sent.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_TRUE(std::holds_alternative<net::guild_request::GuildRefresh>(sent[0]));
    }
  }
}

}  // namespace
}  // namespace kavra::app
