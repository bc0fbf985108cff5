#include "app/frame/autoopen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavra::app {
namespace {

std::vector<std::uint16_t> hint_ids(const HintsPanel& panel) {
  std::vector<std::uint16_t> ids;
  for (const core::Hint& hint : panel.hints) ids.push_back(hint.id);
  return ids;
}

TEST(AutoOpen, TheKeywordsStoreTheDemonstrationHintsAndOpenTheGuildWindowOnce) {
  struct Case {
    const char* words;
    bool hints;
    bool hint_window;
    bool guild_opened;
  };
  // Keywords are case-sensitive substrings: "hintwindow" also holds "hint".
  for (const Case& c : std::vector<Case>{{"", false, false, false},
                                         {"hint", true, false, false},
                                         {"hintwindow", true, true, false},
                                         {"guild,hint", true, false, true},
                                         {"HINT Guild", false, false, false},
                                         {"forgeok guildhintwindow", true, true, true}}) {
    SCOPED_TRACE(c.words);
    HintsPanel hints;
    hints.window_open = true;
    GuildWindowState guild;
    const std::vector<GuildAction> requests = autoopen_on_entered_world(c.words, hints, guild);
    if (c.hints) {
      EXPECT_EQ(hint_ids(hints), (std::vector<std::uint16_t>{0xFFF0, 0xFFF1}));
      EXPECT_EQ(hints.hints[0].title, "Welcome to Pelmora");
      EXPECT_EQ(hints.hints[1].text, "Right-click a creature or an item to look at it.");
      EXPECT_EQ(core::unread_hint_count(hints.hints), 2u);
      EXPECT_EQ(hints.window_open, c.hint_window);
    } else {
      EXPECT_TRUE(hints.hints.empty());
      EXPECT_TRUE(hints.window_open) << "the window is left as it was";
    }
    EXPECT_EQ(guild.open, c.guild_opened);
    ASSERT_EQ(requests.size(), c.guild_opened ? 1u : 0u);
    if (c.guild_opened) EXPECT_EQ(requests[0].index(), 0u) << "opening asks for the guild's state";
  }
}

TEST(AutoOpen, AGuildWindowThePlayerOpenedStaysOpenAndIsNotAskedAgain) {
  HintsPanel hints;
  GuildWindowState guild;
  guild.open = true;
  EXPECT_TRUE(autoopen_on_entered_world("guild", hints, guild).empty());
  EXPECT_TRUE(guild.open);
}

}  // namespace
}  // namespace kavra::app
