#pragma once
// The cyclopedia in the frame: its server events in the drain, its window in the UI pass with its
// requests sent at once, and the house the house preview pass draws.

#include <optional>
#include <string_view>

#include "app/cyclopedia/cyclopedia_state.hpp"

#include "app/frame/frame_state.hpp"
#include "app/frame/house_preview.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event: the cyclopedia's lists and pages go to their setters. Entering the world
// gives the cyclopedia a fresh state (what the trackers follow stays) and opens it when the start-up
// switch PELMORA_AUTOOPEN names it or one of its tabs.
void apply_cyclopedia_event(App& app, const net::NetEventPayload& event, Clock::time_point now);

// The tab the start-up words open the cyclopedia on: with "cyclopedia", "tasks", "quests", "houses"
// or "titles" in them, the last of Tasks, Quests, Titles, Houses (in that order) they name, else the
// bestiary; none without any of those words.
std::optional<CyclopediaTab> cyclopedia_start_tab(std::string_view words);

// Inside the toolkit's frame, in game, at its step of the game-view layer: the open cyclopedia
// window; its requests are sent right after it.
void show_cyclopedia_of(App& app);

// The house the cyclopedia's Houses tab shows a preview of.
std::optional<HousePreviewKey> house_preview_target(const App& app);

}  // namespace kavra::app
