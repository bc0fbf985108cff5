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

#include "app/creature_draw_list.hpp"
#include "app/creature_steps.hpp"
#include "app/frame_state.hpp"
#include "app/light_sources.hpp"
#include "app/render_passes.hpp"
#include "app/world_draw_list.hpp"

namespace kavra::app {
namespace {

constexpr std::int32_t k_x = 2000;
constexpr std::int32_t k_y = 2000;
constexpr std::int8_t k_z = 7;
constexpr std::uint32_t k_creature_count = 300;

assets::ThingType make_type(std::uint16_t id, std::uint16_t first_sprite, std::size_t count) {
  assets::ThingType type;
  type.id = id;
  for (std::size_t i = 0; i < count; ++i) type.sprite_ids.push_back(static_cast<std::uint16_t>(first_sprite + i));
  return type;
}

struct SyntheticFrame {
  assets::DatFile things;
  render::SpriteAtlas atlas;
  ItemAugment augment;
  WorldMap world;
  FrameState frame;
  OutfitWarnings warnings;
  CreatureSteps steps;
  std::vector<net::CreatureInfo> snapshot;

  SyntheticFrame() {
    atlas.entries.resize(4096);
    for (std::uint32_t s = 0; s < atlas.entries.size(); ++s) {
      atlas.entries[s] = {{static_cast<float>(s % 64) / 64.0f, static_cast<float>(s / 64 % 16) / 16.0f},
                          {1.0f / 64, 1.0f / 64}, s / 1024};
    }
    atlas.frame_cell = atlas.entries[4095];
    things.items.push_back(make_type(100, 1, 4));  // ground, 2 x 2 position patterns
    things.items.back().pattern_x = 2;
    things.items.back().pattern_y = 2;
    things.items.back().ground_speed = 150;
    things.items.push_back(make_type(101, 10, 1));  // elevated bottom item with a light
    things.items.back().on_bottom = true;
    things.items.back().elevation = 8;
    things.items.back().light = assets::ThingLight{3, 215};
    things.items.push_back(make_type(102, 20, 3));  // animated
    things.items.back().frames = 3;
    things.items.push_back(make_type(103, 1030, 8));  // stackable
    things.items.back().stackable = true;
    things.items.back().pattern_x = 4;
    things.items.back().pattern_y = 2;
    things.outfits.push_back(make_type(1, 3000, 24));
    things.outfits.back().pattern_x = 4;
    things.outfits.back().frames = 3;
    things.outfits.back().layers = 2;
    things.effects.push_back(make_type(1, 500, 4));
    things.effects.back().frames = 4;

    frame.clock_start = Clock::now();
    frame.now = frame.clock_start + std::chrono::seconds(10);
    frame.player.position = {k_x, k_y, k_z};
    frame.player.camera_centre = {k_x * 32.0f, k_y * 32.0f};
    frame.player.outfit = {1, 0x01020304};
    frame.camera_floor = k_z;
    for (std::uint8_t z = 0; z <= 7; ++z) {
      FloorChunks& chunks = frame.floor_tiles[z];
      const std::int32_t shift = z - k_z;
      for (std::int32_t x = k_x - shift - 14; x <= k_x - shift + 14; ++x) {
        for (std::int32_t y = k_y - shift - 12; y <= k_y - shift + 12; ++y) {
          IndexedTile tile{{x, y, static_cast<std::int8_t>(z)}, 100, {}};
          tile.items = {{101, std::nullopt, 0}, {102, std::nullopt, 0}, {103, 5, 0}, {102, std::nullopt, 0}};
          if ((x + y) % 7 != 0) tile.items.resize(3);
          chunks[chunk_of(x, y)].push_back(std::move(tile));
          assets::Tile stored;
          stored.ground = 100;
          world.tiles.insert_or_assign(core::Position{x, y, static_cast<std::int8_t>(z)}, std::move(stored));
        }
      }
      for (auto& [key, tiles] : chunks) {
        std::sort(tiles.begin(), tiles.end(),
                  [](const IndexedTile& a, const IndexedTile& b) { return tile_before(a, b.position.x, b.position.y); });
      }
    }
    for (std::uint32_t i = 0; i < k_creature_count; ++i) {
      net::CreatureInfo creature;
      creature.id = 0x40000000 + i;
      creature.name = "Creature";
      creature.speed = 220;
      creature.position = {k_x - 12 + static_cast<std::int32_t>(i % 25), k_y - 10 + static_cast<std::int32_t>(i / 25 % 21),
                           k_z};
      creature.outfit.looktype = 1;
      world.creatures[creature.id] = creature;
      snapshot.push_back(creature);
    }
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
    benchmark::DoNotOptimize(list.batches.data());
  }
  ImGui::DestroyContext(context);
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_WholeFrameCpu)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
