#pragma once
// Draws the current screen in the frame's UI pass and collects the intents its widgets push.

#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/ui_setup.hpp"

namespace kavra::app {

// The login screen draws its panel. FIXME: the characters screen and the in-game HUD draw
// nothing here until they exist (the frame's stand-in game view covers the game).
void draw_screen(Screen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents);

}  // namespace kavra::app
