#pragma once
// The lootbox, hint and text windows in the frame: their server events in the drain and their
// windows in the UI pass, each window's answer carried out at once.

#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event, offered to the lootbox opening, the hints and the text window.
void apply_extra_window_event(App& app, const net::NetEventPayload& event);

// Inside the toolkit's frame, in game, each at its step of the game-view layer: the text window, the
// hint button with the "Hints" window (placed by the game view's rectangle), and the lootbox window.
void show_text_window_of(App& app);
void show_hints_of(App& app);
void show_lootbox_of(App& app);

}  // namespace kavra::app
