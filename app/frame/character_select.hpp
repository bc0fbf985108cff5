#pragma once
// Character selection: the character screen's choice (or the automatic login's) starts the game
// session for that character with the credentials kept from the login. Everything after that
// arrives as events.

#include <cstdint>

#include "app/frame/session_services.hpp"

namespace kavra::app {

struct App;

// The session's read-only data: the item-type tables, the optional items.kvx table and copies of
// the world map's ground and item tables.
SessionData session_data_for(const App& app);

// Starts the game session for row `index` of the character screen. Refused with a warning (and
// nothing started) outside the character screen, for an index past the list, without stored
// credentials and while a session is already starting.
void select_character(App& app, SessionServices& services, std::uint64_t index);

}  // namespace kavra::app
