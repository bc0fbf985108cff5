#include "ui/window_pieces.hpp"

#include <algorithm>

namespace kavra::ui {

namespace {

float clamp_axis(float wanted, float size, float min, float max) {
  const float lo = min + size / 2.0f + 8.0f;
  const float hi = max - size / 2.0f - 8.0f;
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

}  // namespace kavra::ui
