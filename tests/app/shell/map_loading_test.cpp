/*
 * Writes small items.kvx and map files into a temporary data folder and checks what
 * load_world_tiles and load_world_map make of them. The fixture points PELMORA_DATA_DIR at that
 * folder, and a test adds the files it needs before loading. Missing or corrupt files lead to the
 * demo grid and a log record, while a generation mismatch keeps the real map and only warns.
 * CaptureLog is created before the load, since the wording of the records is part of what is
 * checked.
 */
#include "app/shell/map_loading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"
#include "core/log.hpp"
#include "tests/app/asset_test_support.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"

namespace kavra::app {
namespace {

using core::Position;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// Used as the creature type that load_world_map is instantiated with; the loaded map comes back
// with no creatures.
struct TestCreature {
  Position position;
};

// Ground 1100 -> 100; A 1201 -> 201 (on top, order 2); B 1202 -> 202; C 1203 -> 203 (on top,
// order 1); D 1204 -> 204.
std::vector<std::uint8_t> items_kvx(std::uint32_t major = 3, std::uint32_t minor = 57) {
  // The map uses the 1100 and 1200 ids and the loaded tiles the 100 and 200 ones, so a test can
  // tell that ids were translated. B and D are ordinary items; only A and C are always on top.
  test::KvxWriter writer;
  writer.version(major, minor, 1);
  writer.add(test::kvx_item(1100, 100, 1));
  test::KvxItem a = test::kvx_item(1201, 201);
  a.always_on_top = true;
  a.top_order = 2;
  writer.add(a);
  writer.add(test::kvx_item(1202, 202));
  test::KvxItem c = test::kvx_item(1203, 203);
  c.always_on_top = true;
  c.top_order = 1;
  writer.add(c);
  writer.add(test::kvx_item(1204, 204));
  return writer.bytes();
}

// One tile at (x, 200, 7): ground 1100 and items A B C D.
std::vector<std::uint8_t> world(std::uint16_t x = 100, std::uint32_t version = 2, std::uint32_t major = 3,
                                std::uint32_t minor = 57) {
  // The header version is one less than the number in the dialect name: 2 is logged as KVXW_3 and
  // 0 as KVXW_1. Major and minor name the item table generation the map claims to be saved
  // against.
  const std::vector<test::KvxwTileSpec> tiles = {{x, 200, 7, 1100, {1201, 1202, 1203, 1204}}};
  return test::write_kvxw(tiles, test::KvxwHeader{version, 256, 256, major, minor});
}

std::vector<std::uint16_t> item_ids(const assets::TileView& tile) {
  std::vector<std::uint16_t> ids;
  for (const auto& item : tile.items) ids.push_back(item.item_id);
  return ids;
}

bool is_demo_grid(const assets::TileMap& tiles) { return tiles == demo_world_tiles(); }

class MapLoading : public ::testing::Test {
 protected:
  // Unsetting PELMORA_MAP_FILE keeps a value from the developer's shell from choosing another map.
  // No files are written here, so a test starts without items or a map.
  void SetUp() override {
    env.set("PELMORA_DATA_DIR", data.path().string());
    env.unset("PELMORA_MAP_FILE");
  }
  std::filesystem::path items_path() const { return data.path() / "items" / "items.kvx"; }
  // The default is the name the loader looks for when PELMORA_MAP_FILE is not set.
  std::filesystem::path world_path(const char* name = "Kavra74.kvxw") const { return data.path() / "world" / name; }

  ScopedEnv env;
  TempDir data;
};

TEST(DemoGrid, IsTenByTenTilesOfGround100OnFloor7) {
  const assets::TileMap tiles = demo_world_tiles();
  // Exactly 100 tiles, together with a hit at each of the 100 positions below, leaves no room for
  // a tile outside the grid.
  ASSERT_EQ(tiles.size(), 100u);
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      const assets::TileRef tile = assets::tile_at(tiles, Position{x, y, 7});
      ASSERT_NE(tile, nullptr) << x << "," << y;
      EXPECT_EQ(tile->ground, 100);
      EXPECT_TRUE(tile->items.empty());
      EXPECT_EQ(tile->top_count, 0);
    }
  }
}

TEST_F(MapLoading, MissingFilesGiveTheDemoGridAndAWarningNamingThem) {
  struct Case {
    const char* name;
    bool items;
    bool map;
    std::optional<std::string> map_file;
    std::string file_in_warning;
  };
  const std::vector<Case> cases = {
      {"no items.kvx", false, true, std::nullopt, "Kavra74.kvxw"},
      {"no map", true, false, std::nullopt, "Kavra74.kvxw"},
      {"named map missing", true, true, "other.kvxw", "other.kvxw"},
  };
  for (const Case& c : cases) {
    // Both folders go first, or files from the previous case would hide the gap this case is
    // about.
    std::filesystem::remove_all(data.path() / "items");
    std::filesystem::remove_all(data.path() / "world");
    if (c.items) write_bytes(items_path(), items_kvx());
    if (c.map) write_bytes(world_path(), world());
    // Lives for one pass of the loop, so a map name set by one case does not reach the next.
    ScopedEnv local;
    if (c.map_file) local.set("PELMORA_MAP_FILE", *c.map_file);
    log::CaptureLog log;
    EXPECT_TRUE(is_demo_grid(load_world_tiles())) << c.name;
    // The warning names both files whichever one is missing. In the last case the default map is
    // present, yet the named map's absence still gives the demo grid: there is no fallback to the
    // default.
    EXPECT_TRUE(log.contains(data.path().string() + " missing items/items.kvx or world/" + c.file_in_warning +
                             ", using a demo grid instead"))
        << c.name;
  }
}

