// The demo village that `make demo` and the gallery play in, loaded as the program loads it: its
// asset folder and data folder read through load_assets and load_world_tiles.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "app/frame/minimap.hpp"
#include "app/shell/asset_loading.hpp"
#include "app/shell/map_loading.hpp"
#include "core/log.hpp"
#include "tests/app/asset_test_support.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::app {
namespace {

namespace village = test::village;

class DemoVillageLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_demo_world_files(assets.path(), data.path());
    env.unset("KAVRA_CLIENT_VERSION");
    env.unset("PELMORA_MAP_FILE");
    env.set("KAVRA_ASSETS_DIR", assets.path().string());
    env.set("PELMORA_DATA_DIR", data.path().string());
  }

  testing::ScopedEnv env;
  testing::TempDir assets;
  testing::TempDir data;
};

TEST_F(DemoVillageLoading, EveryThingHasPicturesAndTheGroundsHaveMinimapColours) {
  log::CaptureLog log;
  const AssetSet set = load_assets();
  EXPECT_FALSE(log.contains("falling back to demo assets"));
  for (std::uint16_t id = village::k_grass; id <= village::k_last_item; ++id) {
    const assets::ThingType* type = set.things.item(id);
    ASSERT_NE(type, nullptr) << id;
    ASSERT_FALSE(type->sprite_ids().empty()) << id;
    for (const std::uint16_t sprite : type->sprite_ids()) {
      const auto pixels = set.sprites.decode_sprite(sprite);
      ASSERT_TRUE(pixels.has_value()) << id;
      int opaque = 0;
      for (std::size_t at = 3; at < pixels->size(); at += 4) opaque += (*pixels)[at] != 0 ? 1 : 0;
      EXPECT_GT(opaque, 20) << "item " << id << " draws something in every cell";
    }
  }
  for (const std::uint16_t ground : {village::k_grass, village::k_road, village::k_water, village::k_planks}) {
    const std::optional<std::uint16_t> colour = set.things.item(ground)->minimap_color();
    ASSERT_TRUE(colour.has_value()) << ground;
    const MinimapRgb rgb = minimap_index_rgb(*colour);
    EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 0.2f) << "ground " << ground << " is not black on the minimap";
  }
  // The player, the shopkeeper and the creatures: four directions and walking frames; people have
  // a colour mask.
  for (const std::uint16_t look : {village::k_rat, village::k_wolf, village::k_human}) {
    const assets::ThingType* outfit = set.things.outfit(look);
    ASSERT_NE(outfit, nullptr) << look;
    EXPECT_EQ(outfit->pattern_x, 4) << look;
    EXPECT_EQ(outfit->frames, 3) << look;
    EXPECT_EQ(outfit->sprite_ids().size(), std::size_t{12} * outfit->layers) << look;
  }
  EXPECT_EQ(set.things.outfit(village::k_human)->layers, 2);
}

TEST_F(DemoVillageLoading, TheClientsMapHoldsTheServersWorld) {
  log::CaptureLog log;
  const assets::TileMap tiles = load_world_tiles();
  EXPECT_FALSE(log.contains("using a demo grid instead"));
  ASSERT_EQ(tiles.size(), static_cast<std::size_t>(village::k_width * village::k_height));

  // What the game server describes, tile by tile: its ground first, then its items.
  const test::FakeGameServer::Options server = test::demo_village_options();
  std::set<std::uint16_t> grounds;
  for (int x = 0; x < village::k_width; ++x) {
    for (int y = 0; y < village::k_height; ++y) {
      const std::vector<test::FakeThing>* things = server.map.tile({x, y, 7});
      ASSERT_NE(things, nullptr);
      std::vector<std::uint16_t> ids;
      for (const test::FakeThing& thing : *things) {
        if (const auto* item = std::get_if<test::FakeItem>(&thing)) ids.push_back(item->id);
      }
      const assets::TileView tile = tiles.at({x, y, 7});
      ASSERT_TRUE(tile.ground.has_value());
      std::vector<std::uint16_t> client_ids{*tile.ground};
      for (const assets::TileItem& item : tile.items) client_ids.push_back(item.item_id);
      EXPECT_EQ(client_ids, ids) << x << ", " << y;
      grounds.insert(*tile.ground);
    }
  }
  EXPECT_EQ(grounds, (std::set<std::uint16_t>{village::k_grass, village::k_road, village::k_water, village::k_planks}));
  // The chest inside the house.
  const assets::TileView chest = tiles.at({village::k_chest_at.x, village::k_chest_at.y, 7});
  ASSERT_EQ(chest.items.size(), 1u);
  EXPECT_EQ(chest.items[0].item_id, village::k_chest);
}

// The village's life as the game server sends it: every step starts where a creature stands and
// goes to a free neighbouring tile, and the wolf leaves from where it stands.
TEST(DemoVillageLife, CreaturesStepFromWhereTheyStandAndTheWolfComesAndGoes) {
  struct At {
    int x, y;
    auto operator<=>(const At&) const = default;
  };
  const auto pos = [](const test::ByteVec& m, std::size_t at) {
    return At{m[at] | m[at + 1] << 8, m[at + 2] | m[at + 3] << 8};
  };
  std::map<At, std::uint32_t> standing;  // tile → creature
  std::size_t appeared = 0, removed = 0, steps = 0, speech = 0;
  test::DemoVillageLife life;
  for (int beat = 0; beat < 90; ++beat) {
    // The player away from the creatures' ways.
    for (const test::ByteVec& m : life.next({3, 3, 7}, "Ana")) {
      ASSERT_FALSE(m.empty());
      switch (m[0]) {
        case 0x6A: {  // position, 0x0061, the id it replaces, its id
          const std::uint32_t id = m[10] | m[11] << 8 | m[12] << 16 | static_cast<std::uint32_t>(m[13]) << 24;
          EXPECT_TRUE(standing.emplace(pos(m, 1), id).second) << "beat " << beat;
          ++appeared;
          break;
        }
        case 0x6D: {  // from, its place on the tile, to
          const At from = pos(m, 1);
          const At to = pos(m, 7);
          ASSERT_TRUE(standing.contains(from)) << "beat " << beat << ": nobody stands where a step starts";
          EXPECT_FALSE(standing.contains(to)) << "beat " << beat;
          EXPECT_EQ(std::abs(from.x - to.x) + std::abs(from.y - to.y), 1) << "beat " << beat;
          standing[to] = standing[from];
          standing.erase(from);
          ++steps;
          break;
        }
        case 0x6C:
          EXPECT_EQ(standing.erase(pos(m, 1)), 1u) << "beat " << beat;
          ++removed;
          break;
        case 0xAA:
        case 0xB4:
          ++speech;
          break;
        default:
          ADD_FAILURE() << "unexpected message " << int{m[0]};
      }
    }
  }
  EXPECT_GE(appeared, 3u) << "the rat, and the wolf each time it comes";
  EXPECT_GE(removed, 2u);
  EXPECT_GE(steps, 40u);
  EXPECT_GE(speech, 5u);
}

}  // namespace
}  // namespace kavra::app
