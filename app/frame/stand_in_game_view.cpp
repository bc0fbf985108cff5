/*
 * Turns the toolkit's mouse state into a world tile for the frame's primary click. The input is
 * sampled from ImGui in physical pixels, kept only for a fresh press that no other window owns,
 * then mapped through the camera. Panel and pointer have to be in the same pixel units for that
 * mapping to hold.
 */
#include "app/frame/stand_in_game_view.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>

namespace kavra::app {

namespace {

constexpr float k_tile_pixels = 32.0f;

// NaN is tested first because it fails both range checks, and the checks precede the cast because
// converting an out-of-range double is undefined. Flooring puts world -1 on tile -1, where
// truncation would give tile 0.
std::int32_t saturating_tile(double world) {
  const double tile = std::floor(world / k_tile_pixels);
  if (std::isnan(tile)) return 0;
  if (tile <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (tile >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(tile);
}

bool inside(const ui::Rect& rect, ui::Vec2f p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

}  // namespace

std::optional<core::Position> panel_point_tile(const ui::Rect& panel, ui::Vec2f point, const GameViewCamera& camera) {
  if (!inside(panel, point)) return std::nullopt;
  // A zero, negative or NaN zoom counts as 1, so the divisions below have a usable divisor.
  const double zoom = camera.zoom > 0.0f ? camera.zoom : 1.0;
  const double centre_x = std::round(camera.camera_centre[0] + 16.0);
  const double centre_y = std::round(camera.camera_centre[1] + 16.0);
  // With a panel 640 wide at left 0, zoom 2 and centre 1616, point x 400 gives (400 - 320) / 2 +
  // 1616 = 1656, which lies on tile 51.
  const double world_x = (point.x - panel.left - panel.width() / 2.0) / zoom + centre_x;
  const double world_y = (point.y - panel.top - panel.height() / 2.0) / zoom + centre_y;
  return core::Position{saturating_tile(world_x), saturating_tile(world_y),
                        static_cast<std::int8_t>(camera.viewed_floor)};
}

GameViewRecord stand_in_game_view(const GameViewInput& input, const std::optional<ui::Rect>& panel,
                                  const GameViewCamera& camera, UiResults& results) {
  GameViewRecord record;
  if (panel && input.primary_pressed && !input.pointer_over_window && input.pointer) {
    if (auto tile = panel_point_tile(*panel, *input.pointer, camera)) results.primary_click = tile;
  }
  return record;
}

GameViewInput game_view_input_from_imgui(const ImGuiIO& io) {
  GameViewInput input;
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    input.pointer = ui::Vec2f{io.MousePos.x * io.DisplayFramebufferScale.x, io.MousePos.y * io.DisplayFramebufferScale.y};
  }
  input.primary_pressed = io.MouseClicked[ImGuiMouseButton_Left];
  // The world shows through the game viewport window: only another window keeps the click.
  const ImGuiWindow* hovered = ImGui::GetCurrentContext() ? GImGui->HoveredWindow : nullptr;
  // Comparing root windows makes a child window inside the viewport count as the viewport.
  input.pointer_over_window =
      hovered != nullptr && hovered->RootWindow->ID != ui::window_id(ui::kGameViewWindow);
  return input;
}

}  // namespace kavra::app
