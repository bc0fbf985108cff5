#pragma once
// The text a window drew inside a rectangle (a text field's box), read back from the draw lists of
// the window and of the regions inside it.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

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

// The one line of text the window named `window_name` drew in the last frame within `rect` (a
// one-line field's box); empty when it drew none there.
inline std::string drawn_field_line(std::string_view window_name, const ImRect& rect) {
  const ImGuiWindow* window = ImGui::FindWindowByName(std::string(window_name).c_str());
  EXPECT_NE(window, nullptr) << window_name;
  if (window == nullptr) return {};
  const std::vector<std::string> lines = drawn_lines_within(*window, rect);
  EXPECT_LE(lines.size(), 1u) << "the field shows one line";
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace kavra::app::testing
