#pragma once
// The login screen: a fixed panel over the title art with the e-mail and password fields, the
// show/hide button, "Remember me", a status line and the buttons. It edits its LoginForm and asks
// for work only through intents: Login, CancelLogin and OpenAccountPage.

#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/screens/login_form.hpp"
#include "app/shell/ui_setup.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {

// The title art's size; the screens fit it to the screen as the background does.
inline constexpr float k_title_art_width = 2752.0f;
inline constexpr float k_title_art_height = 1536.0f;

// Where a pre-game panel's centre goes on a screen of this size: the title art's point at 24.25 %
// of its width and 67 % of its height, kept so that a box of the given size around it stays 8
// points inside.
ui::Vec2f title_art_panel_centre(float screen_width, float screen_height, float box_width, float box_height);
// The login panel's centre: a 376 × 230 box.
ui::Vec2f login_panel_centre(float screen_width, float screen_height);

// Paints the version caption, places the panel and draws the form. Inside the toolkit's frame.
void draw_login_window(LoginForm& form, const UiFonts& fonts, std::vector<UiIntent>& intents);

// The panel's body.
void draw_login_form(LoginForm& form, std::vector<UiIntent>& intents);

}  // namespace kavra::app
