#pragma once
// The names the event loop uses (build_app, feed_ui_input, save_app_on_exit; frame_update is in
// app/frame/frame_update.hpp), and the stand-ins of the frame's phases whose real code does not exist
// yet.
//
// FIXME: each stand_in_* phase below is replaced by the code that builds that phase; this file
// then keeps only the event loop's names. What runs today: the animated icons, and the window-data
// phase do nothing. The window queries answer as the windows do while they are closed, until those
// windows exist.

#include <optional>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/graphics.hpp"
#include "app/shell/workers.hpp"

union SDL_Event;

namespace kavra::app {

// The application state from the window and the asset thread's result (app_new).
App build_app(Graphics graphics, LoadedAssets assets);

// Hands a window event to the frame's input record and the toolkit's input; true when the toolkit
// wants a repaint.
bool feed_ui_input(App& app, const SDL_Event& event);

// What the application saves when it ends: the character's layout and hotkeys (in the game) and window.cfg.
void save_app_on_exit(App& app);

// -- Stand-in phases ---------------------------------------------------------------------------

// -- Stand-in window queries -------------------------------------------------------------------

// The house the cyclopedia's houses tab shows a preview of: none until that window exists.
std::optional<HousePreviewKey> house_preview_target(const App& app);

}  // namespace kavra::app
