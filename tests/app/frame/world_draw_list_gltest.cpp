// The demo world drawn through the draw lists and the world pipeline in one draw, the way the
// world pass draws it, and read back: grounds, an item, the player's outfit over the ground, and
// creatures between the items beneath and above them.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/world_draw_list.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "render/camera.hpp"
#include "render/outfit_icon.hpp"
#include "render/world_pipeline.hpp"
#include "tests/app/demo_world_gpu_fixture.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t k_target_side = 96;  // 3 x 3 tiles

// Gives the tile at a position these items, keeping its ground (a new tile has none).
void set_items(assets::TileMap& tiles, core::Position position, std::vector<assets::TileItem> items) {
  const assets::TileRef old = tiles.find(position);
  tiles.insert_or_assign(position, old ? old->ground : std::nullopt, items, old ? old->top_count : 0);
}

// The demo map's tiles as the frame's floor tile index.
FloorTileIndex index_of(const assets::TileMap& tiles) {
  FloorTileIndex index;
  for (const auto& [position, tile] : tiles) {
    index[static_cast<std::uint8_t>(position.z)][chunk_of(position.x, position.y)].push_back(
        {position, tile.ground, {tile.items.begin(), tile.items.end()}});
  }
  for (auto& [floor, chunks] : index) {
    for (auto& [key, list] : chunks) {
      std::sort(list.begin(), list.end(),
                [](const IndexedTile& a, const IndexedTile& b) { return tile_before(a, b.position.x, b.position.y); });
    }
  }
  return index;
}

class DemoWorldDraw : public testing::DemoWorldGpuTest {
 protected:
  // Draws floor 7 with its creatures into a target showing tiles (4, 4) to (6, 6).
  std::vector<std::uint8_t> draw_floor() {
    frame.floor_tiles = index_of(world.tiles);
    const ItemFrameTimes no_frame_times;
    const DrawInputs in{demo.things, atlas, augment, world, frame, warnings, &no_frame_times};
    WorldDrawList list = WorldDrawList::with_pages(static_cast<std::uint32_t>(atlas.pages.size()));
    FloorCreatureMap creatures;
    collect_floor_creatures(in, 7, {-7, 17, -5, 15}, 0.0f, creatures);
    build_floor_draw_list(in, list, 7, 0.0f, k_opaque_white, &creatures);

    camera.viewport = {static_cast<float>(k_target_side), static_cast<float>(k_target_side)};
    camera.position = {176.0f, 176.0f};
    camera.write(queue);
    pipeline->upload(device, queue, list.instances);
    const gpu::Texture target = make_target(k_target_side, k_target_side);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"world test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black())}}}});
      pipeline->draw(pass, camera, list.range());
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  // The colour at the centre of tile (tx, ty) of the 3 x 3 view around (5, 5).
  static std::vector<int> tile_colour(const std::vector<std::uint8_t>& pixels, int tx, int ty) {
    return pixel(pixels, k_target_side, static_cast<std::uint32_t>((tx - 4) * 32 + 16),
                 static_cast<std::uint32_t>((ty - 4) * 32 + 16));
  }
};

const std::vector<int> k_grass = {60, 140, 60, 255};
const std::vector<int> k_brown = {120, 90, 60, 255};
const std::vector<int> k_red = {200, 60, 60, 255};
const std::vector<int> k_blue = {60, 60, 200, 255};

TEST_F(DemoWorldDraw, grounds_items_and_the_player_land_on_their_tiles) {
  set_items(world.tiles, {4, 4, 7}, {{101, std::nullopt, 0}});
  const auto pixels = draw_floor();
  EXPECT_EQ(tile_colour(pixels, 4, 4), k_brown);
  EXPECT_EQ(tile_colour(pixels, 5, 5), k_blue);  // the player, facing south
  EXPECT_EQ(tile_colour(pixels, 6, 6), k_grass);
  EXPECT_EQ(tile_colour(pixels, 6, 4), k_grass);
}

TEST_F(DemoWorldDraw, a_creature_stands_between_the_items_beneath_and_above_it) {
  // A top item is drawn over the creature on (6, 5); a common item lies beneath the one on (4, 5).
  demo.things.items[102 - 100].on_top = true;
  set_items(world.tiles, {6, 5, 7}, {{102, std::nullopt, 0}});
  set_items(world.tiles, {4, 5, 7}, {{101, std::nullopt, 0}});
  net::CreatureInfo neighbour;
  neighbour.id = 0x40000001;
  neighbour.position = {6, 5, 7};
  neighbour.outfit.looktype = 1;
  world.creatures[neighbour.id] = neighbour;
  net::CreatureInfo other = neighbour;
  other.id = 0x40000002;
  other.position = {4, 5, 7};
  world.creatures[other.id] = other;
  const auto pixels = draw_floor();
  EXPECT_EQ(tile_colour(pixels, 6, 5), k_red);   // top item over the creature
  EXPECT_EQ(tile_colour(pixels, 4, 5), k_blue);  // creature over the item beneath it
  EXPECT_EQ(tile_colour(pixels, 5, 4), k_grass);
}

}  // namespace
}  // namespace kavra::app
