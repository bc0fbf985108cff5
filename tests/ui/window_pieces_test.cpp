#include "ui/window_pieces.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/ui/test_window.hpp"
#include "ui/window_text.hpp"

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

TEST(DividerCaption, ARuleThenTwoPointsThenTheCaptionInGrey) {
  TestWindow window;
  window.show([] {
    ImGui::SetCursorScreenPos(ImVec2(30, 200));
    divider_caption(30, 330, "Loot");
  });
  window.driver.frame(2);
  const auto [rule_min, rule_max] = window.bounds_of(0xff333333);
  // The toolkit draws a 1-point line along pixel centres, half a point in, with soft edges.
  EXPECT_NEAR(rule_min.x, 30.0f, 0.6f);
  EXPECT_NEAR(rule_max.x, 330.0f, 0.6f);
  EXPECT_NEAR((rule_min.y + rule_max.y) / 2, 200.0f, 0.6f);
  EXPECT_LE(rule_max.y - rule_min.y, 3.1f);
  const test::WidgetRect caption = window.driver.widget("Loot");
  EXPECT_EQ(caption.min.y, 202.0f);
  EXPECT_EQ(caption.max.y - caption.min.y, 11.0f);
  EXPECT_FALSE(window.points_in(kHeaderGrey).empty());
}

}  // namespace
}  // namespace kavra::ui
