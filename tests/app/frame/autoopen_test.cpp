/*
 * Checks how a string of words handed over on entering the world brings up demonstration hints and
 * a demonstration forge result. The hint test gives each string to a new panel whose window is
 * already open, then reads back the flag and the stored hints. The forge test gives it to an empty
 * optional and checks the returned flag apart from any state left behind. Some words contain
 * others, so the rows also fix how overlapping words combine.
 */
#include "app/frame/autoopen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

// Keeps the panel's order, so comparing the result checks the order of the hints as well as their
// ids.
std::vector<std::uint16_t> hint_ids(const HintsPanel& panel) {
  std::vector<std::uint16_t> ids;
  for (const core::Hint& hint : panel.hints) ids.push_back(hint.id);
  return ids;
}

TEST(AutoOpen, TheHintWordsStoreTheDemonstrationHintsAndSetTheWindow) {
  struct Case {
    const char* words;
    bool hints;
    bool hint_window;
  };
  // Keywords are case-sensitive substrings: "hintwindow" also holds "hint".
  for (const Case& c : std::vector<Case>{{"", false, true},
                                         {"guild", false, true},
                                         {"HINT", false, true},
                                         {"hint", true, false},
                                         {"hintwindow", true, true},
                                         {"forgeok,guildhintwindow", true, true}}) {
    SCOPED_TRACE(c.words);
    HintsPanel hints;
    // The window starts open, so the "hint" row passes just when the call closes it, while the
    // rows without the word show that it is left alone.
    hints.window_open = true;
    autoopen_on_entered_world(c.words, hints);
    EXPECT_EQ(hints.window_open, c.hint_window);
    if (!c.hints) {
      EXPECT_TRUE(hints.hints.empty());
      continue;
    }
    EXPECT_EQ(hint_ids(hints), (std::vector<std::uint16_t>{0xFFF0, 0xFFF1}));
    EXPECT_EQ(hints.hints[0].title, "Welcome to Pelmora");
    EXPECT_EQ(hints.hints[1].text, "Right-click a creature or an item to look at it.");
    EXPECT_EQ(core::unread_hint_count(hints.hints), 2u);
  }
}

TEST(AutoOpen, TheForgeWordsAskForTheForgeAndShowTheDemonstrationResult) {
  struct Case {
    const char* words;
    bool asked;
    std::optional<bool> shown_success;
  };
  for (const Case& c : std::vector<Case>{{"hint guild", false, std::nullopt},
                                         {"forge", true, std::nullopt},
                                         {"forgeok", true, true},
                                         {"forgefail", true, false}}) {
    SCOPED_TRACE(c.words);
    std::optional<ForgeState> forge;
    EXPECT_EQ(autoopen_forge(c.words, forge), c.asked);
    // The plain "forge" row returns true yet leaves the optional empty, so being asked and having
    // a result are separate outcomes. The assert guards the dereference of shown_success below.
    ASSERT_EQ(forge.has_value(), c.shown_success.has_value());
    if (!forge) continue;
    // The window shows the same result as a server's preview of item 2400 at tier 4 would.
    ForgeState expected = new_forge_state();
    set_forge_preview(expected, 2400, *c.shown_success, 4, "Steel Blade",
                      "+4 tier: attack and defence raised by 4 pts");
    EXPECT_EQ(forge->reveal, expected.reveal);
  }
  // The two literals above are 11 and 43 characters long, and the constants must have the same
  // lengths.
  EXPECT_EQ(k_demo_forge_name.size(), 11u);
  EXPECT_EQ(k_demo_forge_bonus.size(), 43u);
}

}  // namespace
}  // namespace kavra::app
