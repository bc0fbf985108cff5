#pragma once
// The "Game" window the world is drawn in: a frame of a thin outline around nothing (the world
// shows through), a 16-point title strip that drags it, and the rectangle below the strip that the
// render passes draw the world into.

#include <imgui.h>

#include "ui/hud_state.hpp"

namespace kavra::app::hud {

inline constexpr ui::Vec2f k_viewport_min_size{480.0f, 368.0f};
inline constexpr ui::Vec2f k_viewport_default_size{960.0f, 720.0f};
inline constexpr ui::Vec2f k_viewport_default_pos{20.0f, 20.0f};
inline constexpr float k_viewport_strip_height = 16.0f;

// The stored size raised to at least the minimum, or the default without one.
ui::Vec2f viewport_default_size(const std::optional<ui::Vec2f>& stored);

// A default or stored `size` of the window at `pos` made as large as fits in `room` (the screen
// above the menu bar), never below the minimum: a window reaching under the bar or past the
// screen's edge would hide the world's bottom rows and the status line over them.
ui::Vec2f fit_viewport_size(ui::Vec2f size, ui::Vec2f pos, const ui::Rect& room);

// The world's rectangle in a window at `pos` of `size`: the window without its top strip.
ui::Rect viewport_rect_of(ImVec2 pos, ImVec2 size);

// The title strip across the content width; returns the pointer's movement of this frame while the
// strip is dragged and the windows are not locked (zero otherwise).
ImVec2 draw_game_viewport_body(bool window_lock);

// The HUD's viewport rectangle in physical pixels (points × pixels per point); none before the
// viewport was shown.
std::optional<ui::Rect> viewport_rect_pixels(const ui::GameHud& hud, float pixels_per_point);

// Shows the window every frame and records its position, the player's and the last shown size, its
// layer and the world's rectangle in the HUD. `room`: the screen above the menu bar, which the
// player's size is fitted into when it is given and whenever the room changes.
void draw_game_viewport(ui::GameHud& hud, bool window_lock, const ui::Rect& room);

}  // namespace kavra::app::hud
