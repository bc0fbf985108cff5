#pragma once
// The kill and quest trackers in the running client: the game-view layer's steps open a tracker
// when what it follows grows, show it from the cyclopedia's state while its flag is set, and act on
// its answers right after it (close; a quest row opens the cyclopedia on its Quests tab).

#include <cstddef>
#include <optional>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

struct App;

// Notes this frame's count; true when it grew since the last frame's (never in the first frame).
bool tracker_count_grew(std::optional<std::size_t>& previous, std::size_t now);

// What the kill tracker counts: the tracked creatures, and one more for the followed task.
std::size_t kill_tracker_count(const CyclopediaState& state);

// A quest row was clicked: the cyclopedia shows its Quests tab; a closed one opens and returns its
// opening requests.
std::vector<CyclopediaRequest> open_cyclopedia_on_quests(CyclopediaState& state);

// The layer's steps, in game.
void show_kill_tracker_of(App& app);
void show_quest_tracker_of(App& app);

}  // namespace kavra::app
