#pragma once
// The body of the minimap window: the baked minimap as a square picture with the player's dot,
// the zoom and floor buttons, a note while another floor than the player's is shown, and three
// resize handles. The HUD frame opens, places and titles the window and calls the body inside it.
//
// The body changes no view itself: zoom and floor changes go out as intents, clicks and drags are
// left in the state for the frame, and the side length stays there for the next frame.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame/ui_intent.hpp"

namespace kavra::app::hud {

// The picture's rectangle and the toolkit window it was drawn in (what the marker overlay paints on).
struct MinimapHover {
  ImVec2 min;
  ImVec2 max;
  ImGuiID window = 0;
};

struct MinimapWindowState {
  // Written by the frame: the baked texture (none before the first bake), the shown part of it
  // (left, top, right, bottom, 0..1), the player's dot in that part and the floor shown.
  std::optional<ImTextureID> texture;
  std::array<float, 4> uv_rect = {0.0f, 0.0f, 1.0f, 1.0f};
  bool show_player_dot = true;
  std::array<float, 2> player_dot = {0.5f, 0.5f};
  std::uint8_t window_floor = 7;

  // Written by the body.
  float content_width = 0.0f;  // what the body needs beside the picture
  float zoom_scroll = 0.0f;    // scroll points gathered towards the next zoom step
  std::optional<double> last_zoom_step;
  std::optional<float> resize_start;
  // Clicks relative to the picture's top-left corner; the frame takes them.
  std::optional<std::array<float, 2>> primary_click;
  std::optional<std::array<float, 2>> secondary_click;
  std::optional<MinimapHover> hover;
  bool dragging = false;
  std::array<float, 2> drag_delta = {0.0f, 0.0f};  // pointer offset since the press
};

inline constexpr float k_minimap_min_side = 96.0f;
inline constexpr float k_minimap_max_side = 360.0f;
// One wheel notch of the toolkit's input counts as this many scroll points.
inline constexpr float k_minimap_points_per_notch = 10.0f;

// The body, inside the already begun minimap window. `side` is the picture's side (the layout's
// value), kept within 96 to 360.
void draw_minimap_window(MinimapWindowState& state, float& side, std::vector<UiIntent>& intents);

// The row of zoom and floor buttons and the floor label.
void draw_minimap_controls(std::vector<UiIntent>& intents, std::uint8_t floor);

// The title bar's drag offset for the HUD frame to move the window by: the pointer's movement of
// this frame while the bar is dragged, none while the window lock is on.
ImVec2 minimap_title_drag_offset(bool window_lock, bool title_dragged, ImVec2 pointer_delta);

}  // namespace kavra::app::hud
