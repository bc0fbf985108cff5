#pragma once
// FIXME: stand-in for the frame, until it exists. The frame driver replaces this file, keeping the
// names the event loop uses: build_app, frame_update, feed_ui_input, save_app_on_exit.
//
// The stand-in frame clears the world target, draws the title art on the window, presents, and
// takes the automatic frame dump when KAVRA_AUTO_DUMP_SECS has passed, which ends the process
// with exit code 0.

#include "app/app_state.hpp"
#include "app/window_setup.hpp"
#include "app/workers.hpp"

union SDL_Event;

namespace kavra::app {

// The application state from the window and the asset thread's result (app_new).
App build_app(Graphics graphics, LoadedAssets assets);

// One frame: focus upkeep, world target cleared, title art on the window, present; the automatic
// dump once its time has passed (then the process ends with exit code 0).
void frame_update(App& app);

// Hands a window event to the toolkit's input; true when the toolkit wants a repaint.
bool feed_ui_input(App& app, const SDL_Event& event);

// What the application saves when it ends: the character's files (none yet) and window.cfg.
void save_app_on_exit(App& app);

}  // namespace kavra::app
