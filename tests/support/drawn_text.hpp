#pragma once
// The text a toolkit window drew, read back from its draw list: each glyph's quad is named by the
// font glyph whose corners in the font atlas it uses, glyphs on one line are ordered left to
// right, and a gap wider than a third of the line's height between two glyphs reads as a space.
// Glyphs cut by a clip rectangle (their corners in the atlas moved) are not read.
//
//   const ImGuiWindow* skills = ImGui::FindWindowByID(ui::window_id(ui::kSkillsWindow));
//   for (const std::string& line : drawn_lines(*skills->DrawList, *ImGui::GetIO().Fonts)) ...

#include <imgui.h>

#include <string>
#include <vector>

namespace kavra::test {

// A line of text in the draw list and the box of its glyphs' quads, in screen coordinates.
struct DrawnLine {
  std::string text;
  ImVec2 min;
  ImVec2 max;
};

// The lines of text in the draw list, top to bottom, with where they were drawn.
std::vector<DrawnLine> drawn_line_boxes(const ImDrawList& list, const ImFontAtlas& fonts);

// The lines of text in the draw list, top to bottom, as UTF-8.
std::vector<std::string> drawn_lines(const ImDrawList& list, const ImFontAtlas& fonts);

// `text` without its blanks: for comparing a line whose gaps between words may be too narrow to read
// as blanks.
std::string without_blanks(std::string text);

}  // namespace kavra::test
