#pragma once
// The update window: in the login panel's place while the updater has something to say, a fixed
// panel over the title art that tells the player the update is being checked, is available, is
// required, is downloading, is being installed or has failed, with the buttons to act on it. It
// keeps no state of its own: it draws the frame's copy of the status and returns the player's
// answer, which the caller carries out.

#include "app/shell/ui_setup.hpp"
#include "ui/layout_ops.hpp"
#include "update/prompt.hpp"

namespace kavra::app {

using update::UpdateAction;
using update::UpdatePrompt;

// The panel's centre on a screen of this size: where the login panel goes, for a 376 × 170 box.
ui::Vec2f update_panel_centre(float screen_width, float screen_height);

// Paints the version caption, places the panel and draws its body. Inside the toolkit's frame.
UpdateAction draw_update_window(const UiFonts& fonts, const UpdatePrompt& prompt);

// The panel's body: the heading, the state's texts and its buttons.
UpdateAction draw_update_prompt(const UiFonts& fonts, const UpdatePrompt& prompt);

}  // namespace kavra::app
