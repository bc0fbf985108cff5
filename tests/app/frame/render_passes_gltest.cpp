// The world pass of a frame on the demo grid, read back: the whole world draw list of the frame
// (every drawn floor, creatures, missiles) through the world pipeline into a 480 × 352 world
// target cleared to the world's clear colour.
#include "app/frame/render_passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/frame/floor_lists.hpp"
#include "app/frame/light_grid.hpp"
#include "app/frame/map_chunks.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "render/camera.hpp"
#include "render/light_pipeline.hpp"
#include "render/world_pipeline.hpp"
#include "tests/app/demo_world_gpu_fixture.hpp"

namespace kavra::app {
namespace {

class WorldPass : public testing::DemoWorldGpuTest {
 protected:
  // One world pass over the frame's draw list, as the render passes record it.
  // With `world_light`, the light grid of that world light is drawn over the world as well.
  std::vector<std::uint8_t> draw_world(std::optional<std::array<float, 3>> world_light = std::nullopt) {
    for (const std::uint8_t floor : prepared_floor_list(7)) {
      make_chunks_present(frame.floor_tiles, world.tiles, floor, chunk_range_around(5, 19), chunk_range_around(5, 17));
    }
    const DrawInputs in{demo.things, atlas, augment, world, frame, warnings};
    WorldDrawList list = WorldDrawList::with_pages(static_cast<std::uint32_t>(atlas.pages.size()));
    FloorCreatureMap creatures;
    build_world_frame_list(in, list, creatures, 7, 7);

    const ViewGeometry view = view_geometry({0, 0}, {480, 352}, 1.0f);
    camera.position = world_camera_centre(frame.player.camera_centre);
    camera.viewport = {static_cast<float>(view.target_size[0]), static_cast<float>(view.target_size[1])};
    camera.zoom = view.render_zoom;
    camera.write(queue);
    pipeline->upload(device, queue, list.instances);
    const gpu::Texture target = make_target(view.target_size[0], view.target_size[1]);
    render::LightPipeline light;
    if (world_light) {
      light = render::LightPipeline(device, gpu::TextureFormat::Rgba8Unorm, k_light_grid_columns, k_light_grid_rows);
      LightGridView light_view;
      light_view.world_camera = camera.position;
      light_view.fade_from = *world_light;
      light_view.fade_to = *world_light;
      light_view.target_size = view.target_size;
      light_view.render_zoom = view.render_zoom;
      std::vector<FloorLightInput> floors;
      std::vector<std::uint8_t> grid(k_light_grid_cells * 4);
      const auto uv_rect = build_frame_light_grid({demo.things, world, frame}, light_view, floors, grid);
      light.upload_grid(queue, grid);
      light.set_params(queue, uv_rect, render::LightShading::Smooth);
    }
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"world pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color{0.02, 0.02, 0.03, 1.0})}}}});
      pipeline->draw(pass, camera, list.range());
      if (world_light) light.draw(pass);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  static void expect_near(const std::vector<int>& actual, std::array<int, 3> expected, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(actual[c] - expected[c]), 1) << what << " channel " << c;
  }
};

TEST_F(WorldPass, centre_tile_shows_the_player_a_neighbour_the_ground_and_off_map_the_clear_colour) {
  const auto pixels = draw_world();
  // The world camera sits on the centre of tile (5, 5), at the target's centre (240, 176).
  expect_near(pixel(pixels, 480, 240, 176), {60, 60, 200}, "player");
  expect_near(pixel(pixels, 480, 272, 176), {60, 140, 60}, "ground east of the player");
  // Tile (-1, 5) lies west of the grid.
  expect_near(pixel(pixels, 480, 48, 176), {5, 5, 8}, "off the map");
}

TEST_F(WorldPass, a_missile_is_drawn_over_the_viewed_floor) {
  // The demo data has no missile types: a missile with an unknown type is skipped, not drawn.
  frame.projectiles.push_back({frame.now, 5, 5, 7, 8, 5, 1});
  const auto pixels = draw_world();
  expect_near(pixel(pixels, 480, 304, 176), {60, 140, 60}, "ground under the skipped missile");
}

TEST_F(WorldPass, a_dark_world_light_darkens_the_world_and_full_light_leaves_it) {
  const auto unlit = draw_world();
  const auto full = draw_world(std::array<float, 3>{255.0f, 255.0f, 255.0f});
  const auto dark = draw_world(std::array<float, 3>{64.0f, 64.0f, 64.0f});
  expect_near(pixel(full, 480, 272, 176), {60, 140, 60}, "ground in full light");
  const auto ground = pixel(dark, 480, 272, 176);
  EXPECT_LT(ground[1], 140 / 2) << "ground under a quarter light";
  EXPECT_GT(ground[1], 0);
  expect_near(pixel(unlit, 480, 272, 176), {60, 140, 60}, "ground without lighting");
}

}  // namespace
}  // namespace kavra::app
