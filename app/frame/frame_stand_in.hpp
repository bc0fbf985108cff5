#pragma once
// The names the event loop uses (build_app, feed_ui_input, save_app_on_exit; frame_update is in
// app/frame/frame_update.hpp), and the stand-ins of the frame's phases whose real code does not exist
// yet.
//
// FIXME: each stand_in_* phase below is replaced by the code that builds that phase; this file
// then keeps only the event loop's names. The stand-in render passes clear the world target,
// draw the title art on the window and present; the stand-in frame dump takes the automatic dump
// once KAVRA_AUTO_DUMP_SECS has passed, which ends the process with exit code 0. The window
// queries answer as the windows do while they are closed, until those windows exist.

#include <optional>

#include "app/shell/app_state.hpp"
#include "app/frame/frame_update.hpp"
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

// Frame preamble: icons and the dump deadline do nothing yet.
void stand_in_animated_icons(App& app, FrameScratch& scratch);
void stand_in_auto_dump_deadline(App& app, FrameScratch& scratch);
// Per-frame facts: only the roof cut and the copy of the updater's status.
void stand_in_frame_facts(App& app, FrameScratch& scratch);
void stand_in_minimap(App& app, FrameScratch& scratch);
void stand_in_window_data(App& app, FrameScratch& scratch);
// Dialog results: only the death dialog's dismissal.
void stand_in_dialog_results(App& app, FrameScratch& scratch);
// Clicks: a primary click becomes the walk goal.
void stand_in_clicks(App& app, FrameScratch& scratch);
void stand_in_walking(App& app, FrameScratch& scratch);
void stand_in_network_events(App& app, FrameScratch& scratch);
void stand_in_frame_tail(App& app, FrameScratch& scratch);
// World target cleared, title art on the surface frame, presented (its texture stays readable in the scratch).
void stand_in_render_passes(App& app, FrameScratch& scratch);
// The automatic dump (world and screen) once its time has passed; then the process ends with 0.
void stand_in_frame_dump(App& app, FrameScratch& scratch);

// -- Stand-in window queries -------------------------------------------------------------------

// The house the cyclopedia's houses tab shows a preview of: none until that window exists.
std::optional<HousePreviewKey> house_preview_target(const App& app);

}  // namespace kavra::app
