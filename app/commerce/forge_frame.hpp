#pragma once
// The forge in the frame: the server's events applied to the App's forge state, the re-checks
// after inventory and container changes, the HUD's marks of each frame, and the window in the UI
// pass with its requests sent right after it.

#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event: a forge result without a result drops the state, with one creates (when
// absent) or applies it; an offered or closed trade asks for a fresh preview; a disconnection or
// a new world drops the state.
void apply_forge_event(App& app, const net::NetEventPayload& event);

// After the inventory or the open containers changed, in the game: the slots are re-checked.
void refresh_forge_items(App& app);

// Before the UI pass: the target and the inventory slots the HUD marks.
void update_forge_marks(App& app);

// The game-view layer's step: the slots re-checked, the window drawn, its requests sent.
void show_forge_of(App& app);

}  // namespace kavra::app
