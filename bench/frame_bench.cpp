// One whole frame's CPU work in the game: the creature snapshot turned into steps, the step
// animations advanced, the world draw list of every drawn floor (8 floors, full view, ground and
// four items a tile, 300 creatures, half of them walking), the light sources of the lit floors,
// and a UI pass of the toolkit with a few windows. Reported in microseconds per frame; lists and
// maps are reused between frames as the frame handler does.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/light_sources.hpp"
#include "app/frame/render_passes.hpp"
#include "app/frame/world_draw_list.hpp"
#include "bench/synthetic_world.hpp"

namespace kavra::app {
namespace {

constexpr std::int32_t k_x = 2000;
constexpr std::int32_t k_y = 2000;
constexpr std::int8_t k_z = 7;

// The synthetic world with the creature snapshot the session would send and the step state.
struct SyntheticFrame : bench::SyntheticWorld {
  CreatureSteps steps;
  std::vector<net::CreatureInfo> snapshot;

  SyntheticFrame() : SyntheticWorld({k_x, k_y, k_z}) {
    for (const auto& [id, creature] : world.creatures) snapshot.push_back(creature);
  }
};

void BM_WholeFrameCpu(benchmark::State& state) {
  SyntheticFrame bench;
  const DrawInputs in{bench.things, bench.atlas, bench.augment, bench.world, bench.frame, bench.warnings, nullptr};
  WorldDrawList list = WorldDrawList::with_pages(4);
  FloorCreatureMap creatures;
  FloorLightData light;
  const CreatureStepFormula formula = [](core::Direction, core::Position, std::uint16_t) {
    return Clock::duration(std::chrono::milliseconds(600));
  };
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // The toolkit would otherwise write imgui.ini into the working folder.
  io.IniFilename = nullptr;
  io.DisplaySize = {1280.0f, 720.0f};
  unsigned char* font_pixels = nullptr;
  int font_w = 0;
  int font_h = 0;
  io.Fonts->GetTexDataAsRGBA32(&font_pixels, &font_w, &font_h);

  std::uint64_t frame_number = 0;
  for (auto _ : state) {
    ++frame_number;
    bench.frame.now += std::chrono::milliseconds(16);
    // Every 40th frame half of the creatures step one tile east and back.
    if (frame_number % 40 == 0) {
      for (std::size_t i = 0; i < bench.snapshot.size(); i += 2) {
        bench.snapshot[i].position.x += (frame_number / 40) % 2 == 1 ? 1 : -1;
      }
      apply_creature_steps(bench.frame.creature_anims, bench.steps, bench.world.creatures, bench.snapshot, 1, formula,
                           bench.frame.now);
      for (const net::CreatureInfo& creature : bench.snapshot) bench.world.creatures[creature.id] = creature;
    }
    tick_creature_anims(bench.frame.creature_anims, bench.steps, bench.frame.now);

    build_world_frame_list(in, list, creatures, 7, 0);

    const LightInputs light_in{bench.things, bench.world, bench.frame};
    for (std::uint8_t z = 0; z <= 7; ++z) {
      floor_light_sources(light_in, z, k_x - 8, k_y - 6, light);
      benchmark::DoNotOptimize(light.lights.data());
    }

    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    for (int w = 0; w < 4; ++w) {
      ImGui::SetNextWindowPos({20.0f + 200.0f * static_cast<float>(w), 20.0f});
      ImGui::Begin(w == 0 ? "Skills" : w == 1 ? "Inventory" : w == 2 ? "Chat" : "Minimap");
      for (int line = 0; line < 12; ++line) ImGui::Text("Line %d of window %d", line, w);
      ImGui::End();
    }
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
    benchmark::DoNotOptimize(list.instances.data());
  }
  ImGui::DestroyContext(context);
  state.counters["instances"] = static_cast<double>(list.instances.size());
}
BENCHMARK(BM_WholeFrameCpu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
