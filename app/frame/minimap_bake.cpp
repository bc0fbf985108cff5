#include "app/frame/minimap_bake.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/frame/frame_collections.hpp"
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

// The tile holding a world coordinate, kept inside the int32 range.
std::int64_t tile_floor(double world) {
  const double tile = std::floor(world / static_cast<double>(k_bake_tile));
  return static_cast<std::int64_t>(std::clamp(tile, -2147483648.0, 2147483647.0));
}

// A square's tile; its corner lies on a multiple of 32, and the extra unit keeps a corner stored a
// hair below that multiple in its own tile.
std::array<std::int64_t, 2> square_tile(const render::FlatInstance& square) {
  return {tile_floor(static_cast<double>(square.world_pos[0]) + 1.0),
          tile_floor(static_cast<double>(square.world_pos[1]) + 1.0)};
}

}  // namespace

std::vector<render::InstanceRange> minimap_visible_runs(std::span<const render::FlatInstance> squares,
                                                        std::array<float, 2> centre, std::array<float, 2> half_extent) {
  std::vector<render::InstanceRange> runs;
  if (squares.empty()) return runs;
  // A square of tile t covers world 32·t − 4 up to 32·t + 36; one more tile each way keeps
  // squares at the very edge in whatever the float rounding.
  const double reach = static_cast<double>(render::k_flat_tile_world_size - render::k_flat_overscan);
  std::array<std::int64_t, 2> low{};
  std::array<std::int64_t, 2> high{};
  for (int axis = 0; axis < 2; ++axis) {
    const double c = centre[axis];
    const double h = std::fabs(static_cast<double>(half_extent[axis]));
    low[axis] = tile_floor(c - h - reach) - 1;
    high[axis] = tile_floor(c + h + render::k_flat_overscan) + 1;
  }
  const auto before = [](const render::FlatInstance& square, const std::array<std::int64_t, 2>& tile) {
    return square_tile(square) < tile;
  };
  const auto begin = squares.begin();
  auto at = std::lower_bound(begin, squares.end(), std::array<std::int64_t, 2>{low[0], low[1]}, before);
  while (at != squares.end()) {
    const std::int64_t column = square_tile(*at)[0];
    if (column > high[0]) break;
    // The column's squares from low y to high y, then on to the next column's low y.
    const auto first = std::lower_bound(at, squares.end(), std::array<std::int64_t, 2>{column, low[1]}, before);
    const auto last = std::lower_bound(first, squares.end(), std::array<std::int64_t, 2>{column, high[1] + 1}, before);
    if (first != last) {
      const auto start = static_cast<std::uint32_t>(first - begin);
      const auto count = static_cast<std::uint32_t>(last - first);
      if (!runs.empty() && runs.back().first + runs.back().count == start) {
        runs.back().count += count;
      } else {
        runs.push_back({start, count});
      }
    }
    at = std::lower_bound(last, squares.end(), std::array<std::int64_t, 2>{column + 1, low[1]}, before);
  }
  return runs;
}

void bake_minimap(const MinimapBakeTarget& gpu, const MinimapFloor* floor, bool upload, std::array<float, 2> centre,
                  float eff, const std::optional<render::FlatPicture>* picture) {
  if (upload && floor != nullptr && floor->grid) {
    const auto squares = static_cast<std::uint32_t>(floor->grid->squares);
    if (picture != nullptr && picture->has_value()) {
      gpu.pipeline.upload_picture(gpu.device, gpu.queue, **picture, squares);
    } else {
      gpu.pipeline.upload_picture(gpu.device, gpu.queue, minimap_grid_picture(*floor->grid), squares);
    }
  } else if (upload) {
    const std::span<const render::FlatInstance> squares = floor != nullptr
                                                              ? std::span<const render::FlatInstance>(floor->instances)
                                                              : std::span<const render::FlatInstance>();
    if (picture != nullptr && floor != nullptr) {
      gpu.pipeline.upload(gpu.device, gpu.queue, squares, *picture);
    } else {
      gpu.pipeline.upload(gpu.device, gpu.queue, squares);
    }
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
    if (floor != nullptr && floor->instances.size() == gpu.pipeline.count() && !gpu.pipeline.drawn_as_picture()) {
      // At the usual zoom only a few hundred columns of a large floor reach the target; the
      // renderer would otherwise transform every square of the floor for each bake. A floor kept
      // as a picture is one quad whatever the view, so it needs no runs.
      const float zoom = std::fmax(gpu.camera.zoom, 1e-12f);
      const std::array<float, 2> half = {gpu.camera.viewport[0] / (2.0f * zoom),
                                         gpu.camera.viewport[1] / (2.0f * zoom)};
      const std::vector<render::InstanceRange> runs = minimap_visible_runs(floor->instances, centre, half);
      gpu.pipeline.draw(pass, gpu.camera, runs);
    } else {
      gpu.pipeline.draw(pass, gpu.camera);
    }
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
  const auto point_of = [&](std::int32_t x, std::int32_t y) { return minimap_tile_to_point(cache, view, x, y); };
  for (const MarkerPoint& kept : collect_markers_on_floor(markers, 0, view.floor, point_of)) {
    points.push_back({&markers[kept.index], {kept.point[0] / points_per_tile, kept.point[1] / points_per_tile}});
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
    // The start floor's picture form, when it was worked out with its squares and they are the same.
    const std::optional<PreparedMinimapPicture>& prepared = minimap.prepared_picture;
    const bool same_list = prepared && floor != nullptr && prepared->floor == app.minimap_floor &&
                           prepared->squares == minimap_square_count(*floor);
    bake_minimap({app.device, app.queue, app.gpu.minimap_view, app.gpu.minimap_flat_pipeline, app.gpu.minimap_camera},
                 floor, step.upload, minimap.follow.view.texture_origin, step.eff,
                 same_list ? &prepared->picture : nullptr);
  }
  minimap.prepared_picture.reset();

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
