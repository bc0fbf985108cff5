#pragma once
// A GPU test over the demo assets and the demo world: the atlas of the demo sprites, the camera,
// the world pipeline with its pages, and a frame with the player at (5, 5, 7) on floor 7.

#include <optional>

#include "app/frame/frame_state.hpp"
#include "app/frame/item_augment.hpp"
#include "app/frame/world_draw_list.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/world_pipeline.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::app::testing {

class DemoWorldGpuTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure()) return;
    demo = build_demo_assets();
    atlas = render::SpriteAtlas::build(render::atlas_grid(128), device, queue, demo.sprites);
    camera_layout = render::camera_bind_group_layout(device);
    camera = render::Camera::create(device, camera_layout);
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
    pipeline->set_atlas(device, atlas);
    world.tiles = demo_world_tiles();
    frame.clock_start = Clock::now();
    frame.now = frame.clock_start;
    frame.camera_floor = 7;
    frame.player.position = {5, 5, 7};
    frame.player.camera_centre = {160.0f, 160.0f};
    frame.player.outfit = {1, 0};
  }

  AssetSet demo;
  render::SpriteAtlas atlas;
  gpu::BindGroupLayout camera_layout;
  render::Camera camera;
  std::optional<render::WorldPipeline> pipeline;
  ItemAugment augment;
  WorldMap world;
  FrameState frame;
  OutfitWarnings warnings;
};

}  // namespace kavra::app::testing
