#pragma once
// Carrying out a chosen context action (from the map's menu, the inventory's item menu or a
// container window's menu) and saying a line to an NPC.

#include <string_view>

#include "app/frame/context_menu.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/session_services.hpp"

namespace kavra::app {

struct App;

// Executes one action once. Using, trading or moving an item that lies in the forge does nothing.
void dispatch_context_action(App& app, SessionServices& services, const ContextAction& action, Clock::time_point now);

// Says a line to the NPC `npc` (nothing for a blank line); a farewell closes its window.
void say_text(App& app, std::string_view npc, std::string_view text);

// Records an opening of the container at `location` in a new window; the instant only for an
// inventory or container slot, so a ground opening settles nothing.
void record_container_open(App& app, const net::ItemLocation& location, std::uint16_t item_id, Clock::time_point now);

}  // namespace kavra::app
