#pragma once
// The characters screen: a fixed panel with the account's characters (portrait, name, vocation and
// level or world), "Create new character", "Login" and "Cancel". It edits its CharacterScreen and
// asks for work only through intents: SelectCharacter and BackToLogin (CreateCharacter from the
// creation form it shows instead of the list while one is open).

#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/screens/character_screen.hpp"
#include "app/shell/ui_setup.hpp"

namespace kavra::app {

// Paints the version caption, places the panel and draws the form or the selection. Inside the
// toolkit's frame.
void draw_characters_window(CharacterScreen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents);

}  // namespace kavra::app
