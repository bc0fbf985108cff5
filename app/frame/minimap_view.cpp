/*
 * Works out each step where the minimap looks and whether its texture needs a new bake.
 * step_minimap_view settles the baked centre first, then the drag or its reset, then the shown
 * window (half the texture's width and height), and last compares floor, zoom, centre and size
 * with the remembered bake. minimap_highlight_rect places an area through the same view.
 */
#include "app/frame/minimap_view.hpp"

#include <algorithm>
#include <cmath>

namespace kavra::app {

namespace {

using Pair = std::array<float, 2>;

// The drag code subtracts the same 16 when it turns a target back into a pan, so the two must
// change together.
Pair view_target(const Pair& camera_centre, const Pair& pan) {
  return {camera_centre[0] + 16.0f + pan[0], camera_centre[1] + 16.0f + pan[1]};
}

bool same_position(const core::Position& a, const std::optional<core::Position>& b) {
  return b && a.x == b->x && a.y == b->y && a.z == b->z;
}

}  // namespace

MinimapStepResult step_minimap_view(MinimapFollow& follow, const MinimapPanState& pan, MinimapFloor* floor,
                                    const MinimapStepInput& input) {
  MinimapView& view = follow.view;
  view.floor = input.minimap_floor;
  view.camera_floor = input.viewed_floor;
  view.zoom_level = input.zoom;
  view.widget_side = input.scale_hint;
  view.camera_centre = input.camera_centre;
  const float hint = std::fmax(input.scale_hint, 1.0f);

  MinimapStepResult result;
  result.eff = floor != nullptr ? minimap_zoom_scale(view, floor->fit_scale) : 1.0f;
  const float eff = result.eff;

  // Following, with a dead zone so that walking inside it moves only the shown quarter.
  if (floor != nullptr) {
    // Uses the pan from before this frame's drag; a fast drag can thus outrun the dead zone for
    // one step, and the clamp below holds the window inside the texture.
    const Pair target = view_target(input.camera_centre, pan.pan);
    Pair& centre = view.texture_origin;
    if (!follow.bake.baked || input.minimap_floor != follow.bake.floor) {
      centre = target;
    } else if (std::fabs(target[0] - centre[0]) > 64.0f / eff || std::fabs(target[1] - centre[1]) > 64.0f / eff) {
      centre = target;
    }
  }

  // Panning: a drag moves the view target; the player's next step brings it back.
  if (!input.in_game) {
    follow.drag_anchor.reset();
  } else if (input.dragging) {
    if (floor != nullptr) {
      if (!follow.drag_anchor) follow.drag_anchor = view_target(input.camera_centre, pan.pan);
      for (int axis = 0; axis < 2; ++axis) {
        // The anchor is an absolute target, so walking during a drag leaves the view in place.
        // With eff 1, a 180-point widget and no earlier pan, a drag of 18 points gives a pan of
        // -(18 * 256 / 180) = -25.6.
        pan.pan[axis] = (*follow.drag_anchor)[axis] - input.drag_delta[axis] * 256.0f / (eff * hint) -
                        (input.camera_centre[axis] + 16.0f);
      }
    }
    // Steps made during the drag are recorded here, so that releasing it keeps the pan until the
    // next step.
    pan.pan_player_position = input.player_position;
  } else {
    follow.drag_anchor.reset();
    if (!same_position(input.player_position, pan.pan_player_position)) {
      pan.pan = {0.0f, 0.0f};
      pan.highlight.reset();
    }
    pan.pan_player_position = input.player_position;
  }
  view.pan = pan.pan;

  // The shown quarter, which never leaves the texture.
  result.show_player_dot = input.minimap_floor == input.viewed_floor;
  if (floor != nullptr) {
    const bool panned = pan.pan[0] != 0.0f || pan.pan[1] != 0.0f;
    if (result.show_player_dot && (panned || input.dragging)) {
      // A pan of -25.6 at eff 1 puts the dot at 0.5 + 0.1 = 0.6.
      result.player_dot = {0.5f - pan.pan[0] * eff / 256.0f, 0.5f - pan.pan[1] * eff / 256.0f};
    }
    const Pair target = view_target(input.camera_centre, pan.pan);
    Pair c{};
    for (int axis = 0; axis < 2; ++axis) {
      c[axis] = std::clamp(0.5f + (target[axis] - view.texture_origin[axis]) * eff / 512.0f, 0.25f, 0.75f);
    }
    result.uv_rect = {c[0] - 0.25f, c[1] - 0.25f, c[0] + 0.25f, c[1] + 0.25f};
  }

  // Bake only on a change; a changed tile of the baked floor clears view.baked_floor.
  const MinimapBakeMemory& last = follow.bake;
  result.bake = !last.baked || input.minimap_floor != last.floor || input.zoom != last.zoom ||
                view.texture_origin != last.centre || !(input.scale_hint == last.scale) ||
                view.baked_floor != input.minimap_floor;
  if (result.bake) {
    // The dirty flag is read only within a bake, and stays set until one happens.
    result.upload = view.uploaded_floor != input.minimap_floor || (floor != nullptr && floor->dirty);
    if (result.upload) {
      view.uploaded_floor = input.minimap_floor;
      if (floor != nullptr) floor->dirty = false;
    }
    view.baked_floor = input.minimap_floor;
  }
  follow.bake = {true, input.minimap_floor, input.zoom, view.texture_origin, input.scale_hint};
  return result;
}

// Half a tile (h) widens the tile points to tile edges: with neighbours at 10 and 14, a one-tile
// area spans 8 to 12. Without a point for the neighbour, h is 1.
std::optional<MinimapHighlightRect> minimap_highlight_rect(const MinimapCache& cache, const MinimapView& view,
                                                           const std::optional<HouseArea>& area) {
  if (!area || area->floor != view.floor) return std::nullopt;
  const auto next = [](std::uint16_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v + 1u, 65535u)); };
  const auto p1 = minimap_tile_to_point(cache, view, area->min_x, area->min_y);
  const auto p2 = minimap_tile_to_point(cache, view, area->max_x, area->max_y);
  const auto p3 = minimap_tile_to_point(cache, view, next(area->min_x), next(area->min_y));
  if (!p1 || !p2) return std::nullopt;
  const Pair h = p3 ? Pair{((*p3)[0] - (*p1)[0]) / 2.0f, ((*p3)[1] - (*p1)[1]) / 2.0f} : Pair{1.0f, 1.0f};
  return MinimapHighlightRect{{(*p1)[0] - h[0], (*p1)[1] - h[1]}, {(*p2)[0] + h[0], (*p2)[1] + h[1]}};
}

}  // namespace kavra::app
