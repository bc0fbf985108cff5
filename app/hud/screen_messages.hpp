#pragma once
// The on-screen messages over the game view: slots 0, 1 and 2 stacked as one block in the view's
// centre, slot 3 the status line at its bottom. Each frame the slots whose time has passed empty
// first; then the others are drawn outlined in black.

#include <imgui.h>

#include <array>
#include <chrono>
#include <optional>

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {

using ScreenMessageSlots = std::array<std::optional<ui::ScreenMessage>, ui::kScreenMessageSlots>;

// Wrapping width of the centred slots, in points.
inline constexpr float kCentredMessageWrap = 360.0f;
inline constexpr float kScreenMessageFontSize = 16.0f;

// Empties every slot whose duration has passed at `now`.
void expire_screen_messages(ScreenMessageSlots& slots, std::chrono::steady_clock::time_point now);

// Where each laid-out text's box goes (top-left corner), from the boxes' sizes: slots 0..2 that
// have a box are stacked in slot order, 2 points apart, the block centred vertically on `view`,
// each box centred horizontally; slot 3's box is centred with its bottom 4 points above the view's
// bottom. A slot without a box gets no place.
std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots> layout_screen_messages(
    const std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots>& sizes, const ui::Rect& view);

// Expires and draws the slots into `painter` over the game view `view` with `font` (the "body"
// family; the painter's font when null).
void draw_screen_messages(ScreenMessageSlots& slots, ImDrawList& painter, const ui::Rect& view, ImFont* font,
                          std::chrono::steady_clock::time_point now);

}  // namespace kavra::app::hud
