#pragma once
// PELMORA_AUTOOPEN on entering the world: development keywords that open windows with
// demonstration content as soon as the HUD is installed, so a tester reaches a window without
// clicking through the client. Each keyword is searched in the value as a substring with exact
// case, so several may stand in one value with any separator; a reconnect applies them again.
// Here the hints and the forge; the guild and the cyclopedia take their own words as they take the
// entry (app/cyclopedia/guild_frame, app/cyclopedia/cyclopedia_app).

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/commerce/forge_state.hpp"
#include "app/cyclopedia/hint_window.hpp"

namespace kavra::app {

struct App;

// The demonstration hints that "hint" stores.
inline constexpr std::uint16_t k_demo_hint_welcome = 0xFFF0;
inline constexpr std::uint16_t k_demo_hint_looking = 0xFFF1;

// "hint" stores the two demonstration hints; the hints window then opens with "hintwindow" and
// closes without it. Other words leave the hints alone.
void autoopen_on_entered_world(std::string_view words, HintsPanel& hints);

// The forge's demonstration result: item 2400 at tier 4.
inline constexpr std::uint16_t k_demo_forge_item = 2400;
inline constexpr std::uint8_t k_demo_forge_tier = 4;
inline constexpr std::string_view k_demo_forge_name = "Steel Blade";
inline constexpr std::string_view k_demo_forge_bonus = "+4 tier: attack and defence raised by 4 pts";

// "forgeok" or "forgefail" shows the demonstration result as a success or a failure, in a forge
// made for it when none is open. Returns whether the forge is to be asked for ("forge", which both
// of those words also hold).
bool autoopen_forge(std::string_view words, std::optional<ForgeState>& forge);

// Reads PELMORA_AUTOOPEN and applies it to the app. Call once the entered-world event has been
// applied to the hints (it empties them).
void apply_autoopen_on_entered_world(App& app);

}  // namespace kavra::app
