#pragma once
// Draws the current screen in the frame's UI pass and collects the intents its widgets push.

#include <optional>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/hud/game_hud.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/ui_setup.hpp"
#include "ui/records_release_notes.hpp"
#include "update/prompt.hpp"

namespace kavra::app {

// What the game screen's HUD takes from the frame: its lent data (none: empty) and whether the
// death dialog is shown.
struct GameScreenFrame {
  hud::HudFrameData* data = nullptr;
  bool death_dialog_open = false;
};

// The login and characters screens draw their panels; the game draws its HUD.
void draw_screen(Screen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents, GameScreenFrame game = {});

}  // namespace kavra::app
