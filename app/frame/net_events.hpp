#pragma once
// The event drain: once in every frame, after the intents and keyboard walking, every event that the
// login workers and the game session have queued is applied in arrival order, in every screen.
// Answers of superseded sessions and of superseded or abandoned login attempts are dropped. This
// file holds the drain and the events that move the application between its screens: the login
// results, the end of a session and the entry into the world; the player's and the creatures'
// moves go to the walking code.

#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/session_services.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// True for an answer nobody waits for any more: from a session that a newer one replaced, from a
// login attempt that a newer one replaced, or from a log-in attempt the player gave up.
bool event_superseded(const App& app, const net::NetEvent& event);

// Applies the events in order, dropping the superseded ones.
void apply_net_events(App& app, SessionServices& services, std::vector<net::NetEvent> events, Clock::time_point now);

// Writes the character's layout and hotkeys while the game screen is shown; nothing otherwise.
void save_character_files(App& app);

// The screen size of the toolkit in its points: the toolkit's display size, else the surface's.
ui::Vec2f toolkit_screen_size(const App& app);

}  // namespace kavra::app
