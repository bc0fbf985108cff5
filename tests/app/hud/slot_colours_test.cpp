// Rarity colours of the item slots.
#include "app/hud/slot_colours.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kavra::app::hud {
namespace {

TEST(RarityColor32, tiers_one_to_five_have_opaque_colours_and_others_none) {
  // Both ends outside one to five are covered: 0 just below, 6 just above, and 255 as the largest
  // value a byte tier can hold.
  const std::pair<std::uint8_t, std::optional<std::uint32_t>> cases[] = {
      {0, std::nullopt},         {1, rgba32(84, 204, 91)},  {2, rgba32(76, 142, 242)}, {3, rgba32(163, 96, 234)},
      {4, rgba32(242, 140, 51)}, {5, rgba32(255, 209, 63)}, {6, std::nullopt},         {255, std::nullopt},
  };
  for (const auto& [tier, colour] : cases) EXPECT_EQ(rarity_color32(tier), colour) << int(tier);
}

// Each channel is scaled by 0.18 and rounded to nearest: for tier 1, 84 gives 15.12, so 15, and
// 204 gives 36.72, so 37. Alpha follows from 255 in the same way, 45.9 becoming 46.
TEST(RarityFill32, is_the_colour_at_eighteen_percent_with_alpha_46) {
  EXPECT_EQ(rarity_fill32(1), rgba32(15, 37, 16, 46));
  EXPECT_EQ(rarity_fill32(5), rgba32(46, 38, 11, 46));
  EXPECT_EQ(rarity_fill32(0), std::nullopt);
}

TEST(SaturatingByte, clamps_and_turns_nan_into_zero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.5 scales to 127.5 and is expected as 127, so the fraction is dropped here.
  const std::pair<float, std::uint8_t> bytes[] = {{0.5f, 127}, {-1.0f, 0}, {2.0f, 255}, {nan, 0}};
  for (const auto& [value, byte] : bytes) EXPECT_EQ(saturating_byte(value), byte) << value;
}

}  // namespace
}  // namespace kavra::app::hud
