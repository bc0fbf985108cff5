#pragma once
// PELMORA_AUTOOPEN on entering the world: development keywords that open windows with
// demonstration content as soon as the HUD is installed, so a tester reaches a window without
// clicking through the client. Each keyword is searched in the value as a substring with exact
// case, so several may stand in one value with any separator. A reconnect applies them again; a
// window that is already open is never toggled shut.

#include <string_view>
#include <vector>

#include "app/cyclopedia/guild_state.hpp"
#include "app/cyclopedia/hint_window.hpp"

namespace kavra::app {

struct App;

// The demonstration hints that "hint" stores.
inline constexpr std::uint16_t k_demo_hint_welcome = 0xFFF0;
inline constexpr std::uint16_t k_demo_hint_looking = 0xFFF1;

// What the keywords of `words` change in the hints and the guild window; returns the guild
// requests to send (opening the guild window asks for its information).
std::vector<GuildAction> autoopen_on_entered_world(std::string_view words, HintsPanel& hints, GuildWindowState& guild);

// Reads PELMORA_AUTOOPEN and applies it to the app, sending what it asks for. Call once the
// entered-world event has been applied to every window state (the hints are emptied by it).
void apply_autoopen_on_entered_world(App& app);

}  // namespace kavra::app
