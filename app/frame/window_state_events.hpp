#pragma once
// The drained events that feed the game windows' states: open containers, hints, the VIP list,
// the outfit window's data and the HUD's server-given values.

#include "app/frame/frame_state.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event, offered to the window states; events of other kinds are left alone.
void apply_window_state_event(App& app, const net::NetEventPayload& event, Clock::time_point now);

}  // namespace kavra::app
