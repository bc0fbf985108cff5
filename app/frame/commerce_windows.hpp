#pragma once
// The trade, store and market windows in the frame: their server events in the drain and their windows in
// the UI pass, each window's answer carried out at once.

#include "app/frame/frame_state.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// One drained event, offered to the trade and the store.
void apply_commerce_event(App& app, const net::NetEventPayload& event, Clock::time_point now);

// Inside the toolkit's frame, in game: the open trade, store and market windows.
void show_commerce_windows(App& app, Clock::time_point now);
// Each of the three, for the game-view layer's own steps.
void show_trade_of(App& app);
void show_store_of(App& app, Clock::time_point now);
void show_market_of(App& app);

}  // namespace kavra::app
