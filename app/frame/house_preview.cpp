/*
 * Renders a picture of a house into a texture of its own and can point the minimap at that house.
 * A key of bounds and floor is turned into tiles, floors, chunks, pixel size and camera centre;
 * the step then fills a draw list from these and submits one render pass. The key of the last
 * picture is kept, so an unchanged target costs no drawing. A minimap request waits in the same
 * state until the end of the phase, which takes it out and moves the minimap.
 */
#include "app/frame/house_preview.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/cyclopedia/cyclopedia_app.hpp"
#include "app/frame/app_views.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"

namespace kavra::app {

namespace {

constexpr gpu::Color k_preview_clear{0.02, 0.02, 0.03, 1.0};
constexpr std::string_view k_housemap_keyword = "housemap";

// Tile numbers along one axis, both ends included.
struct AxisSpan {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// One axis of the preview: the bounds with their margin, at most the half extent either side of
// the centre. Signed arithmetic, so that a house at 0 (or at 65535) does not wrap.
AxisSpan preview_axis(std::uint16_t a, std::uint16_t b) {
  // The two bounds may come in either order. The centre is rounded down: 100 and 109 give 104.
  const std::int32_t low = std::min(a, b);
  const std::int32_t high = std::max(a, b);
  const std::int32_t centre = (low + high) / 2;
  return {std::max(low - k_house_preview_margin, centre - k_house_preview_half_extent),
          std::min(high + k_house_preview_margin, centre + k_house_preview_half_extent)};
}

// Makes the texture of `pixel_size`, its view and its UI registration; the old ones are
// unregistered and released first.
void remake_preview_texture(App& app, HousePreviewState& state, std::array<std::uint32_t, 2> pixel_size) {
  // The registration refers to the view, and the view to the texture, so they are let go in that
  // order.
  if (state.ui_texture != nullptr && app.ui_renderer) app.ui_renderer->free_texture(state.ui_texture);
  state.ui_texture = nullptr;
  state.view = {};
  state.texture.reset();

  state.texture = app.device.create_texture(gpu::TextureDescriptor{
      .label = "kavra-app house preview",
      .size = {pixel_size[0], pixel_size[1], 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = gpu::TextureFormat::Rgba8Unorm,
      // Copy source as well, so that the picture can be read back like the other targets.
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopySrc,
  });
  state.view = state.texture->create_view();
  // Without a UI renderer the handle stays null, while the picture can still be drawn.
  if (app.ui_renderer) state.ui_texture = app.ui_renderer->register_native_texture(state.view, gpu::FilterMode::Linear);
  // Kept both as the camera's viewport and as the measure for whether the next picture fits this
  // texture.
  state.size = {static_cast<float>(pixel_size[0]), static_cast<float>(pixel_size[1])};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Keys and areas
// ---------------------------------------------------------------------------------------------

HouseArea house_area(const HousePreviewKey& key) { return {key.min_x, key.min_y, key.max_x, key.max_y, key.floor}; }

HousePreviewArea house_preview_area(const HousePreviewKey& key) {
  HousePreviewArea area;
  const AxisSpan x = preview_axis(key.min_x, key.max_x);
  const AxisSpan y = preview_axis(key.min_y, key.max_y);
  area.tiles = {x.first, x.last, y.first, y.last};

  const std::uint8_t z = key.floor;
  // Lists the floors from 7 up to the house's own, which comes last: floor 5 gives 7, 6, 5. A
  // house on floor 7 or deeper gets its own floor alone.
  if (z < 7) {
    for (std::uint8_t floor = 7; floor > z; --floor) area.floor_list[area.floor_count++] = floor;
  }
  area.floor_list[area.floor_count++] = z;

  // The added 32 pixels count the last tile, as the span includes both ends: tiles 100 to 109 give
  // 9 * 32 + 32 = 320 pixels.
  area.pixel_size = {static_cast<std::uint32_t>((x.last - x.first) * 32 + 32),
                     static_cast<std::uint32_t>((y.last - y.first) * 32 + 32)};

  // Floors below the house's are drawn shifted down and to the right: their chunks reach further.
  const std::int32_t reach = z >= 7 ? 1 : 8 - z;
  // A chunk is 32 tiles wide. For floor 5 the reach is 3, so tiles 100 to 109 widen to 97 to 112,
  // which all lie in chunk 3. The shift rounds down below zero too, so tile -1 falls in chunk -1
  // and not in chunk 0.
  area.chunks_x = {(x.first - reach) >> 5, (x.last + reach) >> 5};
  area.chunks_y = {(y.first - reach) >> 5, (y.last + reach) >> 5};

  // The middle of the picture in world pixels: tiles 100 to 109 give 3200 + 160 = 3360.
  area.camera_centre = {static_cast<float>(x.first) * 32.0f + static_cast<float>(area.pixel_size[0]) / 2.0f,
                        static_cast<float>(y.first) * 32.0f + static_cast<float>(area.pixel_size[1]) / 2.0f};
  return area;
}

TileArea house_preview_floor_tiles(const HousePreviewArea& area, std::uint8_t floor, std::uint8_t house_floor) {
  // The tile range moves against the floor's drawing offset, so that the tiles landing inside the
  // picture are the ones chosen, with one more on either side. An offset of 64 pixels is a shift
  // of 2, and tiles 100 to 109 become 97 to 108.
  const auto shift = static_cast<std::int32_t>(std::round(floor_pixel_offset(floor, house_floor) / 32.0f));
  return {area.tiles.x0 - 1 - shift, area.tiles.x1 + 1 - shift, area.tiles.y0 - 1 - shift, area.tiles.y1 + 1 - shift};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] State kept between frames
// ---------------------------------------------------------------------------------------------

bool house_preview_needs_render(const HousePreviewState& state, const HousePreviewKey& key) {
  return !state.last_key || *state.last_key != key;
}

bool house_preview_texture_stale(const HousePreviewState& state, std::array<std::uint32_t, 2> pixel_size) {
  // Only the size matters here, so another house with a picture of the same size reuses the
  // texture.
  return !state.texture || state.size[0] != static_cast<float>(pixel_size[0]) ||
         state.size[1] != static_cast<float>(pixel_size[1]);
}

void raise_housemap_request(HousePreviewState& state, const HousePreviewKey& rendered, std::string_view autoopen) {
  // The keyword may stand anywhere in the text. Once raised, the flag keeps later pictures from
  // moving the minimap again.
  if (state.housemap_raised || autoopen.find(k_housemap_keyword) == std::string_view::npos) return;
  state.housemap_raised = true;
  state.house_on_map = house_area(rendered);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases over the application state
// ---------------------------------------------------------------------------------------------

std::optional<HousePreviewKey> house_preview_step(App& app, const std::optional<HousePreviewKey>& target) {
  HousePreviewState& state = app.house_preview;
  // With no target the last key and texture are left alone, so returning to the same house needs
  // no new picture.
  if (!target || !house_preview_needs_render(state, *target)) return std::nullopt;
  const HousePreviewKey& key = *target;
  const HousePreviewArea area = house_preview_area(key);

  for (const std::uint8_t floor : area.floors()) {
    make_chunks_present(app.frame.floor_tiles, app.world_map.tiles, floor, area.chunks_x, area.chunks_y);
  }

  const auto pages = static_cast<std::uint32_t>(app.atlas.pages.size());
  // The list is made for a fixed number of atlas pages and has to be replaced when the atlas has a
  // different number.
  if (state.draw_list.page_count() != pages) state.draw_list = WorldDrawList::with_pages(pages);
  state.draw_list.reset();
  const DrawInputs in = app_draw_inputs(app);
  for (const std::uint8_t floor : area.floors()) {
    const float offset = floor_pixel_offset(floor, key.floor);
    const TileArea tiles = house_preview_floor_tiles(area, floor, key.floor);
    // The preview shows the house as built: no creature of any kind, nor their markers.
    build_floor_draw_list(in, state.draw_list, floor, offset, k_opaque_white, nullptr, tiles);
  }

  // Has to come before the camera and the pass are set up, since both use the size and view that
  // this may replace.
  if (house_preview_texture_stale(state, area.pixel_size)) remake_preview_texture(app, state, area.pixel_size);

  render::Camera& camera = app.gpu.house_preview_camera;
  camera.position = area.camera_centre;
  // With the viewport as large as the texture and a zoom of 1, one world pixel covers one pixel of
  // the picture.
  camera.viewport = state.size;
  camera.zoom = 1.0f;
  camera.write(app.queue);
  app.gpu.house_preview_pipeline.upload(app.device, app.queue, state.draw_list.instances);

  gpu::CommandEncoder encoder = app.device.create_command_encoder({.label = "kavra-app house preview encoder"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "kavra-app house preview pass",
        .color_attachments = {{state.view, {gpu::LoadOp::clear(k_preview_clear), gpu::StoreOp::Store}}},
    });
    app.gpu.house_preview_pipeline.draw(pass, camera, state.draw_list.range());
    pass.end();
  }
  app.queue.submit(encoder.finish());

  // Recorded only after the submit, so a step that ends early by an exception does not mark the
  // house as drawn.
  state.last_key = key;
  return key;
}

void apply_house_on_map_request(App& app) {
  // Taken out before the HUD is looked for: a request met outside the game is dropped, not kept
  // for later.
  const std::optional<HouseArea> request = std::exchange(app.house_preview.house_on_map, std::nullopt);
  if (!request) return;
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return;

  hud->minimap.open = true;
  // The walking state owns the minimap floor and publishes it to the App; both change together.
  app_walk(app).minimap_floor = request->floor;
  app.minimap_floor = request->floor;

  const std::array<float, 2> camera = app.frame.player.camera_centre;
  // The added 1 reaches the far edge of the last tile: 100 to 109 give a centre of 105 tiles.
  const float centre_x = (static_cast<float>(request->min_x) + static_cast<float>(request->max_x) + 1.0f) / 2.0f;
  const float centre_y = (static_cast<float>(request->min_y) + static_cast<float>(request->max_y) + 1.0f) / 2.0f;
  // The pan is the distance in pixels from the camera, moved by half a tile, to the area's centre.
  // With the camera at 3200 and the centre at 105 tiles, it is 3360 - 3216 = 144.
  app.minimap_pan =
      std::array<float, 2>{centre_x * 32.0f - (camera[0] + 16.0f), centre_y * 32.0f - (camera[1] + 16.0f)};
  app.pan_player_position = app.frame.player.position;
  app.highlight_area = *request;
}

void house_on_map_step(App& app, const std::optional<HousePreviewKey>& rendered_now) {
  // The environment is read only in a frame that drew a picture, and no more once the request has
  // been raised.
  if (rendered_now && !app.house_preview.housemap_raised) {
    // Read anew each time, like every start-up switch of the frame.
    if (const std::optional<std::string> autoopen = env_text("PELMORA_AUTOOPEN")) {
      raise_housemap_request(app.house_preview, *rendered_now, *autoopen);
    }
  }
  // Runs even when nothing was drawn, so a request already waiting in the state is served, and one
  // raised just above takes effect in the same frame.
  apply_house_on_map_request(app);
}

void house_preview_phase(App& app) { house_on_map_step(app, house_preview_step(app, house_preview_target(app))); }

}  // namespace kavra::app
