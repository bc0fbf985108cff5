#pragma once
// A text wrapped to a width and painted line by line into a draw list, left-aligned or centred
// on each line, in the proportional UI font; the height such a text takes; and the text with line
// feeds where it breaks. The cyclopedia's cards and quest pages lay out their wrapped texts with it,
// the text window's read-only box shows its text broken so. UI thread, inside the toolkit's frame.

#include <imgui.h>

#include <string>
#include <string_view>

namespace kavra::app {

// The height of `text` wrapped to `width` at `size`: one line's height for an empty text.
float wrapped_height(std::string_view text, float width, float size);

// Paints `text` wrapped to `width` from `top_left`; each line is centred in the width when
// `centred`. `colour` has red in the lowest byte. Notes the text for the test driver; returns the
// height taken, as wrapped_height.
float paint_wrapped(ImDrawList& painter, ImVec2 top_left, float width, std::string_view text, float size, ImU32 colour,
                    bool centred);

// `text` broken between words at `width` as paint_wrapped breaks it: a line feed ends each line,
// the blanks at a break are left out, and the line feeds of the text stay.
std::string wrapped_lines(std::string_view text, float width, float size);

}  // namespace kavra::app
