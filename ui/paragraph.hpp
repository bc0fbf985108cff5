#pragma once
// A sentence made of pieces in different colours ("Buy " in grey, the amount in gold, ...) laid out
// as one paragraph: lines break between words wherever a piece starts or ends, a word that spans
// two pieces ("gp" and ".") stays whole, and no line is wider than the box. Only a single word
// wider than the box is broken between its characters.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavra::ui {

// One piece of the sentence and its colour (ARGB).
struct TextRun {
  std::string_view text;
  std::uint32_t argb = 0;
};

// A stretch of one piece on one line, at (x, y) from the paragraph's top-left corner. Blanks at the
// start and end of a line are not part of any stretch.
struct PlacedRun {
  std::string_view text;
  std::uint32_t argb = 0;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
};

struct ParagraphLayout {
  std::vector<PlacedRun> runs;
  float height = 0.0f;  // lines × size; 0 for a paragraph without visible text
};

// The layout of `runs` in `font` at `size` points, `width` points wide.
ParagraphLayout lay_out_paragraph(const ImFont& font, float size, std::span<const TextRun> runs, float width);

// Paints the paragraph in the proportional font at the layout cursor of the current window, notes
// each stretch for the test driver under its text, and takes the paragraph's height in a
// `width`-wide box from the layout.
void paragraph(std::span<const TextRun> runs, float size, float width);

}  // namespace kavra::ui
