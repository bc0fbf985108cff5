/*
 * Writes a second item table and a second Kavra.dat into a temporary folder, points two
 * environment variables at them and checks what load_item_augment recovers for the client's own
 * items. An item's values travel from the augment's client id to the server id both tables share,
 * and from there to the client's own id. The variables and files must be in place before the call,
 * which reads them. Where the input is unusable or the two item counts lie too far apart, the
 * tests expect an empty result and a log line with the reason.
 */
#include "app/shell/item_augment_loading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/asset_loading.hpp"
#include "core/log.hpp"
#include "tests/app/asset_test_support.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

using assets::ThingCategory;
using assets::ThingType;
using core::ClientVersion;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// A failed load must not hand on a partial result, so the parsed things have to be absent as well
// as the single overrides. The context names the case in a failure message.
void expect_empty(const ItemAugment& augment, const std::string& context) {
  EXPECT_TRUE(augment.elevation.empty()) << context;
  EXPECT_TRUE(augment.displacement.empty()) << context;
  EXPECT_TRUE(augment.minimap_color.empty()) << context;
  EXPECT_TRUE(augment.outfit_displacement.empty()) << context;
  EXPECT_TRUE(augment.outfit_elevation.empty()) << context;
  EXPECT_TRUE(augment.on_bottom.empty()) << context;
  EXPECT_TRUE(augment.dont_hide.empty()) << context;
  EXPECT_TRUE(augment.block_projectile.empty()) << context;
  EXPECT_FALSE(augment.augment_things.has_value()) << context;
}

// The client's own table: server id -> client id.
assets::ItemsKvx own_table(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
  assets::ItemsKvx table;
  for (auto [server, client] : pairs) {
    assets::ItemTypeEntry entry;
    entry.server_id = server;
    entry.client_id = client;
    table.by_server_id[server] = entry;
  }
  return table;
}

// The pairs are written as given, and several server ids may share one client id, as the test of
// mismatched counts does with 100.
std::vector<std::uint8_t> kvx_bytes(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
  test::KvxWriter writer;
  writer.version(3, 57, 1);
  for (auto [server, client] : pairs) writer.add(test::kvx_item(server, client));
  return writer.bytes();
}

// A later-dialect Kavra.dat of `count` plain items and no outfits.
std::vector<std::uint8_t> plain_dat(std::size_t count) {
  // Items are numbered from 100 in the order they are added, so 1140 items get the ids 100 to
  // 1239.
  test::DatWriter writer(ClientVersion::Kavra772);
  for (std::size_t i = 0; i < count; ++i) writer.add_item(test::simple_record({}, 1));
  return writer.bytes();
}

class ItemAugmentLoading : public ::testing::Test {
 protected:
  // Sets just the variables. The files do not exist until a test writes them, which the fault
  // cases rely on.
  void SetUp() override {
    env.set("KAVRA_AUGMENT_ITEMS_KVX", kvx_path().string());
    env.set("KAVRA_AUGMENT_ASSETS_DIR", folder.path().string());
  }
  std::filesystem::path kvx_path() const { return folder.path() / "aug-items.kvx"; }
  std::filesystem::path dat_path() const { return folder.path() / "Kavra.dat"; }

  ScopedEnv env;
  TempDir folder;
};

