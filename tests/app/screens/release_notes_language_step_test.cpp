// The frame tail's release-notes language step: which choice wins, what is saved, and how the
// application's language reaches the Options window and the open "What's new" window.

#include "app/screens/release_notes_language_step.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/release_notes.hpp"

namespace kavra::app {
namespace {

using L = ui::ReleaseNotesLanguage;

// Each row runs one frame of the step on its own state, then a second frame on the same state. The
// second must save nothing and leave the language alone, which holds only if the first frame
// cleared both choice flags.
TEST(ReleaseNotesLanguageStep, ChoicesAreTakenOnceAndTheCurrentLanguageReachesBothWindows) {
  struct Case {
    const char* name;
    L current;
    bool window_open;
    std::optional<L> window_pick;  // the window's language with `language_chosen` set
    bool in_game;
    std::optional<L> options_pick;  // the options' language with `changed` set
    L after;
    // Empty when the outcome equals the language already in use: picking Spanish while Spanish is
    // current clears the flag but saves nothing.
    std::optional<L> saved;
  };
  const std::vector<Case> cases = {
      {"nothing chosen", L::English, true, std::nullopt, true, std::nullopt, L::English, std::nullopt},
      {"window choice", L::English, true, L::Spanish, false, std::nullopt, L::Spanish, L::Spanish},
      {"options choice", L::English, true, std::nullopt, true, L::PortugueseBrazil, L::PortugueseBrazil,
       L::PortugueseBrazil},
      {"options win over the window", L::English, true, L::Spanish, true, L::PortugueseBrazil, L::PortugueseBrazil,
       L::PortugueseBrazil},
      {"the current language again", L::Spanish, false, std::nullopt, true, L::Spanish, L::Spanish, std::nullopt},
      {"options without a window", L::Spanish, false, std::nullopt, true, L::English, L::English, L::English},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    L current = c.current;
    std::optional<ui::ChangelogState> notes;
    if (c.window_open) {
      // The entry goes in as English text whatever the current language is, so the later check on
      // shown[0] proves that the displayed text follows the language and not just the language
      // field.
      notes = ui::build_changelog_entries({ui::built_in_release_notes(L::English)[0]}, c.current);
      if (c.window_pick) {
        ui::set_release_notes_language(*notes, *c.window_pick);
        notes->language_chosen = true;
      }
    }
    // Without a pick the options start on a language other than the current one. In "nothing
    // chosen" they start on Spanish with English current, so ending on English shows that the step
    // wrote the value.
    L options_language = c.options_pick.value_or(c.current == L::English ? L::Spanish : L::English);
    bool options_changed = c.options_pick.has_value();
    std::optional<OptionsNotesLanguage> options;
    // The step's writes come back through these two locals, which is why they are checked
    // afterwards instead of the optional.
    if (c.in_game) options.emplace(OptionsNotesLanguage{options_language, options_changed});

    EXPECT_EQ(settle_release_notes_language(current, notes, options), c.saved);
    EXPECT_EQ(current, c.after);
    EXPECT_FALSE(options_changed);
    if (c.in_game) {
      EXPECT_EQ(options_language, c.after);
    }
    if (notes) {
      EXPECT_FALSE(notes->language_chosen);
      EXPECT_EQ(notes->language, c.after);
      EXPECT_EQ(notes->shown[0], ui::built_in_release_notes(c.after)[0]);
    }
    // A second frame finds nothing new.
    EXPECT_EQ(settle_release_notes_language(current, notes, options), std::nullopt);
    EXPECT_EQ(current, c.after);
  }
}

}  // namespace
}  // namespace kavra::app
