#pragma once
// Small pieces that several windows share: keeping a centred box on the screen, the large
// heading of the pre-game windows, a section rule with its caption and a small grey caption (the
// bestiary page), and emptying the HUD's on-screen message slots.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::ui {

// The centre to place a width × height box at, near the wanted centre: on each axis it is kept
// between bounds minimum + size / 2 + 8 and bounds maximum − size / 2 − 8; where the box does not
// fit with that margin, the centre is the middle of the bounds on that axis.
Vec2f clamp_popup_center(float x, float y, float width, float height, const Rect& bounds);

enum class FontFamily : std::uint8_t { Proportional, Display, Body, Monospace };

// Text with the font family, size (points) and ARGB colour it is drawn in.
struct StyledText {
  std::string text;
  FontFamily family = FontFamily::Proportional;
  float size = 16.0f;
  std::uint32_t argb = 0xffffffff;
  friend bool operator==(const StyledText&, const StyledText&) = default;
};

// The heading of the pre-game windows: the display family at 24 points in gold.
StyledText display_title_text(std::string_view text);

// A section rule: a 1-point line in 0xff333333 from x_from to x_to at the layout's current y, 2
// points of space, then `text` as a label at 11 points in 0xff8a8a8a. Inside a window, UI thread.
void divider_caption(float x_from, float x_to, std::string_view text);

}  // namespace kavra::ui
