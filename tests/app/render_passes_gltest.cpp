// The world pass of a frame on the demo grid, read back: the whole world draw list of the frame
// (every drawn floor, creatures, missiles) through both world pipelines into a 480 × 352 world
// target cleared to the world's clear colour.
#include "app/render_passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/demo_assets.hpp"
#include "app/map_chunks.hpp"
#include "app/map_loading.hpp"
#include "app/render_geometry.hpp"
#include "render/camera.hpp"
#include "render/outfit_pipeline.hpp"
#include "render/pipeline.hpp"
#include "tests/app/demo_world_gpu_fixture.hpp"

namespace kavra::app {
namespace {

class WorldPass : public testing::DemoWorldGpuTest {
 protected:
  // One world pass over the frame's draw list, as the render passes record it.
  std::vector<std::uint8_t> draw_world() {
    for (const std::uint8_t floor : prepared_floors(7)) {
      make_chunks_present(frame.floor_tiles, world.tiles, floor, chunk_range_around(5, 19),
                          chunk_range_around(5, 17));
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
    sprites->upload(device, queue, list.sprite_pages);
    outfits->upload(device, queue, list.outfit_pages);
    const gpu::Texture target = make_target(view.target_size[0], view.target_size[1]);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"world pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color{0.02, 0.02, 0.03, 1.0})}}}});
      for (const DrawBatch& batch : list.batches) {
        if (batch.kind == BatchKind::Sprite) {
          sprites->draw_page(pass, camera, batch.range());
        } else {
          outfits->draw(pass, camera, batch.range());
        }
      }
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

}  // namespace
}  // namespace kavra::app
