#pragma once
// Every open container in a side-panel window of its own, in the order of the open-container
// list: each opened at its restored place or placed beside the others when it first shows, sized
// from its rows, and closed through the server when its close button is pressed.

#include "app/frame/frame_state.hpp"
#include "app/windows/container_slots.hpp"

namespace kavra::app {

struct App;

// Inside the toolkit's frame, in game: one window per open container; `slot_badges` are the
// frame's links from the slots that hold open containers to their numbers.
void show_container_windows(App& app, const SlotBadges& slot_badges, Clock::time_point now);

}  // namespace kavra::app
