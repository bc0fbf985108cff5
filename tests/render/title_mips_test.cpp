// The title art's CPU-built mip chain and its cover crop.
#include "render/title_pipeline.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kavra::render {
namespace {

// One side is widened to size_t before multiplying, so the product is not formed in 32 bits.
std::vector<std::uint8_t> filled(std::uint32_t w, std::uint32_t h, std::uint8_t value = 0) {
  return std::vector<std::uint8_t>(std::size_t{w} * h * 4, value);
}

TEST(TitleMips, ChainHalvesEachSideDownToOnePixel) {
  struct Case {
    std::uint32_t w, h;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> levels;
  };
  // Halving rounds down and a side that has reached 1 stays there while the other goes on: 8×2
  // gives 4×1, 2×1, 1×1. The chain ends when both sides are 1.
  const std::vector<Case> cases = {
      {1, 1, {{1, 1}}},
      {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
      {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
      {1, 4, {{1, 4}, {1, 2}, {1, 1}}},
      {8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    const TitleMips mips = build_title_mips(c.w, c.h, filled(c.w, c.h));
    EXPECT_EQ(mips.width, c.w);
    EXPECT_EQ(mips.height, c.h);
    ASSERT_EQ(mips.levels.size(), c.levels.size()) << c.w << "x" << c.h;
    for (std::size_t m = 0; m < c.levels.size(); ++m) {
      // A level is a bare byte vector without its own width and height, so its length is what can
      // be checked: 2×1 pixels must be 2 * 1 * 4 = 8 bytes.
      EXPECT_EQ(mips.levels[m].size(), std::size_t{c.levels[m].first} * c.levels[m].second * 4)
          << c.w << "x" << c.h << " level " << m;
    }
  }
}

// One channel of a 2×2 source, the other three 0: the one pixel of level 1.
TEST(TitleMips, FourPixelsAverageRoundedToNearest) {
  struct Case {
    std::array<std::uint8_t, 4> red;
    std::uint8_t expected;
  };
  // Adding 2 before the division by 4 rounds to nearest with halves going up: 1 gives 3 / 4 = 0, 3
  // gives 5 / 4 = 1, and 6 gives 8 / 4 = 2. Four times 255 sums to 1020, so the sum needs more
  // than eight bits.
  const std::vector<Case> cases = {
      {{0, 0, 0, 1}, 0},
      {{1, 1, 1, 0}, 1},
      {{2, 2, 1, 1}, 2},  // (6 + 2) / 4
      {{255, 255, 255, 255}, 255},
      {{10, 20, 30, 41}, 25},  // (101 + 2) / 4
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> src = filled(2, 2);
    for (std::size_t i = 0; i < 4; ++i) src[i * 4] = c.red[i];
    const TitleMips mips = build_title_mips(2, 2, src);
    ASSERT_EQ(mips.levels.size(), 2u);
    EXPECT_EQ(mips.levels[1][0], c.expected);
    // Green was 0 in all four pixels and must stay so; a value here would mean that channels are
    // mixed.
    EXPECT_EQ(mips.levels[1][1], 0);
  }
}

// 5×3 → 2×1: destination x = 1 reads source columns 2 and 3, y = 0 reads rows 0 and 1.
TEST(TitleMips, OddSizesSpreadSourcePositionsProportionally) {
  std::vector<std::uint8_t> src = filled(5, 3);
  // Writes the green channel, so the result is read at offset 1 of its pixel.
  const auto set = [&](std::uint32_t x, std::uint32_t y, std::uint8_t v) { src[(y * 5 + x) * 4 + 1] = v; };
  for (std::uint32_t y = 0; y < 3; ++y) {
    // The four small values must be set after this fill. Their average is 42 / 4 = 10; a single
    // 200 read in place of the 4 would lift it to 59.
    for (std::uint32_t x = 0; x < 5; ++x) set(x, y, 200);  // everything outside the four reads
  }
  set(2, 0, 4);
  set(3, 0, 8);
  set(2, 1, 12);
  set(3, 1, 16);
  const TitleMips mips = build_title_mips(5, 3, src);
  ASSERT_EQ(mips.levels.size(), 3u);
  // Destination x = 1 starts at source column 1 × 5 / 2 = 2. The index 1 * 4 + 1 is the second
  // pixel's green byte.
  EXPECT_EQ(mips.levels[1][1 * 4 + 1], (4 + 8 + 12 + 16 + 2) / 4);
}

TEST(TitleMips, LastRowAndColumnAreReusedAtTheEdge) {
  // 3×1 → 1×1 reads column 0 and 1 (0 × 3 / 1 = 0); 1×3 → 1×1 reuses column 0 for x + 1.
  std::vector<std::uint8_t> src = filled(1, 3);
  src[0 * 4] = 8;
  src[1 * 4] = 16;
  src[2 * 4] = 250;
  const TitleMips mips = build_title_mips(1, 3, src);
  ASSERT_EQ(mips.levels.size(), 2u);
  // Each of rows 0 and 1 counts twice, since column 0 stands in for the absent column 1: 50 / 4 =
  // 12. The 250 in row 2 lies outside the two rows read and must not show.
  EXPECT_EQ(mips.levels[1][0], (8 + 8 + 16 + 16 + 2) / 4);
}

TEST(TitleMipsDeathTest, ByteCountOtherThanTheSizeIsFatal) {
  // A 2×2 picture needs 16 bytes and this one has 8. Without the check the averaging would read
  // past the end.
  EXPECT_DEATH(build_title_mips(2, 2, filled(2, 1)), "title art");
}

TEST(TitleParams, CoverCropShowsTheMiddleOfTheOverflowingSide) {
  struct Case {
    const char* name;
    std::array<float, 4> sizes;  // art w, h, target w, h
    std::array<float, 4> expected;
  };
  // Expected values are the offset x, y and then the size of the visible part. Filling 2560×1080
  // scales the art by 4/3 to 1440 rows; 1080 / 1440 = 0.75 stays visible and half of the rest,
  // 0.125, is cut at the top. An art of 0×0 counts as 1×1 and shows half its height in a 200×100
  // target.
  const std::vector<Case> cases = {
      {"wider_window_keeps_full_width", {1920, 1080, 2560, 1080}, {0.0f, 0.125f, 1.0f, 0.75f}},
      {"square_window_keeps_full_height", {1920, 1080, 1080, 1080}, {0.21875f, 0.0f, 0.5625f, 1.0f}},
      {"equal_ratios_show_everything", {1920, 1080, 1280, 720}, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"zero_target_counts_as_one_pixel", {100, 100, 0, 0}, {0.0f, 0.0f, 1.0f, 1.0f}},
      {"zero_art_counts_as_one_pixel", {0, 0, 200, 100}, {0.0f, 0.25f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    const TitleParams p = title_params(c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3]);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p.uv_transform[i], c.expected[i], 1e-6f) << c.name << " " << i;
  }
}

}  // namespace
}  // namespace kavra::render
