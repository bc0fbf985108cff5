#pragma once
// FIXME: stand-in for the game view of the game-windows layer, until that layer exists; it
// replaces this file. While in the game it records a left click on the HUD's world rectangle as
// the frame's primary click on the tile under the pointer. The held walking direction is the HUD's
// (its keyboard matcher); the frame copies it into the record.

#include <array>
#include <cstdint>
#include <optional>

#include "app/frame/ui_handoff.hpp"
#include "core/types.hpp"
#include "ui/layout_ops.hpp"

struct ImGuiIO;

namespace kavra::app {

// What the game view leaves for the rest of the frame.
struct GameViewRecord {
  // The direction of the walk binding the HUD holds; none when no walk is held.
  std::optional<core::Direction> held_walk_direction;
};

// The input the view reads, in physical pixels of the surface.
struct GameViewInput {
  std::optional<ui::Vec2f> pointer;
  // The primary (left) button went down in this frame.
  bool primary_pressed = false;
  // A toolkit window other than the game viewport lies under the pointer: the click is its own.
  bool pointer_over_window = false;
};

// Where the world is seen from.
struct GameViewCamera {
  // The player's glide position in world pixels (the top-left corner of the player's tile).
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
  float zoom = 1.0f;
  std::uint8_t viewed_floor = 7;
};

// The tile under a point of the panel: world = (point − panel corner − panel size ÷ 2) ÷ zoom +
// the view centre (camera centre + 16, rounded); the tile is that ÷ 32, floored, each coordinate
// saturating to the 32-bit range. None when the point lies outside the panel.
std::optional<core::Position> panel_point_tile(const ui::Rect& panel, ui::Vec2f point, const GameViewCamera& camera);

// One pass of the view, in the game: a primary click on the world's panel (physical pixels; not
// on another window) in `results.primary_click`.
GameViewRecord stand_in_game_view(const GameViewInput& input, const std::optional<ui::Rect>& panel,
                                  const GameViewCamera& camera, UiResults& results);

// The view's input from the toolkit's current frame: pointer (points × the frame-buffer scale),
// left button and window hover.
GameViewInput game_view_input_from_imgui(const ImGuiIO& io);

}  // namespace kavra::app
