#pragma once
// The cyclopedia in the frame: its server events in the drain, its window in the UI pass with its
// requests sent at once, and the house the house preview pass draws.

#include <optional>

#include "app/frame/frame_state.hpp"
#include "app/frame/house_preview.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event: the cyclopedia's lists and pages go to their setters. Entering the world
// gives the cyclopedia a fresh state (what the trackers follow stays) and opens it when the start-up
// switch PELMORA_AUTOOPEN names "cyclopedia".
void apply_cyclopedia_event(App& app, const net::NetEventPayload& event, Clock::time_point now);

// Inside the toolkit's frame, in game, at its step of the game-view layer: the open cyclopedia
// window; its requests are sent right after it.
void show_cyclopedia_of(App& app);

// The house the cyclopedia's Houses tab shows a preview of.
std::optional<HousePreviewKey> house_preview_target(const App& app);

}  // namespace kavra::app
