// The title art's mip chain and its cover-and-crop texture coordinates.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "render/title_pipeline.hpp"

namespace kavra::render {
namespace {

// Returns the expected size of every level that build_title_mips made. The sizes are computed here
// by halving, and each is checked against the level's byte count; the number of entries is the
// chain's own.
std::vector<std::pair<std::uint32_t, std::uint32_t>> level_sizes(std::uint32_t w, std::uint32_t h) {
  const TitleMips mips = build_title_mips(w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 9));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  std::uint32_t lw = w;
  std::uint32_t lh = h;
  for (const auto& level : mips.levels) {
    EXPECT_EQ(level.size(), std::size_t{lw} * lh * 4);
    sizes.emplace_back(lw, lh);
    // Without the floor of 1 the shorter side would become 0, as in 1 x 4, and the expected byte
    // counts with it.
    lw = std::max(lw / 2, 1u);
    lh = std::max(lh / 2, 1u);
  }
  return sizes;
}

TEST(BuildTitleMips, halves_each_side_down_to_one_by_one) {
  using Sizes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  // A single pixel is already the end of the chain, so level 0 is the only level. In the other
  // cases a missing or surplus level changes the list's length.
  EXPECT_EQ(level_sizes(1, 1), (Sizes{{1, 1}}));
  EXPECT_EQ(level_sizes(4, 4), (Sizes{{4, 4}, {2, 2}, {1, 1}}));
  EXPECT_EQ(level_sizes(5, 3), (Sizes{{5, 3}, {2, 1}, {1, 1}}));
  EXPECT_EQ(level_sizes(1, 4), (Sizes{{1, 4}, {1, 2}, {1, 1}}));
}

TEST(BuildTitleMips, averages_four_source_pixels_rounding_after_adding_two) {
  struct Case {
    std::array<std::uint8_t, 4> source;  // one channel of a 2 x 2 picture, rows top to bottom
    std::uint8_t average;
  };
  // The averages are (1 + 2) / 4 = 0, (3 + 2) / 4 = 1 and (6 + 2) / 4 = 2, in integer division.
  for (const Case c : {Case{{0, 0, 0, 1}, 0}, Case{{1, 1, 1, 0}, 1}, Case{{2, 2, 1, 1}, 2}}) {
    std::vector<std::uint8_t> rgba(16, 0);
    // The offset 1 puts the values in the green channel; the other channels stay 0.
    for (std::size_t i = 0; i < 4; ++i) rgba[i * 4 + 1] = c.source[i];
    const TitleMips mips = build_title_mips(2, 2, std::move(rgba));
    ASSERT_EQ(mips.levels.size(), 2u);
    EXPECT_EQ(mips.levels[1][1], c.average);
  }
}

TEST(BuildTitleMips, odd_sides_spread_source_positions_and_reuse_the_last_column) {
  // 5 x 3, red channel = column × 10 + row; destination x = 1 of the 2 x 1 level reads columns 2 and 3
  // (1 × 5 / 2 = 2), destination y = 0 reads rows 0 and 1.
  std::vector<std::uint8_t> rgba(5 * 3 * 4, 0);
  for (std::uint32_t y = 0; y < 3; ++y) {
    // Every pixel gets its own value, at most 42, so a wrong average points to the column and row
    // that were read.
    for (std::uint32_t x = 0; x < 5; ++x) rgba[(y * 5 + x) * 4] = static_cast<std::uint8_t>(x * 10 + y);
  }
  const TitleMips mips = build_title_mips(5, 3, std::move(rgba));
  ASSERT_EQ(mips.levels.size(), 3u);
  // Byte 4 is the red of the second pixel: 104 / 4 = 26. The first pixel, from columns 0 and 1,
  // gives 24 / 4 = 6.
  EXPECT_EQ(mips.levels[1][4], (20 + 30 + 21 + 31 + 2) / 4);
  EXPECT_EQ(mips.levels[1][0], (0 + 10 + 1 + 11 + 2) / 4);
  // 2 x 1 -> 1 x 1: x 0 reads columns 0 and 1, y 0 reads row 0 twice.
  const unsigned a = mips.levels[1][0];
  const unsigned b = mips.levels[1][4];
  // Each level is averaged from the rounded bytes of the one before, not from the source: (6 + 26
  // + 6 + 26 + 2) / 4 = 16.
  EXPECT_EQ(mips.levels[2][0], (a + b + a + b + 2) / 4);
  EXPECT_EQ(mips.width, 5u);
  EXPECT_EQ(mips.height, 3u);
}

TEST(BuildTitleMipsDeathTest, a_wrong_byte_count_is_a_broken_invariant) {
  // One byte short of the 16 needed. The process must end with code 101 as well as print the
  // message, so another kind of crash does not pass.
  EXPECT_EXIT(build_title_mips(2, 2, std::vector<std::uint8_t>(15)), ::testing::ExitedWithCode(101),
              "title art of 2 x 2 pixels needs 16 bytes");
}

TEST(TitleUvTransform, covers_the_target_cropping_the_overflowing_sides) {
  struct Case {
    float tw, th;
    std::array<float, 4> uv;
  };
  // For the square target, 1080 / 1920 = 0.5625 of the width shows and (1 - 0.5625) / 2 = 0.21875
  // is cut on the left. At 1280 x 720 the ratios agree and nothing is cut.
  for (const Case c : {Case{2560, 1080, {0.0f, 0.125f, 1.0f, 0.75f}}, Case{1080, 1080, {0.21875f, 0.0f, 0.5625f, 1.0f}},
                       Case{1280, 720, {0.0f, 0.0f, 1.0f, 1.0f}}}) {
    const std::array<float, 4> uv = title_uv_transform(1920, 1080, c.tw, c.th);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], c.uv[i]) << c.tw << "x" << c.th << " [" << i << "]";
  }
}

TEST(TitleUvTransform, a_zero_sized_target_counts_as_one_by_one) {
  // Both sides at 0 would leave the target without a ratio, so each is raised to 1 before
  // dividing.
  const std::array<float, 4> zero = title_uv_transform(1920, 1080, 0, 0);
  const std::array<float, 4> one = title_uv_transform(1920, 1080, 1, 1);
  EXPECT_EQ(zero, one);
  // Comparing with the 1 x 1 result is not enough, since two infinities are equal; this makes sure
  // that the values are usable numbers.
  for (float v : zero) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace kavra::render
