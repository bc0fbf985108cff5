// The manifest fuzz target's seeds are replayed here: the "refused_" ones must be refused by the
// reader or the checks, every other one must load through the checks and merge.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "assets/custom_merge.hpp"
#include "assets/custom_pack.hpp"
#include "tests/support/custom_pack_writer.hpp"

namespace kavra::assets {
namespace {

namespace fs = std::filesystem;

TEST(CustomFuzzSeedsTest, manifest_seeds_load_or_are_refused_as_their_names_say) {
  const fs::path folder = fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / "custom_manifest";
  const PackImageSource images = test::sheets_sized_by_name();
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++count;
    auto manifest = parse_manifest(text);
    const bool refused = name.rfind("refused_", 0) == 0;
    if (!manifest) {
      EXPECT_TRUE(refused) << manifest.error();
      continue;
    }
    auto pack = check_custom_pack("pack", std::move(*manifest), images);
    if (!pack) {
      EXPECT_TRUE(refused) << pack.error().display_text();
      continue;
    }
    EXPECT_FALSE(refused);
    std::vector<ThingType> items(20);
    std::vector<ThingType> outfits(3);
    SpriteIdPool pool;
    SpriteSheet sheet;
    EXPECT_TRUE(merge_custom_pack(*pack, items, outfits, pool, sheet));
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace kavra::assets
