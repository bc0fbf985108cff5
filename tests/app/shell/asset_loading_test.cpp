/*
 * Checks how the client finds its sprite and thing-type files, picks a dialect and reports
 * failure. The fixture points the environment at temporary folders, the tests put small hand-built
 * files into one of them, and load_assets must then return the real files, return the demo assets
 * or end the program with a fatal text. The two dat builders make files that parse in one dialect
 * and not in the other, so a result shows which dialect was used. The later tests call the path
 * loaders directly to check the built-in lights and the error for a file that cannot be opened.
 * Environment variables belong to the whole process, so the tests change them through ScopedEnv.
 */
#include "app/shell/asset_loading.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/dirs.hpp"
#include "core/log.hpp"
#include "tests/app/asset_test_support.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/spr_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

using assets::ThingCategory;
using assets::ThingType;
using core::ClientVersion;
using testing::fatal_text_of;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_bytes;

// The demo assets hold four sprites and this file holds one, so a sprite count of 4 in a result
// proves that this file was not used.
std::vector<std::uint8_t> one_sprite_spr() {
  test::SprWriter writer;
  writer.add_runs({test::SpriteRun{0, std::vector<test::Rgb>(4, test::Rgb{1, 2, 3})}});
  return writer.bytes();
}

// Items that read only in the older dialect: their frame blocks, read as the later one, run
// the sprite list past the end.
std::vector<std::uint8_t> older_only_dat(std::size_t items = 3) {
  test::DatWriter writer(ClientVersion::Kavra740);
  for (std::size_t i = 0; i < items; ++i) writer.add_item(test::simple_record({}, 0xFF));
  // One outfit here against two in later_only_dat: the outfit count of a loaded set tells which of
  // the two files was read.
  writer.add(ThingCategory::Outfit, test::simple_record({}, 0xFF));
  return writer.bytes();
}

// Items that read only in the later dialect: attribute 0x1E means nothing in the older one.
std::vector<std::uint8_t> later_only_dat(std::size_t items = 3) {
  test::DatWriter writer(ClientVersion::Kavra772);
  for (std::size_t i = 0; i < items; ++i) writer.add_item(test::simple_record({0x1E}, 1));
  writer.add(ThingCategory::Outfit, test::simple_record({}, 1));
  writer.add(ThingCategory::Outfit, test::simple_record({}, 1));
  return writer.bytes();
}

// Takes the reason from the parser itself, so the expected log and fatal texts follow its wording
// when that changes. If the bytes parse after all, the placeholder lands in the expected text and
// the comparison fails with a visible cause.
std::string display(std::span<const std::uint8_t> dat, ClientVersion version) {
  auto parsed = assets::parse_dat(dat, version);
  return parsed ? "(it parses)" : parsed.error().display_text();
}

// Gives each test an empty asset folder, an empty data folder and no forced dialect; a test then
// adds the files it needs with put.
class AssetLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the shell that runs the tests would force a dialect and skip the
    // detection under test.
    env.unset("KAVRA_CLIENT_VERSION");
    env.set("PELMORA_DATA_DIR", data.path().string());
    env.set("KAVRA_ASSETS_DIR", folder.path().string());
    // These four checks prove the premise of the tests below: each builder's file reads in its own
    // dialect and fails in the other. If a parser change let one file read in both, the detection
    // tests could pass without showing anything, so the setup stops here instead.
    ASSERT_TRUE(assets::parse_dat(older_only_dat(), ClientVersion::Kavra740));
    ASSERT_FALSE(assets::parse_dat(older_only_dat(), ClientVersion::Kavra772));
    ASSERT_FALSE(assets::parse_dat(later_only_dat(), ClientVersion::Kavra740));
    ASSERT_TRUE(assets::parse_dat(later_only_dat(), ClientVersion::Kavra772));
  }
  // Writing under a name used before replaces that file, which the loops below rely on to feed one
  // case after another through the same folder.
  void put(const char* name, std::span<const std::uint8_t> bytes) { write_bytes(folder.path() / name, bytes); }

  ScopedEnv env;
  TempDir folder;
  TempDir data;
};

