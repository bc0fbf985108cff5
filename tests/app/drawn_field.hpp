#pragma once
// The text a window drew inside a rectangle (a text field's box), read back from the draw lists of
// the window and of the regions inside it.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "tests/support/drawn_text.hpp"

namespace kavra::app::testing {

// The vertices a window and the regions inside it drew within `rect`, in drawing order.
inline void vertices_within(const ImGuiWindow& window, const ImRect& rect, ImVector<ImDrawVert>& out) {
  for (const ImDrawVert& vertex : window.DrawList->VtxBuffer) {
    if (rect.Contains(vertex.pos)) out.push_back(vertex);
  }
  for (const ImGuiWindow* child : window.DC.ChildWindows) vertices_within(*child, rect, out);
}

// The lines of text the window drew within `rect`, top to bottom.
inline std::vector<std::string> drawn_lines_within(const ImGuiWindow& window, const ImRect& rect) {
  ImDrawList inside(nullptr);
  vertices_within(window, rect, inside.VtxBuffer);
  return test::drawn_lines(inside, *ImGui::GetIO().Fonts);
}

}  // namespace kavra::app::testing
