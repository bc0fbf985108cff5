#pragma once
// The "What's new" window: a fixed panel in the middle of the screen, over whatever screen is
// shown, listing newest first the releases the player has not seen yet, in the chosen language,
// with a language switch and an OK button. It edits only its own state: a language picked here
// sets `language_chosen` for the frame to save, and OK clears `open` for the frame to drop it.

#include <string>
#include <string_view>

#include "app/shell/ui_setup.hpp"
#include "ui/records_release_notes.hpp"

namespace kavra::app {

inline constexpr float k_changelog_body_width = 460.0f;

// The window's title: "Novidades", "What's new" or "Novedades".
std::string_view changelog_title(ui::ReleaseNotesLanguage language);

// A release's heading: "Versão 0.9.5", "Version 0.9.5" or "Versión 0.9.5", then "  ·  " and the
// date when there is one.
std::string changelog_release_heading(ui::ReleaseNotesLanguage language, const ui::ReleaseNote& note);

// The tallest the list of releases gets on a screen this many points high: the height less 220,
// kept between 160 and 420.
float changelog_list_height(float screen_height);

// Draws the window while `open`, inside the toolkit's frame; nothing once closed. `player_pressed`:
// the frame's input holds a pointer button or key press, wherever it went; the first one ends the
// window's opening, in which it is kept in front.
void draw_changelog_window(ui::ChangelogState& state, const UiFonts& fonts, bool player_pressed);

}  // namespace kavra::app
