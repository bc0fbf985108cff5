#pragma once
// After the UI pass: the marker editor's buttons, and the clicks on the minimap picture (a primary
// click walks there, a secondary click opens the marker editor on the clicked tile).

#include "app/frame/frame_state.hpp"
#include "app/frame/ui_handoff.hpp"
#include "app/windows/marker_editor.hpp"

namespace kavra::app {

struct App;

// The editor's buttons as the pass recorded them.
windows::MarkerEditorClicks marker_editor_clicks(const UiResults& results);

// Closes, applies or deletes through the marker editor and saves the character's markers file.
void apply_marker_editor_results(App& app, const UiResults& results);

// Takes the minimap window's clicks (clearing them), only in the game.
void take_minimap_clicks(App& app, Clock::time_point now);

}  // namespace kavra::app
