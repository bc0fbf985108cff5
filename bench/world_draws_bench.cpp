// The draw-count bar: drawing a full view of 8 floors (the synthetic world of the frame benchmarks: ground and four
// items a tile on items of alternating atlas pages, 300 creatures) on the GL device: the draw list
// built, uploaded and drawn into a 800x600 target, as the world pass does.
//
// Counters, per frame: draws (draw calls that reached GL, counted by the device; goal: at most 100),
// instances (sprites and outfits), and
// page_runs: the runs of one kind on one atlas page, which is how many draws the world took when
// every page was a texture of its own and sprites and outfits had pipelines of their own. CPU time is the main
// thread's: building, uploading and recording; under a software rasterizer the drawing itself runs on its own threads.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame/render_passes.hpp"
#include "assets/sprite_sheet.hpp"
#include "bench/synthetic_world.hpp"
#include "render/camera.hpp"
#include "render/world_pipeline.hpp"

namespace kavra::app {
namespace {

constexpr core::Position k_player{2000, 2000, 7};
constexpr std::uint32_t k_width = 800;
constexpr std::uint32_t k_height = 600;

// Runs of consecutive instances of one kind and one page, in drawing order.
std::uint64_t page_runs(const WorldDrawList& list) {
  std::uint64_t runs = 0;
  const render::WorldInstance* previous = nullptr;
  for (const render::WorldInstance& i : list.instances) {
    if (previous == nullptr || previous->page != i.page || previous->kind != i.kind) ++runs;
    previous = &i;
  }
  return runs;
}

void BM_BarDrawCallsFullView(benchmark::State& state) {
  static gpu::Instance instance;
  static const std::optional<gpu::Adapter> adapter = instance.request_adapter();
  if (!adapter) {
    state.SkipWithError("no GL adapter (no display?): run under xvfb-run");
    return;
  }
  static const auto device = adapter->request_device({"world draws bench device"});
  if (!device) {
    state.SkipWithError(device.error().c_str());
    return;
  }
  const gpu::Device& gpu_device = device->first;
  const gpu::Queue& queue = device->second;

  bench::SyntheticWorld world(k_player);
  // The synthetic world's entries lie on four pages; the GPU atlas made here has four layers of
  // 1024 cells, so every entry names a real layer.
  assets::SpriteSheet sheet;
  if (!sheet.append_sprites(std::vector<assets::SpritePixels>(4095, assets::SpritePixels{}))) {
    state.SkipWithError("the synthetic sheet was refused");
    return;
  }
  render::SpriteAtlas atlas = render::SpriteAtlas::build(render::atlas_grid(1024), gpu_device, queue, sheet);
  atlas.entries = world.atlas.entries;
  atlas.frame_cell = world.atlas.frame_cell;
  const DrawInputs in{world.things, atlas, world.augment, world.world, world.frame, world.warnings, nullptr};

  const gpu::BindGroupLayout camera_layout = render::camera_bind_group_layout(gpu_device);
  render::Camera camera = render::Camera::create(gpu_device, camera_layout);
  camera.position = world.frame.player.camera_centre;
  camera.viewport = {static_cast<float>(k_width), static_cast<float>(k_height)};
  render::WorldPipeline pipeline(gpu_device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  pipeline.set_atlas(gpu_device, atlas);
  const gpu::Texture target = gpu_device.create_texture({
      .label = "world draws bench target",
      .size = {k_width, k_height, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment,
  });
  const gpu::TextureView target_view = target.create_view();

  WorldDrawList list = WorldDrawList::with_pages(static_cast<std::uint32_t>(atlas.pages.size()));
  FloorCreatureMap creatures;
  std::uint64_t draws = 0;
  for (auto _ : state) {
    world.frame.now += std::chrono::milliseconds(16);
    build_world_frame_list(in, list, creatures, 7, 0);
    camera.write(queue);
    pipeline.upload(gpu_device, queue, list.instances);
    const std::uint64_t before = gpu_device.draw_call_count();
    auto encoder = gpu_device.create_command_encoder({"world draws bench encoder"});
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"world draws bench pass", {{target_view, {gpu::LoadOp::clear(gpu::Color::black())}}}});
      pipeline.draw(pass, camera, list.range());
    }
    queue.submit(encoder.finish());
    draws = gpu_device.draw_call_count() - before;
  }
  gpu_device.poll(gpu::Maintain::Wait);
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["instances"] = static_cast<double>(list.instances.size());
  state.counters["page_runs"] = static_cast<double>(page_runs(list));
}
BENCHMARK(BM_BarDrawCallsFullView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavra::app
