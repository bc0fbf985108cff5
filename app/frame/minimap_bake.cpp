#include "app/frame/minimap_bake.hpp"

#include <cmath>

#include "app/frame/frame_update.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

// The baked texture spans 512 ÷ eff world pixels whatever the target's size.
constexpr float k_bake_span = 512.0f;
constexpr float k_bake_tile = 32.0f;

// The tiles across the picture: half the texture, 256 ÷ eff world pixels.
float view_span_tiles(float eff) { return k_bake_span / 2.0f / std::fmax(eff, 1e-6f) / k_bake_tile; }

}  // namespace

void bake_minimap(const MinimapBakeTarget& gpu, const MinimapFloor* floor, bool upload, std::array<float, 2> centre,
                  float eff) {
  if (upload) {
    gpu.pipeline.upload(gpu.device, gpu.queue,
                        floor != nullptr ? std::span<const render::FlatInstance>(floor->instances)
                                         : std::span<const render::FlatInstance>());
  }
  gpu.camera.position = centre;
  gpu.camera.zoom = eff * gpu.camera.viewport[0] / k_bake_span;
  gpu.camera.write(gpu.queue);
  gpu::CommandEncoder encoder = gpu.device.create_command_encoder({.label = "kavra-app minimap bake encoder"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "kavra-app minimap pass",
        .color_attachments = {{gpu.target, {gpu::LoadOp::clear(k_minimap_clear), gpu::StoreOp::Store}}},
    });
    gpu.pipeline.draw(pass, gpu.camera);
    pass.end();
  }
  gpu.queue.submit(encoder.finish());
}

std::vector<windows::MinimapMarkerPoint> minimap_marker_points(const MinimapCache& cache, const MinimapView& view,
                                                               std::span<const MinimapMarker> markers, float side) {
  std::vector<windows::MinimapMarkerPoint> points;
  const auto found = cache.find(view.floor);
  if (found == cache.end()) return points;
  const float eff = minimap_zoom_scale(view, found->second.fit_scale);
  const float points_per_tile = std::fmax(side, 1.0f) / view_span_tiles(eff);
  for (const MinimapMarker& marker : markers) {
    if (marker.z != static_cast<int>(view.floor)) continue;
    if (const auto p = minimap_tile_to_point(cache, view, marker.x, marker.y)) {
      points.push_back({&marker, {(*p)[0] / points_per_tile, (*p)[1] / points_per_tile}});
    }
  }
  return points;
}

void update_minimap(App& app, FrameScratch& scratch) {
  MinimapState& minimap = app.minimap;
  ui::GameHud* hud = screen_hud(app.screen);
  const bool in_game = hud != nullptr;
  const float scale_hint = in_game ? hud->minimap_size : minimap.follow.view.widget_side;
  if (!app.thing_types) return;

  const MinimapSources sources{app.world_map.tiles, *app.thing_types, app.item_augment.minimap_color};
  ensure_minimap_floor(minimap.cache, sources, app.minimap_floor);
  const auto found = minimap.cache.find(app.minimap_floor);
  MinimapFloor* floor = found != minimap.cache.end() ? &found->second : nullptr;

  std::array<float, 2> pan = app.minimap_pan.value_or(std::array<float, 2>{0.0f, 0.0f});
  const MinimapStepInput input{
      .in_game = in_game,
      .minimap_floor = app.minimap_floor,
      .viewed_floor = scratch.viewed_floor,
      .zoom = app.minimap_zoom,
      .scale_hint = scale_hint,
      .camera_centre = app.frame.player.camera_centre,
      .player_position = scratch.player_position,
      .dragging = minimap.window.dragging,
      .drag_delta = minimap.window.drag_delta,
  };
  const MinimapStepResult step = step_minimap_view(
      minimap.follow, MinimapPanState{pan, app.pan_player_position, app.highlight_area}, floor, input);
  app.minimap_pan = pan == std::array<float, 2>{0.0f, 0.0f} ? std::nullopt : std::optional(pan);

  if (step.bake) {
    bake_minimap({app.device, app.queue, app.gpu.minimap_view, app.gpu.minimap_flat_pipeline, app.gpu.minimap_camera},
                 floor, step.upload, minimap.follow.view.texture_origin, step.eff);
  }

  if (in_game) {
    minimap.window.texture = hud->minimap_texture != nullptr ? std::optional(hud->minimap_texture) : std::nullopt;
    minimap.window.uv_rect = step.uv_rect;
    minimap.window.show_player_dot = step.show_player_dot;
    minimap.window.player_dot = step.player_dot;
    minimap.window.window_floor = app.minimap_floor;
  }

  // The overlay's facts, in tiles from the picture's top-left corner.
  minimap.view_span_tiles = view_span_tiles(step.eff);
  const float points_per_tile = std::fmax(scale_hint, 1.0f) / minimap.view_span_tiles;
  minimap.highlight.reset();
  if (const auto rect = minimap_highlight_rect(minimap.cache, minimap.follow.view, app.highlight_area)) {
    minimap.highlight = windows::MinimapTileRect{{rect->min[0] / points_per_tile, rect->min[1] / points_per_tile},
                                                 {rect->max[0] / points_per_tile, rect->max[1] / points_per_tile}};
  }
  minimap.marker_points = minimap_marker_points(minimap.cache, minimap.follow.view, app.minimap_markers, scale_hint);
}

}  // namespace kavra::app
