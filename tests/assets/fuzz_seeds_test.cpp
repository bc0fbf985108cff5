// The fuzz targets' seed files: every committed seed (and every input a fuzzer found, once added
// there) is replayed through its reader in the normal test run. The disabled test rewrites the
// seeds from the fixture writers:
//   make fuzz-seeds

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"
#include "assets/sprite_sheet.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"
#include "tests/support/spr_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::assets {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The writing test and the replaying tests both build their folder here, so `target` must be
// spelled the same in both. The path lies in the source tree, which is why rewritten seeds show up
// as changed files there.
fs::path seed_dir(const std::string& target) { return fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / target; }

// Reads the whole file at once, in binary mode so that no byte is translated. A file that cannot
// be opened gives an empty vector, not an error.
Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each key becomes a file name in the target's folder, here and in the seed functions below.
std::map<std::string, Bytes> spr_seeds() {
  std::map<std::string, Bytes> seeds;
  seeds["empty_sheet"] = test::SprWriter().bytes();
  test::SprWriter small;
  small.add_runs({{2, {{255, 0, 0}, {0, 255, 0}}}, {30, {{0, 0, 255}}}});
  small.add_empty();
  small.add_runs({{0, std::vector<test::Rgb>(40, {9, 9, 9})}});
  seeds["three_sprites"] = small.bytes();
  test::SprWriter clipped;
  // 1020 and ten colours come to 1030, a run that goes past the sprite's end. The replay test
  // expects this sprite to decode as well, so such a run has to be accepted.
  clipped.add_runs({{1020, std::vector<test::Rgb>(10, {1, 2, 3})}});
  seeds["run_crossing_the_end"] = clipped.bytes();
  return seeds;
}

std::map<std::string, Bytes> dat_seeds() {
  using core::ClientVersion;
  std::map<std::string, Bytes> seeds;
  // The same records are written once per layout, giving `mixed_772` and `mixed_740`.
  for (const ClientVersion version : {ClientVersion::Kavra772, ClientVersion::Kavra740}) {
    const std::string suffix = version == ClientVersion::Kavra772 ? "772" : "740";
    ThingType ground;
    ground.set_ground_speed(150);
    ground.full_ground = true;
    ground.set_minimap_color(0x81);
    test::set_sprite_ids(ground, {1});
    ThingType lamp;
    lamp.set_light(ThingLight{5, 215});
    lamp.set_elevation(8);
    lamp.set_displacement(ThingDisplacement{8, 8});
    lamp.not_walkable = lamp.block_projectile = true;
    lamp.width = 2;
    lamp.frames = 2;
    // The number of ids must match the dimensions: width 2 times 2 frames makes 4.
    test::set_sprite_ids(lamp, {2, 3, 4, 5});
    ThingType potion;
    potion.stackable = potion.pickupable = true;
    potion.fluid_container = potion.splash = true;
    test::set_sprite_ids(potion, {6});
    ThingType outfit;
    outfit.layers = 2;
    outfit.pattern_x = 4;
    // Two layers times four patterns need 8 ids; here they all name sprite 7.
    test::set_sprite_ids(outfit, std::vector<std::uint16_t>(8, 7));
    test::DatWriter writer(version);
    writer.add_item(ground).add_item(lamp).add_item(potion);
    writer.add(ThingCategory::Outfit, outfit);
    writer.add(ThingCategory::Effect, test::simple_record({}, 8));
    writer.add(ThingCategory::Missile, test::simple_record({}, 9));
    seeds["mixed_" + suffix] = writer.bytes();
  }
  return seeds;
}

std::map<std::string, Bytes> items_kvx_seeds() {
  std::map<std::string, Bytes> seeds;
  seeds["empty_table"] = test::KvxWriter().bytes();
  test::KvxItem ground = test::kvx_item(100, 400, 1);
  ground.name = "grass";
  test::KvxItem coins = test::kvx_item(3031, 3031);
  coins.stackable = true;
  coins.name = "gold coin";
  // The server id's bytes are FD and FE, both of which have to be escaped in the tree.
  test::KvxItem torch = test::kvx_item(0xFEFD, 2925);
  torch.always_on_top = true;
  torch.top_order = 2;
  // An attribute that the reader does not keep and has to pass over by its length.
  torch.extra = {{0x2C, {1, 2, 3}}};
  // The map replay test opens this seed by name, so a new name must be changed there too. 3031 is
  // stackable and 2016 is in group 11, which gives both a subtype byte. The `oldest_dialect` map
  // relies on that when it writes one after each of these ids.
  seeds["versioned_table"] = test::KvxWriter()
                                 .version(3, 57, 62)
                                 .add(ground)
                                 .add(coins)
                                 .add(torch)
                                 .add(test::kvx_item(2016, 2016, 11))
                                 .bytes();
  return seeds;
}