TEST_F(ItemAugmentLoading, ValuesAreTakenOverThroughTheSharedServerIds) {
  // Augment table: 500 -> 120 (has everything), 501 -> 99 (below 100), 502 -> 5000 (past the
  // list), 503 -> 121 (has nothing). Own table: 500..504 -> 150..154 (504 unknown to the augment).
  write_bytes(kvx_path(), kvx_bytes({{500, 120}, {501, 99}, {502, 5000}, {503, 121}}));
  test::DatWriter dat(ClientVersion::Kavra772);
  // The id is not written: an item's place in the file gives it, so the loop has to run from 100
  // without a gap. The table's 4 entries against these 22 items pass the count check, as the
  // difference of 18 is below 2 + 50.
  for (std::uint16_t id = 100; id <= 121; ++id) {
    ThingType t;
    test::set_sprite_ids(t, {1});
    if (id == 120) {
      t.set_elevation(16);
      t.set_displacement(assets::ThingDisplacement{4, 8});
      t.set_minimap_color(77);
      t.on_bottom = true;
      t.dont_hide = true;
      t.block_projectile = true;
    }
    dat.add_item(t);
  }
  ThingType outfit;
  test::set_sprite_ids(outfit, {1});
  outfit.set_displacement(assets::ThingDisplacement{2, 3});
  outfit.set_elevation(5);
  // Outfits are numbered from 1 and keyed by that number directly, with no server id between. The
  // first gets the values; the second has none and must not appear in the results.
  dat.add(ThingCategory::Outfit, outfit);
  dat.add(ThingCategory::Outfit, test::simple_record({}, 1));
  write_bytes(dat_path(), dat.bytes());

  log::CaptureLog log;
  const ItemAugment augment =
      load_item_augment(own_table({{500, 150}, {501, 151}, {502, 152}, {503, 153}, {504, 154}}));

  // Item 120 belongs to server id 500, which the client's own table maps to 150, so the value
  // appears under 150. Ids 151 to 154 stay out, each for a different reason.
  EXPECT_EQ(augment.elevation, (std::unordered_map<std::uint16_t, float>{{150, 16.0f}}));
  EXPECT_EQ(augment.displacement, (std::unordered_map<std::uint16_t, FloatPair>{{150, {4.0f, 8.0f}}}));
  EXPECT_EQ(augment.minimap_color, (std::unordered_map<std::uint16_t, std::uint16_t>{{150, 77}}));
  EXPECT_EQ(augment.on_bottom, (std::unordered_set<std::uint16_t>{150}));
  EXPECT_EQ(augment.dont_hide, (std::unordered_set<std::uint16_t>{150}));
  EXPECT_EQ(augment.block_projectile, (std::unordered_set<std::uint16_t>{150}));
  EXPECT_EQ(augment.outfit_displacement, (std::unordered_map<std::uint16_t, FloatPair>{{1, {2.0f, 3.0f}}}));
  EXPECT_EQ(augment.outfit_elevation, (std::unordered_map<std::uint16_t, float>{{1, 5.0f}}));
  ASSERT_TRUE(augment.augment_things.has_value());
  // The ids 100 to 121 make 22 items; the parsed things are kept whole, not just the item that
  // matched.
  EXPECT_EQ(augment.augment_things->items.size(), 22u);
  EXPECT_TRUE(
      log.contains("elevation augment: 1 elevation + 1 displacement + 1 minimap_color item overrides, "
                   "1 outfit displacement + 1 outfit elevation overrides, 1 on_bottom + 1 dont_hide + "
                   "1 block_projectile overrides, recovered from " +
                   folder.path().string()));
}

