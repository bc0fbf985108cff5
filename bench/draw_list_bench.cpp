// The CPU work of the world's draw lists for one frame: a full view of 8 floors (ground and four
// items on every tile) with 300 creatures, half of them walking, and a few map effects.
// Reported in microseconds per frame; the list and the creature map are reused between frames,
// as the frame handler does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "app/creature_draw_list.hpp"
#include "app/frame_state.hpp"
#include "app/world_draw_list.hpp"

namespace kavra::app {
namespace {

constexpr std::int32_t k_player_x = 1000;
constexpr std::int32_t k_player_y = 1000;
constexpr std::int8_t k_player_z = 7;
constexpr std::uint32_t k_creatures = 300;

assets::ThingType thing(std::uint16_t id, std::uint16_t first_sprite, std::size_t sprites) {
  assets::ThingType t;
  t.id = id;
  for (std::size_t i = 0; i < sprites; ++i) t.sprite_ids.push_back(static_cast<std::uint16_t>(first_sprite + i));
  return t;
}

struct BenchWorld {
  assets::DatFile things;
  render::SpriteAtlas atlas;
  ItemAugment augment;
  WorldMap world;
  FrameState frame;
  OutfitWarnings warnings;

  BenchWorld() {
    // Sprites 1..3999 on four pages.
    atlas.entries.resize(4000);
    for (std::uint32_t s = 0; s < atlas.entries.size(); ++s) {
      atlas.entries[s] = {{static_cast<float>(s % 64) / 64.0f, 0.0f}, {1.0f / 64, 1.0f / 64}, s / 1000};
    }
    atlas.frame_cell = atlas.entries[3999];

    // Items: 100 ground with 4 position patterns, 101 an elevated bottom item, 102 an animated
    // common item, 103 a stackable, 104 a 2x2 top item.
    things.items.push_back(thing(100, 1, 4));
    things.items.back().pattern_x = 2;
    things.items.back().pattern_y = 2;
    things.items.push_back(thing(101, 10, 1));
    things.items.back().on_bottom = true;
    things.items.back().elevation = 8;
    things.items.push_back(thing(102, 20, 3));
    things.items.back().frames = 3;
    things.items.push_back(thing(103, 1030, 8));
    things.items.back().stackable = true;
    things.items.back().pattern_x = 4;
    things.items.back().pattern_y = 2;
    things.items.push_back(thing(104, 2040, 4));
    things.items.back().width = 2;
    things.items.back().height = 2;
    things.items.back().on_top = true;
    // Outfit 1: 4 directions, 3 frames, base and mask layers.
    things.outfits.push_back(thing(1, 3000, 4 * 3 * 2));
    things.outfits.back().pattern_x = 4;
    things.outfits.back().frames = 3;
    things.outfits.back().layers = 2;
    // Effect 1: 4 frames.
    things.effects.push_back(thing(1, 500, 4));
    things.effects.back().frames = 4;

    frame.clock_start = Clock::now();
    frame.now = frame.clock_start + std::chrono::milliseconds(1234);
    frame.player.position = {k_player_x, k_player_y, k_player_z};
    frame.player.camera_centre = {k_player_x * 32.0f, k_player_y * 32.0f};
    frame.player.outfit = {1, 0x05040302};
    frame.camera_floor = k_player_z;

    for (std::uint8_t z = 0; z <= 7; ++z) {
      FloorChunks& chunks = frame.floor_tiles[z];
      const std::int32_t m = z - k_player_z;
      for (std::int32_t x = k_player_x - m - 14; x <= k_player_x - m + 14; ++x) {
        for (std::int32_t y = k_player_y - m - 12; y <= k_player_y - m + 12; ++y) {
          IndexedTile tile{{x, y, static_cast<std::int8_t>(z)}, 100, {}};
          tile.items = {{104, std::nullopt, 0}, {101, std::nullopt, 0}, {102, std::nullopt, 0}, {103, 7, 0}};
          chunks[chunk_of(x, y)].push_back(std::move(tile));
        }
      }
      for (auto& [key, tiles] : chunks) {
        std::sort(tiles.begin(), tiles.end(), [](const IndexedTile& a, const IndexedTile& b) {
          return tile_before(a, b.position.x, b.position.y);
        });
      }
    }

    for (std::uint32_t i = 0; i < k_creatures; ++i) {
      net::CreatureInfo c;
      c.id = 0x40000000 + i;
      c.position = {k_player_x - 12 + static_cast<std::int32_t>(i % 25), k_player_y - 10 + static_cast<std::int32_t>(i / 25 % 21),
                    k_player_z};
      c.outfit.looktype = 1;
      c.outfit.head = static_cast<std::uint8_t>(i % 133);
      world.creatures[c.id] = c;
      if (i % 2 == 0) {
        StepAnimation step;
        step.start = frame.now - std::chrono::milliseconds(100 + i);
        step.duration = std::chrono::milliseconds(600);
        step.from = {c.position.x * 32.0f - 32.0f, c.position.y * 32.0f};
        step.to = {c.position.x * 32.0f, c.position.y * 32.0f};
        step.direction = 1;
        frame.creature_anims[c.id] = step;
      }
      if (i % 10 == 0) frame.creature_squares[c.id] = {200, 0, 0, 255};
    }
    for (std::int32_t i = 0; i < 10; ++i) {
      frame.map_effects.push_back({frame.now - std::chrono::milliseconds(30 * i), {k_player_x + i, k_player_y, k_player_z}, 1});
    }
  }

  DrawInputs inputs() { return DrawInputs{things, atlas, augment, world, frame, warnings, nullptr}; }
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
      const float offset = floor_offset(floor, bench.frame.camera_floor);
      collect_floor_creatures(in, floor, creature_area, offset, creatures);
      build_floor_draw_list(in, list, floor, offset, k_opaque_white, &creatures);
      push_floor_effects(in, list, floor, offset);
    }
    list.finish();
    instances = 0;
    for (const auto& page : list.sprite_pages) instances += page.size();
    for (const auto& page : list.outfit_pages) instances += page.size();
    benchmark::DoNotOptimize(list.batches.data());
  }
  state.counters["instances"] = static_cast<double>(instances);
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_DrawListsFullView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
