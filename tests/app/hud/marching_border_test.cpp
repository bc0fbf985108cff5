// Where the running border's tail lies.
#include "app/hud/marching_border.hpp"

#include <gtest/gtest.h>

namespace kavra::app::hud {
namespace {

TEST(BorderPoint, walks_the_edge_clockwise_from_the_top_left_corner) {
  // A 30 x 10 rectangle at (5, 7): perimeter 80.
  const std::pair<float, BorderPoint> cases[] = {
      {0, {5, 7}},   {12, {17, 7}}, {30, {35, 7}}, {34, {35, 11}}, {40, {35, 17}}, {50, {25, 17}},
      {70, {5, 17}}, {75, {5, 12}}, {80, {5, 7}},  {-10, {5, 17}}, {110, {35, 7}},
  };
  for (const auto& [position, point] : cases) EXPECT_EQ(border_point(5, 7, 30, 10, position), point) << position;
}

TEST(BorderSegments, a_third_of_the_perimeter_behind_the_head_fading_out) {
  // At 0.4 s the head is a quarter lap along a perimeter of 96; the tail is 32 long, 4/3 a segment.
  const auto segments = border_segments(96.0f, 0.4);
  EXPECT_FLOAT_EQ(segments[0].from, 24.0f);
  EXPECT_FLOAT_EQ(segments[0].to, 24.0f - 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(segments[0].fade, 1.0f);
  // The tail wraps past the top-left corner.
  EXPECT_NEAR(segments[23].from, 96.0f - 20.0f / 3.0f, 1e-4);
  EXPECT_NEAR(segments[23].to, 88.0f, 1e-4);
  EXPECT_NEAR(segments[23].fade, 1.0f / 24.0f, 1e-6);
  // One lap later the tail is where it was.
  EXPECT_FLOAT_EQ(border_segments(96.0f, 2.0)[0].from, 24.0f);
}

}  // namespace
}  // namespace kavra::app::hud