TEST_F(ItemAugmentLoading, EveryFaultLeavesTheAugmentEmpty) {
  struct Case {
    const char* name;
    std::function<void(ScopedEnv&)> arrange;
    // A function rather than a string, because the text for an absent item file comes from an
    // error that has to be produced while the file is absent.
    std::function<std::string()> expected_line;
    log::Level level;
  };
  const std::string dir = folder.path().string();
  const std::vector<Case> cases = {
      {"items variable unset", [](ScopedEnv& e) { e.unset("KAVRA_AUGMENT_ITEMS_KVX"); },
       [] {
         // Leaving the variables unset is a normal way to run, so this is logged as information
         // and not as a warning.
         return std::string(
             "KAVRA_AUGMENT_ITEMS_KVX/KAVRA_AUGMENT_ASSETS_DIR not set — elevation/displacement "
             "recovery stays off, furniture may draw flush with the floor");
       },
       log::Level::Info},
      {"folder variable not text", [](ScopedEnv& e) { e.set("KAVRA_AUGMENT_ASSETS_DIR", "\xff\xfe"); },
       [] { return std::string("KAVRA_AUGMENT_ITEMS_KVX/KAVRA_AUGMENT_ASSETS_DIR not set"); }, log::Level::Info},
      {"item file missing", [](ScopedEnv&) {},
       [this] {
         return "failed to load KAVRA_AUGMENT_ITEMS_KVX=" + kvx_path().string() + ": " +
                load_items_kvx(kvx_path()).error().display_text();
       },
       log::Level::Warn},
      {"Kavra.dat missing",
       [this](ScopedEnv&) {
         write_bytes(kvx_path(), kvx_bytes({{500, 120}}));
       },
       [dir] { return "KAVRA_AUGMENT_ASSETS_DIR=" + dir + " has no Kavra.dat"; }, log::Level::Warn},
      {"Kavra.dat unreadable in both dialects",
       [this](ScopedEnv&) {
         write_bytes(kvx_path(), kvx_bytes({{500, 120}}));
         // Three bytes are too few for either dialect. The expected text stops at the bracket,
         // before the parser's own message.
         write_bytes(dat_path(), std::vector<std::uint8_t>{1, 2, 3});
       },
       [dir] { return "failed to parse KAVRA_AUGMENT_ASSETS_DIR=" + dir + "'s Kavra.dat as either Kavra740 ("; },
       log::Level::Warn},
  };
  for (const Case& c : cases) {
    // Takes away what the previous case wrote; removing a file that does not exist is no error
    // here.
    std::filesystem::remove(kvx_path());
    std::filesystem::remove(dat_path());
    // Changes made by a case last for its round only, so the next one starts again from the
    // variables set in SetUp.
    ScopedEnv local;
    c.arrange(local);
    log::CaptureLog log;
    const ItemAugment augment = load_item_augment(own_table({{500, 150}}));
    expect_empty(augment, c.name);
    const auto records = log.records();
    // Has to stop the test, since the checks below read the last record.
    ASSERT_FALSE(records.empty()) << c.name;
    EXPECT_NE(records.back().message.find(c.expected_line()), std::string::npos)
        << c.name << ": " << records.back().message;
    EXPECT_EQ(records.back().level, c.level) << c.name;
    EXPECT_EQ(records.back().target, "kavra_app") << c.name;
  }
}

TEST(AugmentCounts, DifferByAtMostATenthOfTheLargerPlus50) {
  // The limit is a tenth of the larger count plus 50, in either order. For 1000 and 1166 it is 116
  // + 50 = 166, equal to the difference, so they match; for 1167 the difference of 167 is just
  // above it. For 0 and 55 it is 5 + 50 = 55.
  const std::vector<std::tuple<std::size_t, std::size_t, bool>> cases = {
      {1000, 1140, true},  {1000, 1200, false}, {1140, 1000, true}, {1200, 1000, false},
      {1000, 1167, false}, {1000, 1166, true},  {0, 55, true},      {0, 56, false},
  };
  for (auto [a, b, match] : cases) EXPECT_EQ(augment_counts_match(a, b), match) << a << " " << b;
}

TEST_F(ItemAugmentLoading, MismatchedGenerationsAreRefused) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
  // All 1000 entries point at client id 100: the check counts table entries, not distinct client
  // ids.
  for (std::uint16_t i = 0; i < 1000; ++i) pairs.push_back({static_cast<std::uint16_t>(1000 + i), 100});
  write_bytes(kvx_path(), kvx_bytes(pairs));
  const assets::ItemsKvx own = own_table({{1000, 150}});

  // A difference of 140 is within 114 + 50 = 164, so this file is accepted; the 1200 items written
  // later differ by 200, above 120 + 50 = 170.
  write_bytes(dat_path(), plain_dat(1140));
  {
    // The inner block ends this capture before the second one starts, so each load is checked
    // against its own lines.
    log::CaptureLog log;
    const ItemAugment accepted = load_item_augment(own);
    EXPECT_TRUE(accepted.augment_things.has_value());
    EXPECT_FALSE(log.contains("mismatched generations"));
  }
  write_bytes(dat_path(), plain_dat(1200));
  log::CaptureLog log;
  const ItemAugment refused = load_item_augment(own);
  expect_empty(refused, "1000 / 1200");
  EXPECT_TRUE(log.contains("KAVRA_AUGMENT_ITEMS_KVX=" + kvx_path().string() +
                           " (1000 items) and KAVRA_AUGMENT_ASSETS_DIR=" + folder.path().string() +
                           "'s Kavra.dat (1200 items) look like mismatched generations (counts differ by 200) — "
                           "refusing to cross-reference them at all rather than risk feeding back wrong "
                           "elevation/on_bottom/block_projectile data from unrelated items; elevation/displacement "
                           "recovery stays off"));
}

}  // namespace
}  // namespace kavra::app
