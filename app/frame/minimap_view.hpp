#pragma once
// How the minimap's view follows the player or the user's drag, and when its texture is baked.
//
// The baked texture is kept as long as possible: the shown quarter of it moves with the view
// target, and a new bake is asked for only when the floor, the zoom, the widget side or the baked
// centre changed. The centre itself moves only when the target leaves a dead zone of 64 ÷ eff
// world pixels around it. This file decides; minimap_bake.hpp does the GPU work.

#include <array>
#include <cstdint>
#include <optional>

#include "app/frame/house_preview.hpp"
#include "app/frame/minimap.hpp"
#include "core/types.hpp"

namespace kavra::app {

// What the last step left baked (`baked` false before the first one).
struct MinimapBakeMemory {
  bool baked = false;
  std::uint8_t floor = 0;
  std::int32_t zoom = 0;
  std::array<float, 2> centre = {0.0f, 0.0f};
  float scale = 0.0f;
};

// The frame's minimap follow state, kept across frames.
struct MinimapFollow {
  // texture_origin is the baked texture's centre; uploaded_floor tells whose squares the instance
  // buffer holds; baked_floor is cleared when a tile of that floor changed.
  MinimapView view;
  std::optional<std::array<float, 2>> drag_anchor;
  MinimapBakeMemory bake;
};

struct MinimapStepInput {
  bool in_game = true;
  std::uint8_t minimap_floor = 7;
  std::uint8_t viewed_floor = 7;
  std::int32_t zoom = 0;
  float scale_hint = 180.0f;  // the minimap picture's side in points
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
  core::Position player_position;
  bool dragging = false;
  std::array<float, 2> drag_delta = {0.0f, 0.0f};  // widget points since the press
};

// What the minimap window is to show, and the GPU work asked for.
struct MinimapStepResult {
  std::array<float, 4> uv_rect = {0.0f, 0.0f, 1.0f, 1.0f};
  bool show_player_dot = false;
  std::array<float, 2> player_dot = {0.5f, 0.5f};
  bool bake = false;
  // Upload the floor's squares before the bake (only together with `bake`).
  bool upload = false;
  float eff = 1.0f;  // the minimap camera's zoom
};

// The pan, its player position and the highlighted area, owned by the application and changed here.
struct MinimapPanState {
  std::array<float, 2>& pan;
  std::optional<core::Position>& pan_player_position;
  std::optional<HouseArea>& highlight;
};

// One frame's step. `floor` is the minimap floor's cache entry (none when the floor has none); its
// changed flag is cleared when an upload is asked for.
MinimapStepResult step_minimap_view(MinimapFollow& follow, const MinimapPanState& pan, MinimapFloor* floor,
                                    const MinimapStepInput& input);

// The highlighted area's rectangle in widget points (min, max), when it lies on the shown floor and
// its corners are on the widget.
struct MinimapHighlightRect {
  std::array<float, 2> min = {0.0f, 0.0f};
  std::array<float, 2> max = {0.0f, 0.0f};
  friend bool operator==(const MinimapHighlightRect&, const MinimapHighlightRect&) = default;
};
std::optional<MinimapHighlightRect> minimap_highlight_rect(const MinimapCache& cache, const MinimapView& view,
                                                           const std::optional<HouseArea>& area);

}  // namespace kavra::app
