#include "ui/window_pieces.hpp"

#include <gtest/gtest.h>

namespace kavra::ui {
namespace {

struct PlacementCase {
  const char* what;
  Vec2f wanted;
  Rect bounds;
  Vec2f expected;
};

TEST(ClampPopupCenter, KeepsTheBoxEightPointsInsideOrCentresItWhereItCannotFit) {
  // A 300 × 100 box.
  const PlacementCase cases[] = {
      {"fits where wanted", {400, 300}, {0, 0, 800, 600}, {400, 300}},
      {"3 points from the left edge", {3, 300}, {0, 0, 800, 600}, {158, 300}},
      {"3 points from the bottom edge", {400, 597}, {0, 0, 800, 600}, {400, 542}},
      {"too wide for the bounds", {3, 300}, {50, 0, 250, 600}, {150, 300}},
      {"too tall, offset bounds", {400, 0}, {0, 100, 800, 180}, {400, 140}},
  };
  for (const PlacementCase& c : cases) {
    EXPECT_EQ(clamp_popup_center(c.wanted.x, c.wanted.y, 300.0f, 100.0f, c.bounds), c.expected) << c.what;
  }
}

TEST(DisplayTitleText, IsTheDisplayFamilyAt24PointsInGold) {
  EXPECT_EQ(display_title_text("Character Selection"),
            (StyledText{"Character Selection", FontFamily::Display, 24.0f, 0xffc99e4a}));
}

}  // namespace
}  // namespace kavra::ui
