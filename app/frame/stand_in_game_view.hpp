#pragma once
// FIXME: stand-in for the game view of the game-windows layer, until that layer exists; it
// replaces this file. While in the game it shows the world over the whole surface, records a left
// click on it as the frame's primary click on the tile under the pointer, and reads the held
// walking direction from the key bindings.

#include <array>
#include <cstdint>
#include <optional>

#include "app/frame/ui_handoff.hpp"
#include "core/types.hpp"
#include "ui/keybindings.hpp"
#include "ui/layout_ops.hpp"

struct ImGuiIO;

namespace kavra::app {

// What the game view leaves for the rest of the frame.
struct GameViewRecord {
  // Where the world image is shown, in physical pixels of the surface; none when no game view was
  // drawn in this pass.
  std::optional<ui::Rect> panel;
  // The direction of the walk binding whose keys are held; none when no walk key is held (or the
  // keyboard belongs to a text field).
  std::optional<core::Direction> held_walk_direction;
};

// The input the view reads, in physical pixels of the surface.
struct GameViewInput {
  float surface_width = 0.0f;
  float surface_height = 0.0f;
  std::optional<ui::Vec2f> pointer;
  // The primary (left) button went down in this frame.
  bool primary_pressed = false;
  // A toolkit window lies under the pointer: the click is its own.
  bool pointer_over_window = false;
  // A text field holds the keyboard: the walking keys type text.
  bool keyboard_captured = false;
  ui::KeyInputState keys;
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

// One pass of the view, in the game: records the panel over the whole surface, a primary click on
// it (not on a window) in `results.primary_click`, and the held walking direction.
GameViewRecord stand_in_game_view(const GameViewInput& input, const GameViewCamera& camera,
                                  const ui::KeyBindings& bindings, UiResults& results);

// The view's input from the toolkit's current frame: pointer (points × the frame-buffer scale),
// left button, window hover, keyboard capture and held keys.
GameViewInput game_view_input_from_imgui(const ImGuiIO& io, float surface_width, float surface_height);

}  // namespace kavra::app
