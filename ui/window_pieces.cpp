/*
 * Pure helpers compute a popup centre and a heading's style, while the divider draws straight into
 * the current ImGui window.
 */
#include "ui/window_pieces.hpp"

#include <imgui.h>

#include <algorithm>

#include "ui/imgui_renderer.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {

namespace {

float clamp_axis(float wanted, float size, float min, float max) {
  const float lo = min + size / 2.0f + 8.0f;
  const float hi = max - size / 2.0f - 8.0f;
  // std::clamp needs lo <= hi; the margins cancel in the mean, so size 90 in 0..100 gives lo 53,
  // hi 47 and centre 50.
  if (lo > hi) return (lo + hi) / 2.0f;
  return std::clamp(wanted, lo, hi);
}

}  // namespace

Vec2f clamp_popup_center(float x, float y, float width, float height, const Rect& bounds) {
  return Vec2f{clamp_axis(x, width, bounds.left, bounds.right), clamp_axis(y, height, bounds.top, bounds.bottom)};
}

StyledText display_title_text(std::string_view text) {
  return StyledText{std::string(text), FontFamily::Display, 24.0f, 0xffc99e4a};
}

void divider_caption(float x_from, float x_to, std::string_view text) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x_from, at.y), ImVec2(x_to, at.y), imgui_color(0xff333333), 1.0f);
  // Draw-list lines do not advance the layout cursor, so it is moved by hand; the caption starts
  // at the cursor's x, not at x_from.
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 2.0f));
  sized_label(text, 11.0f, kHeaderGrey);
}

}  // namespace kavra::ui
