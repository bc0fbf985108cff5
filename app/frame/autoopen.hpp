#pragma once
// PELMORA_AUTOOPEN on entering the world: development keywords that open windows with
// demonstration content as soon as the HUD is installed, so a tester reaches a window without
// clicking through the client. Each keyword is searched in the value as a substring with exact
// case, so several may stand in one value with any separator; a reconnect applies them again.
// Here the hints; the guild and the cyclopedia take their own words as they take the entry
// (app/cyclopedia/guild_frame, app/cyclopedia/cyclopedia_app).

#include <cstdint>
#include <string_view>

#include "app/cyclopedia/hint_window.hpp"

namespace kavra::app {

struct App;

// The demonstration hints that "hint" stores.
inline constexpr std::uint16_t k_demo_hint_welcome = 0xFFF0;
inline constexpr std::uint16_t k_demo_hint_looking = 0xFFF1;

// "hint" stores the two demonstration hints; the hints window then opens with "hintwindow" and
// closes without it. Other words leave the hints alone.
void autoopen_on_entered_world(std::string_view words, HintsPanel& hints);

// Reads PELMORA_AUTOOPEN and applies it to the app. Call once the entered-world event has been
// applied to the hints (it empties them).
void apply_autoopen_on_entered_world(App& app);

}  // namespace kavra::app