TEST_F(AssetLoading, WithoutAnAssetFolderTheDemoAssetsAreUsed) {
  env.unset("KAVRA_ASSETS_DIR");
  // With the variable unset, the lookup can still find a folder near the test program. In that
  // case load_assets would not reach the demo assets, so the test stops here and says why.
  ASSERT_EQ(assets_dir(), std::nullopt) << "the test program lies beside a data folder";
  log::CaptureLog log;
  const AssetSet set = load_assets();
  EXPECT_TRUE(log.contains("KAVRA_ASSETS_DIR not set, falling back to demo assets"));
  // The fallback warning has to be the first record, so nothing may be logged ahead of it.
  EXPECT_EQ(log.records().at(0).level, log::Level::Warn);
  EXPECT_EQ(log.records().at(0).target, "kavra_app");
  EXPECT_EQ(set.sprites.sprite_count(), 4u);
  EXPECT_EQ(set.things.items.size(), 3u);
  EXPECT_EQ(set.things.outfits.size(), 1u);
}

TEST_F(AssetLoading, AFolderLackingEitherFileFallsBackToTheDemoAssets) {
  struct Case {
    const char* name;
    bool spr;
    bool dat;
  };
  // One file without the other is treated like an empty folder. The "thing types only" case shows
  // why the sprite count is checked as well: its dat has three items, the same number as the demo
  // assets, so the item count alone would not tell them apart.
  for (const Case& c :
       {Case{"sprites only", true, false}, Case{"thing types only", false, true}, Case{"neither", false, false}}) {
    TempDir dir;
    if (c.spr) write_bytes(dir.path() / "Kavra.spr", one_sprite_spr());
    if (c.dat) write_bytes(dir.path() / "Kavra.dat", later_only_dat());
    env.set("KAVRA_ASSETS_DIR", dir.path().string());
    log::CaptureLog log;
    const AssetSet set = load_assets();
    EXPECT_TRUE(
        log.contains(dir.path().string() + " does not contain Kavra.spr/Kavra.dat, falling back to demo assets"))
        << c.name;
    EXPECT_EQ(set.sprites.sprite_count(), 4u) << c.name;
    EXPECT_EQ(set.things.items.size(), 3u) << c.name;
  }
}

TEST(ClientVersionSwitch, OnlyExactlyTheTwoNumbersForceADialect) {
  // The value is compared as a whole: no trimming, no dotted form, no prefix, and an empty value
  // counts as no choice. The literal with the 0xFF byte is split in two because a hex escape takes
  // in all hex digits that follow, so "\xff772" would be read as one oversized escape.
  const std::vector<std::pair<std::optional<std::string>, std::optional<ClientVersion>>> cases = {
      {"772", ClientVersion::Kavra772},
      {"740", ClientVersion::Kavra740},
      {"7.72", std::nullopt},
      {" 772", std::nullopt},
      {"772\n", std::nullopt},
      {"", std::nullopt},
      {"Kavra772", std::nullopt},
      {"\xff"
       "772",
       std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    // A fresh scope for each case keeps one case's value from reaching the next.
    ScopedEnv env;
    if (value) {
      env.set("KAVRA_CLIENT_VERSION", *value);
    } else {
      env.unset("KAVRA_CLIENT_VERSION");
    }
    EXPECT_EQ(forced_client_version(), expected) << value.value_or("(unset)");
  }
}

// Kavra740 is tried first, and Kavra772 follows when that fails. The log line for the later
// dialect carries the reason the older one was refused, so a wrong guess can be traced. Values
// that are close to "772" but not equal to it leave detection on.
TEST_F(AssetLoading, TheDialectIsDetectedOlderFirst) {
  put("Kavra.spr", one_sprite_spr());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> dat;
    std::optional<std::string> switch_value;
    std::string expected_line;
    std::size_t outfits;
  };
  // The last three rows give just the start of the line, up to the older dialect's error text; the
  // second row already checks that text in full.
  const std::vector<Case> cases = {
      {"older file", older_only_dat(), std::nullopt, "Kavra.dat parsed as Kavra740", 1},
      {"later file", later_only_dat(), std::nullopt,
       "Kavra.dat parsed as Kavra772 (Kavra740 failed: " + display(later_only_dat(), ClientVersion::Kavra740) + ")", 2},
      {"7.72 detects", later_only_dat(), "7.72", "Kavra.dat parsed as Kavra772 (Kavra740 failed: ", 2},
      {"leading blank detects", later_only_dat(), " 772", "Kavra.dat parsed as Kavra772 (Kavra740 failed: ", 2},
      {"line feed detects", later_only_dat(), "772\n", "Kavra.dat parsed as Kavra772 (Kavra740 failed: ", 2},
  };
  for (const Case& c : cases) {
    put("Kavra.dat", c.dat);
    // The fixture has unset the switch, so a case without a value runs with detection, and a value
    // set here ends with the iteration.
    ScopedEnv local;
    if (c.switch_value) local.set("KAVRA_CLIENT_VERSION", *c.switch_value);
    log::CaptureLog log;
    const AssetSet set = load_assets();
    EXPECT_TRUE(log.contains(c.expected_line)) << c.name;
    EXPECT_EQ(set.things.outfits.size(), c.outfits) << c.name;
    EXPECT_TRUE(log.contains("loaded real assets from " + folder.path().string() + " (3 items, " +
                             std::to_string(c.outfits) + " outfits)"))
        << c.name;
  }
}