std::map<std::string, Bytes> kvxw_seeds() {
  std::map<std::string, Bytes> seeds;
  // The third tile differs in z, which belongs to the area and not to the tile, so it cannot share
  // an area with the first two.
  const test::KvxwTileSpec tiles[] = {
      {.x = 100, .y = 100, .z = 7, .ground = 100, .items = {101, 102}},
      {.x = 101, .y = 100, .z = 7, .ground = 100, .items = {}},
      {.x = 300, .y = 100, .z = 6, .ground = std::nullopt, .items = {103}},
  };
  seeds["simple_map"] = test::write_kvxw(tiles);
  // Version 0 is the dialect that can only be read together with an item table.
  test::KvxwWriter old({.version = 0, .width = 256, .height = 256});
  old.tree().attribute(0x01, std::string_view("seed"));
  // 65500 + 200 = 65700 does not fit in 16 bits, so the position has to be summed in a wider type.
  // The first item id is the ground, the second an ordinary item.
  old.begin_area(65500, 0, 7).begin_tile(200, 1).tile_item(100).tile_item(104);
  old.begin_item(3031).subtype_byte(5).item_value(3).end_item();
  // The subtype 0xFE needs escaping, and the nested item makes this one a container whose contents
  // the reader passes over.
  old.begin_item(2016).subtype_byte(0xFE).end_item_props().item(100).end_item();
  old.end_tile();
  old.begin_house_tile(1, 2, 77).tile_item(100).tree().u8(0x03).u32(1);
  old.end_tile().end_area();
  // A node that is not a tile area, at which the map reader stops.
  old.tree().start_node(0x0C).end_node();
  seeds["oldest_dialect"] = old.finish();
  // Enough tiles of the commonest shapes (a ground and up to two items, some with a subtype) for
  // the later dialects' reader to take them straight off the bytes, and one with a value to escape.
  test::KvxwWriter common;
  common.begin_area(1000, 1000, 7);
  // The two remainders vary the shape: x = 0 has only the ground, 3 adds item 102, 4 adds item 101
  // with its subtype, and 5 has both along with the ground id that needs an escape.
  for (std::uint8_t x = 0; x < 12; ++x) {
    common.begin_tile(x, 0).tile_item(x == 5 ? 0x00FD : 100);
    if (x % 3 != 0) common.begin_item(101).item_subtype(x).end_item();
    if (x % 4 != 0) common.item(102);
    common.end_tile();
  }
  common.end_area();
  seeds["common_tiles"] = common.finish();
  return seeds;
}

using SeedSet = std::function<std::map<std::string, Bytes>()>;
// The keys are the folder names under the seed directory. Only the writing test goes through this
// table; a new target also needs a replay test of its own.
const std::map<std::string, SeedSet>& seed_sets() {
  static const std::map<std::string, SeedSet> sets = {
      {"spr", spr_seeds}, {"dat", dat_seeds}, {"items_kvx", items_kvx_seeds}, {"kvxw", kvxw_seeds}};
  return sets;
}

// GoogleTest skips tests with the DISABLED_ prefix unless told to run them. Files are overwritten
// by name and nothing is deleted, so inputs added by hand stay, and so does the old file of a
// renamed seed.
TEST(FuzzSeedsTest, DISABLED_write_fuzz_seeds) {
  for (const auto& [target, make] : seed_sets()) {
    fs::create_directories(seed_dir(target));
    for (const auto& [name, bytes] : make()) {
      std::ofstream out(seed_dir(target) / name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
}

// Runs every file of a seed folder through `replay`; the folder must not be empty.
void replay_folder(const std::string& target, const std::function<void(const Bytes&)>& replay) {
  std::size_t count = 0;
  // The order of the files is unspecified, so no seed may depend on another having been replayed
  // first. A missing folder throws, which fails the test.
  for (const auto& entry : fs::directory_iterator(seed_dir(target))) {
    // Adds the file's path to each failure reported inside `replay`.
    SCOPED_TRACE(entry.path().string());
    replay(read_bytes(entry.path()));
    ++count;
  }
  // Without this check an empty folder would pass with nothing tested.
  EXPECT_GT(count, 0u) << target;
}

TEST(FuzzSeedsTest, sprite_seeds_parse_and_decode) {
  replay_folder("spr", [](const Bytes& bytes) {
    auto sheet = parse_spr(bytes);
    // A failed ASSERT leaves only the lambda, so the remaining files are still replayed.
    ASSERT_TRUE(sheet) << sheet.error().debug_text();
    // Ids start at 1, and an empty sheet skips the loop. The counter is wider than the 16-bit id,
    // because a 16-bit one would wrap at 65535 and might never pass the count.
    for (std::size_t id = 1; id <= sheet->sprite_count(); ++id) {
      EXPECT_TRUE(sheet->decode_sprite(static_cast<std::uint16_t>(id))) << id;
    }
  });
}

TEST(FuzzSeedsTest, thing_type_seeds_parse_in_their_layout) {
  replay_folder("dat", [](const Bytes& bytes) {
    // The layout is not taken from the file name: a seed passes if either version reads it.
    const bool parsed_in_one = parse_dat(bytes, core::ClientVersion::Kavra772).has_value() ||
                               parse_dat(bytes, core::ClientVersion::Kavra740).has_value();
    EXPECT_TRUE(parsed_in_one);
  });
}

}  // namespace
}  // namespace kavra::assets

namespace kavra::assets {
namespace {

TEST(FuzzSeedsTest, item_table_seeds_parse) {
  // Every file put in this folder must parse; a clean error still fails the test.
  replay_folder("items_kvx", [](const Bytes& bytes) {
    auto table = parse_items_kvx(bytes);
    EXPECT_TRUE(table) << table.error().debug_text();
  });
}

TEST(FuzzSeedsTest, map_seeds_parse_with_the_item_table_seed) {
  // The oldest dialect needs a table, while later ones ignore it, so one table serves all the map
  // seeds.
  const auto table = parse_items_kvx(read_bytes(seed_dir("items_kvx") / "versioned_table"));
  ASSERT_TRUE(table);
  replay_folder("kvxw", [&table](const Bytes& bytes) {
    auto map = KvxwMap::parse_with_kvx(bytes, &*table);
    EXPECT_TRUE(map) << map.error().debug_text();
  });
}

}  // namespace
}  // namespace kavra::assets
