/*
 * Checks how a loaded asset set passes through AssetHandOver to its taker while the map is still
 * to be loaded. The loader puts the set into the hand-over, and take() gives it out once; what the
 * loader returns afterwards holds the map but no assets.
 */
#include "app/shell/asset_hand_over.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

// Without data files: the demo assets, then the demo map.
class AssetHandOverWithoutData : public ::testing::Test {
 protected:
  // Without these switches and with an empty data folder, the loader has to fall back to its demo
  // content.
  void SetUp() override {
    env.unset("KAVRA_ASSETS_DIR").unset("KAVRA_CLIENT_VERSION").set("PELMORA_DATA_DIR", data.path().string());
  }
  testing::ScopedEnv env;
  testing::TempDir data;
};

TEST_F(AssetHandOverWithoutData, the_set_is_put_before_the_map_loads_and_the_result_holds_only_the_map) {
  AssetHandOver hand_over;
  log::CaptureLog capture;
  LoadedAssets loaded = load_assets_handing_over(hand_over);

  std::optional<AssetSet> assets = hand_over.take();
  ASSERT_TRUE(assets.has_value());
  EXPECT_EQ(assets->sprites.sprite_count(), 4u);
  EXPECT_EQ(assets->things.outfits.size(), 1u);
  EXPECT_FALSE(hand_over.take().has_value());
  // The set was moved out, not copied, so the returned assets are empty.
  EXPECT_EQ(loaded.assets.sprites.sprite_count(), 0u);
  EXPECT_TRUE(loaded.assets.things.items.empty());
  EXPECT_FALSE(loaded.map.tiles.empty());

  // The count line comes before the map's fallback warning.
  std::vector<std::string> lines;
  for (const auto& record : capture.records()) {
    if (record.message.starts_with("loaded assets: ") || record.message.find("using a demo grid") != std::string::npos)
      lines.push_back(record.message.substr(0, 15));
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "loaded assets: ");
}

TEST(AssetHandOver, nothing_is_taken_before_it_is_put_and_a_set_is_taken_once) {
  AssetHandOver hand_over;
  EXPECT_FALSE(hand_over.take().has_value());
  AssetSet set;
  set.things.outfits.resize(2);
  hand_over.put(std::move(set));
  std::optional<AssetSet> taken = hand_over.take();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->things.outfits.size(), 2u);
  EXPECT_FALSE(hand_over.take().has_value());
}

}  // namespace
}  // namespace kavra::app