TEST_F(AssetLoading, AForcedDialectIsReadWithoutDetection) {
  put("Kavra.spr", one_sprite_spr());
  put("Kavra.dat", later_only_dat());
  env.set("KAVRA_CLIENT_VERSION", "772");
  log::CaptureLog log;
  const AssetSet set = load_assets();
  EXPECT_EQ(set.things.outfits.size(), 2u);
  // Both "parsed as" lines come from detection, so their absence shows that the forced dialect was
  // taken directly. Two outfits confirm that the later file was read.
  EXPECT_FALSE(log.contains("parsed as"));
}

TEST_F(AssetLoading, FilesThatDoNotReadEndTheProgramWithTheirTexts) {
  // Three bytes are too short to read as a sprite file or as a thing-type file in either dialect.
  const std::vector<std::uint8_t> garbage = {1, 2, 3};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> spr;
    std::vector<std::uint8_t> dat;
    std::optional<std::string> switch_value;
    std::string expected;
  };
  // A forced dialect gets no second try: the later file with "740" ends the program although
  // Kavra772 would read it. When detection fails, the text gives both reasons, older dialect
  // first. The last row pairs unreadable sprites with a good dat file, so the sprite error is the
  // one reported.
  const std::vector<Case> cases = {
      {"forced dialect fails", one_sprite_spr(), later_only_dat(), "740",
       "failed to parse Kavra.dat as Kavra740 (KAVRA_CLIENT_VERSION forced it): " +
           display(later_only_dat(), ClientVersion::Kavra740)},
      {"forced later dialect fails", one_sprite_spr(), older_only_dat(), "772",
       "failed to parse Kavra.dat as Kavra772 (KAVRA_CLIENT_VERSION forced it): " +
           display(older_only_dat(), ClientVersion::Kavra772)},
      {"both dialects fail", one_sprite_spr(), garbage, std::nullopt,
       "failed to parse Kavra.dat as either Kavra740 (" + display(garbage, ClientVersion::Kavra740) +
           ") or Kavra772 (" + display(garbage, ClientVersion::Kavra772) + ")"},
      {"sprites do not read", garbage, later_only_dat(), std::nullopt,
       "failed to parse Kavra.spr: " + assets::parse_spr(garbage).error().debug_text()},
  };
  for (const Case& c : cases) {
    put("Kavra.spr", c.spr);
    put("Kavra.dat", c.dat);
    // The scope matters for the order of the cases. The second one sets "772", and if that value
    // stayed, the third would report a forced dialect instead of both failures.
    ScopedEnv local;
    if (c.switch_value) local.set("KAVRA_CLIENT_VERSION", *c.switch_value);
    log::CaptureLog log;
    EXPECT_EQ(fatal_text_of([] { load_assets(); }), c.expected) << c.name;
  }
}

TEST_F(AssetLoading, Item2173IsMadeMultiUseWhenTheListReachesIt) {
  put("Kavra.spr", one_sprite_spr());
  env.set("KAVRA_CLIENT_VERSION", "772");
  // Item ids start at 100, so item 2173 sits at index 2073 and exists from 2074 items on. With
  // 2073 items the last id is 2172, and the change has to be skipped rather than reach past the
  // end of the list.
  for (std::size_t count : {2073u, 2074u}) {
    put("Kavra.dat", later_only_dat(count));
    const AssetSet set = load_assets();
    ASSERT_EQ(set.things.items.size(), count);
    const bool any_multi_use =
        std::any_of(set.things.items.begin(), set.things.items.end(), [](const ThingType& t) { return t.multi_use; });
    if (count == 2074) {
      EXPECT_TRUE(set.things.item(2173)->multi_use);
      // Exactly one match shows that the neighbours are left alone. The file itself marks no item
      // as multi-use, as the shorter list confirms.
      EXPECT_EQ(std::count_if(set.things.items.begin(), set.things.items.end(),
                              [](const ThingType& t) { return t.multi_use; }),
                1);
    } else {
      EXPECT_FALSE(any_multi_use);
    }
  }
}

