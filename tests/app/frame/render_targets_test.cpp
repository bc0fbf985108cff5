// The rule that sizes the world target and places the world view in the game panel.
#include "app/frame/render_targets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

TEST(WorldViewLayout, WholeNumberTargetAndCentredFractionalViewport) {
  struct Case {
    const char* name;
    std::array<float, 2> panel_position;
    std::array<float, 2> panel_size;
    float pixels_per_point;
    float scale;
    // The target is drawn at this whole multiple of 480 × 352, the scale rounded up, and then
    // shown at the fractional scale.
    std::uint32_t n;
    std::array<std::uint32_t, 2> target;
    std::array<float, 2> viewport_position;
    std::array<std::uint32_t, 2> viewport_size;
  };
  // In fractional_scale_rounds_target_up the width decides: 720 / 480 = 1.5 against 600 / 352 =
  // 1.70. The target takes 2 × the base size, the viewport 1.5 ×, 720 × 528, and the spare height
  // is halved: (600 - 528) / 2 = 36. In the tiny panel the same sum goes negative, (20 - 48) / 2 =
  // -14, so the viewport overhangs on both sides.
  const std::vector<Case> cases = {
      {"exact_double", {0, 0}, {960, 704}, 1.0f, 2.0f, 2, {960, 704}, {0, 0}, {960, 704}},
      {"height_limits_with_side_bars", {0, 0}, {1000, 704}, 1.0f, 2.0f, 2, {960, 704}, {20, 0}, {960, 704}},
      {"fractional_scale_rounds_target_up", {0, 0}, {720, 600}, 1.0f, 1.5f, 2, {960, 704}, {0, 36}, {720, 528}},
      {"tiny_panel_clamps_to_a_tenth", {0, 0}, {20, 20}, 1.0f, 0.1f, 1, {480, 352}, {-14, -8}, {48, 35}},
      {"panel_corner_moves_the_viewport", {100, 50}, {480, 352}, 1.0f, 1.0f, 1, {480, 352}, {100, 50}, {480, 352}},
      {"points_become_pixels", {10, 20}, {480, 352}, 2.0f, 2.0f, 2, {960, 704}, {20, 40}, {960, 704}},
      {"huge_panel_caps_at_eight", {0, 0}, {10000, 10000}, 1.0f, 8.0f, 8, {3840, 2816}, {3080, 3592}, {3840, 2816}},
  };
  for (const Case& c : cases) {
    const WorldViewLayout layout = world_view_layout(c.panel_position, c.panel_size, c.pixels_per_point);
    EXPECT_FLOAT_EQ(layout.scale, c.scale) << c.name;
    EXPECT_EQ(layout.target_scale, c.n) << c.name;
    EXPECT_EQ(layout.target_size, c.target) << c.name;
    EXPECT_EQ(layout.viewport_position, c.viewport_position) << c.name;
    EXPECT_EQ(layout.viewport_size, c.viewport_size) << c.name;
  }
}

// A usable height alone gives 704 / 352 = 2. With both sides unusable the scale is the lower
// bound, 0.1, and the target still gets a whole multiple of 1 rather than 0.
TEST(WorldViewLayout, NotANumberRatioCountsAsTheOther) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FLOAT_EQ(world_view_layout({0, 0}, {nan, 704}, 1.0f).scale, 2.0f);
  const WorldViewLayout none = world_view_layout({0, 0}, {nan, nan}, 1.0f);
  EXPECT_FLOAT_EQ(none.scale, 0.1f);
  EXPECT_EQ(none.target_scale, 1u);
}

}  // namespace
}  // namespace kavra::app
