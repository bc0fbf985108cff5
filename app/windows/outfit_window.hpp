#pragma once
// The outfit selection window "Select Outfit": look type with arrows and a live preview, the part
// buttons, the 133-colour palette, and "Ok"/"Cancel". It draws from a copy of the state taken
// before the window and reports what was clicked; apply_outfit_clicks carries that out.

#include <imgui.h>

#include <optional>

#include "app/windows/outfit_window_state.hpp"

namespace kavra::app::windows {

// The window's title and fixed id.
inline constexpr const char* k_outfit_window_name = "Select Outfit###outfit_window";

// The palette index outlined for the state: the colour of the current part; none when that colour
// lies beyond the palette.
std::optional<std::uint8_t> outlined_swatch(const OutfitWindowState& state);

// The body inside a begun window: fills every click but `open`.
void outfit_window_body(const OutfitWindowState& state, ImTextureID preview, OutfitClicks& clicks);

// The whole window for one frame (shown only while the state is Open): its clicks, the close
// button as `open`, and Escape pressed in this frame as "Cancel", whichever window has the focus.
OutfitClicks show_outfit_window(const OutfitWindowState& state, ImTextureID preview);

}  // namespace kavra::app::windows
