#pragma once
// The pointer over the game view: which tile lies under a point, and what a frame's buttons and
// keys leave for the frame in its click slots (clicks, the right-click menu, the look chord, the
// crosshair). Pure: the toolkit's facts come in a `PointerFrame`.

#include <array>
#include <cstdint>
#include <optional>

#include "app/frame/ui_handoff.hpp"
#include "core/types.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app::windows {

// Where the world is seen from: the world pixel at the middle of the game view, the zoom (world
// pixels to physical pixels) and the floor shown.
struct ViewCamera {
  std::array<float, 2> centre = {0.0f, 0.0f};
  float zoom = 1.0f;
  std::uint8_t floor = 7;
};

// The tile under a point in physical pixels: only inside the game-view rectangle (edges
// included); world = (point − corner − size ÷ 2) ÷ zoom + centre, tile = world ÷ 32 floored and
// saturated to 32 bits (NaN gives 0), on the camera's floor.
std::optional<core::Position> tile_under_point(const std::optional<ui::Rect>& view, std::array<float, 2> point,
                                               const ViewCamera& camera);

// The facts of one frame the pointer handling reads.
struct PointerFrame {
  // The click guard is hovered: the pointer is over the game view and no window lies above it.
  bool guard_hovered = false;
  // The tile under the pointer, if any, and the pointer in points.
  std::optional<core::Position> tile;
  std::array<float, 2> pointer = {0.0f, 0.0f};
  // Buttons that went down in this frame, and held.
  bool primary_clicked = false;
  bool secondary_clicked = false;
  bool primary_down = false;
  bool secondary_down = false;
  bool escape_pressed = false;
  bool ctrl = false;
  bool menu_open = false;
  // A use-with or trade-with is pending.
  bool crosshair = false;
};

// One frame of the pointer over the game view: exactly one of the menu, crosshair and normal
// modes, writing the click slots of `results`. `chord` is the look chord's flag, kept across
// frames.
void handle_game_view_pointer(const PointerFrame& frame, UiResults& results, bool& chord);

}  // namespace kavra::app::windows