TEST_F(MapLoading, MissingFilesWarningNamesTheFullFolderForARelativeOne) {
  // The tests run in a build folder without server data.
  env.set("PELMORA_DATA_DIR", ".");
  log::CaptureLog log;
  EXPECT_TRUE(is_demo_grid(load_world_tiles()));
  EXPECT_TRUE(log.contains(std::filesystem::current_path().string() + " missing items/items.kvx or world/"));
  EXPECT_FALSE(log.contains(". missing"));
}

TEST_F(MapLoading, ARealMapIsBuiltWithItsItemsStacked) {
  write_bytes(items_path(), items_kvx());
  write_bytes(world_path(), world());
  log::CaptureLog log;
  const auto map = load_world_map<TestCreature>();
  EXPECT_TRUE(map.creatures.empty());
  ASSERT_EQ(map.tiles.size(), 1u);
  const assets::TileRef tile = map.tile_at(Position{100, 200, 7});
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->ground, 100);
  // Items on top come first by ascending order, C (1) then A (2). The ordinary ones follow in
  // reverse file order, D then B. top_count is 2 and marks where the first group ends.
  EXPECT_EQ(item_ids(*tile), (std::vector<std::uint16_t>{203, 201, 204, 202}));
  EXPECT_EQ(tile->top_count, 2);
  // The 5 entries are the ones items_kvx adds, counted from the table and not from the tile.
  EXPECT_TRUE(log.contains("loaded real server map from " + data.path().string() +
                           ": 1 tiles, KVXW_3 dialect (items.kvx 3.57; 5 entries in the loaded items.kvx)"));
  EXPECT_FALSE(log.contains("does not match"));
}

// A bare name is looked up in the world folder and an absolute path is used as it stands. The
// three maps put their only tile at x 100, 101 and 102, so the tile found tells which map was
// loaded.
TEST_F(MapLoading, TheMapFileSwitchTakesABareNameOrAnAbsolutePath) {
  write_bytes(items_path(), items_kvx());
  write_bytes(world_path(), world(100));
  write_bytes(world_path("other.kvxw"), world(101));
  TempDir elsewhere;
  write_bytes(elsewhere.path() / "far.kvxw", world(102));

  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"other.kvxw", 101},
      {(elsewhere.path() / "far.kvxw").string(), 102},
  };
  for (const auto& [value, x] : cases) {
    ScopedEnv local;
    local.set("PELMORA_MAP_FILE", value);
    const assets::TileMap tiles = load_world_tiles();
    EXPECT_NE(assets::tile_at(tiles, Position{x, 200, 7}), nullptr) << value;
    EXPECT_EQ(tiles.size(), 1u) << value;
  }
}

TEST_F(MapLoading, FilesThatDoNotParseGiveTheDemoGridAndTheirError) {
  const std::vector<std::uint8_t> corrupt = {0, 0, 0, 0, 0x42};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> items;
    std::vector<std::uint8_t> map;
    std::string expected;
  };
  // The expected text is taken from the parsers themselves, so the test checks that their error is
  // passed on without fixing its wording.
  const std::vector<Case> cases = {
      {"corrupt items.kvx", corrupt, world(),
       "failed to parse items.kvx: " + assets::parse_items_kvx(corrupt).error().display_text()},
      {"corrupt map", items_kvx(), corrupt,
       "failed to parse world.kvxw: " + assets::KvxwMap::parse_with_kvx(corrupt, nullptr).error().display_text()},
  };
  for (const Case& c : cases) {
    write_bytes(items_path(), c.items);
    write_bytes(world_path(), c.map);
    log::CaptureLog log;
    EXPECT_TRUE(is_demo_grid(load_world_tiles())) << c.name;
    EXPECT_TRUE(log.contains(c.expected)) << c.name;
  }
}

TEST_F(MapLoading, AnItemTableOfAnotherGenerationIsOnlyAWarning) {
  struct Case {
    std::uint32_t map_version;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0,
       "items.kvx generation 3.19 does not match the one this map was saved against (3.20) — on an KVXW_1 map that "
       "can mis-parse item nodes, not just mis-translate ids"},
      {2, "items.kvx generation 3.19 does not match the one this map was saved against (3.20)"},
  };
  for (const Case& c : cases) {
    // The table says 3.19 and the map header 3.20, so the two disagree in the minor number alone.
    write_bytes(items_path(), items_kvx(3, 19));
    write_bytes(world_path(), world(100, c.map_version, 3, 20));
    log::CaptureLog log;
    const assets::TileMap tiles = load_world_tiles();
    EXPECT_NE(assets::tile_at(tiles, Position{100, 200, 7}), nullptr) << c.map_version;
    const auto records = log.records();
    ASSERT_FALSE(records.empty());
    // The mismatch must be the last record, after the line about the loaded map. The longer text
    // about item nodes is expected for KVXW_1 only.
    EXPECT_EQ(records.back().message, c.expected);
    EXPECT_EQ(records.back().level, log::Level::Warn);
    // The generation in this line is the map's 3.20, not the 3.19 of the table on disk.
    EXPECT_TRUE(log.contains("KVXW_" + std::to_string(c.map_version + 1) + " dialect (items.kvx 3.20;"));
  }
}

}  // namespace
}  // namespace kavra::app
