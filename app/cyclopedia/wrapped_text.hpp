#pragma once
// A text wrapped to a width and painted line by line into a draw list, left-aligned or centred
// on each line, in the proportional UI font; and the height such a text takes. The cyclopedia's
// cards and quest pages lay out their wrapped texts with it. UI thread, inside the toolkit's frame.

#include <imgui.h>

#include <string_view>

namespace kavra::app {

// The height of `text` wrapped to `width` at `size`: one line's height for an empty text.
float wrapped_height(std::string_view text, float width, float size);

// Paints `text` wrapped to `width` from `top_left`; each line is centred in the width when
// `centred`. `colour` has red in the lowest byte. Notes the text for the test driver; returns the
// height taken, as wrapped_height.
float paint_wrapped(ImDrawList& painter, ImVec2 top_left, float width, std::string_view text, float size, ImU32 colour,
                    bool centred);

}  // namespace kavra::app