// An older-dialect file of items 100 to `last_id`, each with light (9, 9) from the file.
std::vector<std::uint8_t> lit_older_dat(std::uint16_t last_id) {
  test::DatWriter writer(ClientVersion::Kavra740);
  // The counter is wider than last_id, so the loop would still end for 65535, where a 16-bit
  // counter would wrap round to 0.
  for (std::uint32_t id = 100; id <= last_id; ++id) {
    ThingType t;
    t.set_light(assets::ThingLight{9, 9});
    test::set_sprite_ids(t, {1});
    writer.add_item(t);
  }
  return writer.bytes();
}

// The file gives each item the light (9, 9), so an item that still has it was not touched and any
// other value came from the built-in table.
TEST(BuiltinLights, TheOlderDialectGetsTheKnownLightsReplacingTheFilesOwn) {
  TempDir dir;
  write_bytes(dir.path() / "Kavra.dat", lit_older_dat(2700));
  const auto older = load_dat(dir.path() / "Kavra.dat", ClientVersion::Kavra740);
  ASSERT_TRUE(older.has_value()) << older.error().display_text();
  // Several pairs probe the edges of id ranges: 2284 gets (1, 215) while 2285 keeps (9, 9), and
  // 1204 gets (2, 199) while 1205 does not. Ids 100 and 2700 are the first and last items in the
  // file.
  const std::vector<std::pair<std::uint16_t, assets::ThingLight>> cases = {
      {2353, {1, 193}}, {2269, {1, 215}}, {2284, {1, 215}}, {2285, {9, 9}}, {389, {3, 215}},  {518, {3, 215}},
      {529, {3, 215}},  {1196, {2, 199}}, {1204, {2, 199}}, {1205, {9, 9}}, {1497, {3, 5}},   {598, {4, 193}},
      {2163, {8, 209}}, {2699, {6, 143}}, {2700, {9, 9}},   {100, {9, 9}},  {2602, {8, 206}}, {1480, {7, 207}},
  };
  for (const auto& [id, light] : cases) EXPECT_EQ(older->item(id)->light(), light) << id;
  // The total catches what the sampled ids miss: of the 2601 items from 100 to 2700, exactly 167
  // change. Adding or removing a light in the table means updating this number.
  const std::size_t changed = std::count_if(older->items.begin(), older->items.end(), [](const ThingType& t) {
    return t.light() != assets::ThingLight{9, 9};
  });
  EXPECT_EQ(changed, 167u);
}

TEST(BuiltinLights, IdsPastTheListAreSkippedAndTheLaterDialectIsLeftAlone) {
  TempDir dir;
  // Ids 100 to 1999 make 1900 items. Lights for higher ids, such as 2269, have no item to go to
  // and must be passed over, while 1196 still gets its own.
  write_bytes(dir.path() / "short.dat", lit_older_dat(1999));
  const auto older = load_dat(dir.path() / "short.dat", ClientVersion::Kavra740);
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->items.size(), 1900u);
  EXPECT_EQ(older->item(1196)->light(), (assets::ThingLight{2, 199}));

  assets::DatFile later;
  // 2300 items reach id 2399, so 2269 exists here. In the older dialect it would get (1, 215);
  // here it has to stay without a light, and 2253 keeps the one from its file.
  later.items.resize(2300);
  for (ThingType& t : later.items) test::set_sprite_ids(t, {1});
  later.items[2253 - 100].set_light(assets::ThingLight{9, 9});
  write_bytes(dir.path() / "later.dat", test::write_dat(later, ClientVersion::Kavra772));
  const auto read = load_dat(dir.path() / "later.dat", ClientVersion::Kavra772);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->item(2269)->light(), std::nullopt);
  EXPECT_EQ(read->item(2253)->light(), (assets::ThingLight{9, 9}));
}

// Each loader hands a missing file back as an error value, not as a fatal end, so the caller
// decides what to do. The path is part of the error.
TEST(LoadFromPath, AnUnreadableFileIsAnIoErrorWithThePath) {
  TempDir dir;
  const auto missing = dir.path() / "nothing-here";
  const auto spr = load_spr(missing);
  ASSERT_FALSE(spr.has_value());
  ASSERT_TRUE(spr.error().is<assets::AssetError::Io>());
  EXPECT_EQ(spr.error().get_if<assets::AssetError::Io>()->path, missing.string());
  EXPECT_TRUE(load_dat(missing, ClientVersion::Kavra772).error().is<assets::AssetError::Io>());
  EXPECT_TRUE(load_items_kvx(missing).error().is<assets::AssetError::Io>());
  EXPECT_TRUE(load_with_kvx(missing, nullptr).error().is<assets::AssetError::Io>());
}

}  // namespace
}  // namespace kavra::app
