#pragma once
// Painting shared by the forge window's body and its outcome reveal.

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "app/commerce/forge_state.hpp"
#include "app/commerce/offer_labels.hpp"

namespace kavra::app {

// Paints `text` wrapped at `width` from (x, y), each row left-aligned or centred in the width, at
// `size` in `argb`; returns the painted height.
float paint_wrapped_text(ImDrawList& painter, float x, float y, float width, std::string_view text, float size,
                         std::uint32_t argb, bool centred);

// The reveal over the panel [min, max] at the toolkit's time `now`: it starts an armed reveal,
// reveals the outcome once it is there and the wait is over.
// Returns true when its OK button was clicked.
bool draw_forge_reveal(ImDrawList& painter, ForgeReveal& reveal, const ItemIconLookup& icons, ImVec2 min, ImVec2 max,
                       double now);

}  // namespace kavra::app
