// The CPU work of the world's draw lists for one frame: a full view of 8 floors (ground and four
// items on every tile) with 300 creatures, half of them walking, and a few map effects.
// Reported in microseconds per frame; the list and the creature map are reused between frames,
// as the frame handler does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/frame/world_draw_list.hpp"
#include "bench/synthetic_world.hpp"

namespace kavra::app {
namespace {

constexpr std::int32_t k_player_x = 1000;
constexpr std::int32_t k_player_y = 1000;
constexpr std::int8_t k_player_z = 7;

// The synthetic world with half of its creatures walking, a tenth of them marked and a few map
// effects running.
struct BenchWorld : bench::SyntheticWorld {
  BenchWorld() : SyntheticWorld({k_player_x, k_player_y, k_player_z}) {
    frame.now = frame.clock_start + std::chrono::milliseconds(1234);
    std::uint32_t i = 0;
    for (const auto& [id, c] : world.creatures) {
      if (i % 2 == 0) {
        StepAnimation step;
        step.start = frame.now - std::chrono::milliseconds(100 + i);
        step.duration = std::chrono::milliseconds(600);
        step.from = {c.position.x * 32.0f - 32.0f, c.position.y * 32.0f};
        step.to = {c.position.x * 32.0f, c.position.y * 32.0f};
        step.direction = 1;
        frame.creature_anims[id] = step;
      }
      if (i % 10 == 0) frame.creature_squares[id] = {200, 0, 0, 255};
      ++i;
    }
    for (std::int32_t e = 0; e < 10; ++e) {
      frame.map_effects.push_back(
          {frame.now - std::chrono::milliseconds(30 * e), {k_player_x + e, k_player_y, k_player_z}, 1});
    }
  }
};

void BM_DrawListsFullView(benchmark::State& state) {
  BenchWorld bench;
  const DrawInputs in = bench.inputs();
  WorldDrawList list = WorldDrawList::with_pages(4);
  FloorCreatureMap creatures;
  const TileArea creature_area = {k_player_x - 12, k_player_x + 12, k_player_y - 10, k_player_y + 10};
  std::size_t instances = 0;
  for (auto _ : state) {
    list.reset();
    // The camera floor, then the floors above it from the nearest up.
    for (int z = k_player_z; z >= 0; --z) {
      const auto floor = static_cast<std::uint8_t>(z);
      const float offset = floor_pixel_offset(floor, bench.frame.camera_floor);
      collect_floor_creatures(in, floor, creature_area, offset, creatures);
      build_floor_draw_list(in, list, floor, offset, k_opaque_white, &creatures);
      push_floor_effects(in, list, floor, offset);
    }
    instances = list.instances.size();
    benchmark::DoNotOptimize(list.instances.data());
  }
  state.counters["instances"] = static_cast<double>(instances);
}
BENCHMARK(BM_DrawListsFullView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
