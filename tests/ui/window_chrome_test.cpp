#include "ui/window_chrome.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/ui/test_window.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {
namespace {

constexpr std::uint32_t kGold = 0xffd9b24a;
constexpr std::uint32_t kTitleText = 0xffefe6c8;

class TitleBar : public ::testing::Test {
 protected:
  void show(std::string_view subtitle, std::optional<TitleIcon> icon) {
    window.show([this, subtitle, icon] {
      const TitleBarResult result = window_title_bar(bar, "market", "Market", subtitle, icon);
      right = result.content_right;
      if (result.close_clicked) ++closes;
    });
    window.driver.frame(2);
  }

  TestWindow window;
  const WidgetRect bar{40, 20, 640, 56};
  float right = 0.0f;
  int closes = 0;
};

TEST_F(TitleBar, TitleStartsAfterTheMarkOrTheIcon) {
  show("", std::nullopt);
  EXPECT_EQ(window.driver.widget("Market").min.x, 40.0f + 34.0f);
  const auto [mark_min, mark_max] = window.bounds_of(kGold);
  EXPECT_NEAR((mark_min.x + mark_max.x) / 2, 40.0f + 19.0f, 0.5f);
  EXPECT_NEAR(mark_max.x - mark_min.x, 14.0f, 1.1f);  // soft edges take half a point each side

  show("", TitleIcon{IconTexture{}, "Pelmora Coins"});
  EXPECT_EQ(window.driver.widget("Market").min.x, 40.0f + 46.0f);
  EXPECT_TRUE(window.points_in(kGold).empty());
}

TEST_F(TitleBar, AnEmptySubtitleIsNotDrawn) {
  show("", std::nullopt);
  EXPECT_TRUE(window.points_in(kHeaderGrey).empty());

  show("Depot: Venore", std::nullopt);
  const WidgetRect title = {window.driver.widget("Market").min.x, 0, window.driver.widget("Market").max.x, 0};
  EXPECT_NEAR(window.driver.widget("Depot: Venore").min.x, title.max_x + 10.0f, 0.01f);
  EXPECT_FALSE(window.points_in(kHeaderGrey).empty());
}

TEST_F(TitleBar, ReportsTheCloseClickAndWhereHeaderContentEnds) {
  show("", std::nullopt);
  EXPECT_EQ(right, 640.0f - 44.0f);
  const test::WidgetRect close = window.driver.widget("x");
  EXPECT_EQ(close.min.x, 640.0f - 34.0f);
  EXPECT_EQ(close.max.x - close.min.x, 22.0f);
  EXPECT_EQ(close.max.y - close.min.y, 22.0f);
  EXPECT_EQ(closes, 0);
  window.driver.click("x");
  EXPECT_EQ(closes, 1);
}

class TabStrip : public ::testing::Test {
 protected:
  void show(WidgetRect strip, std::vector<TabSpec> tabs, std::size_t selected) {
    window.show([this, strip, tabs, selected] {
      if (const std::optional<std::size_t> i = tab_strip(strip, "market", tabs, selected)) clicks.push_back(*i);
    });
    window.driver.frame(2);
  }

  TestWindow window;
  std::vector<std::size_t> clicks;
};

TEST_F(TabStrip, ATabIsItsLabelAndCountPlus28WithSixPointsBetween) {
  show(WidgetRect{20, 60, 600, 92}, {{"Offers", "(12)"}, {"Sell", ""}, {"History", ""}}, 0);
  const test::WidgetRect offers = window.driver.widget("Offers");
  const test::WidgetRect sell = window.driver.widget("Sell");
  EXPECT_EQ(offers.min.x, 32.0f);
  EXPECT_EQ(offers.min.y, 68.0f);
  EXPECT_EQ(offers.max.y, 92.0f);
  EXPECT_FLOAT_EQ(offers.max.x - offers.min.x, text_width("Offers", 13) + text_width("(12)", 13) + 28);
  EXPECT_FLOAT_EQ(sell.max.x - sell.min.x, text_width("Sell", 13) + 28);
  EXPECT_FLOAT_EQ(sell.min.x, offers.max.x + 6.0f);

  // The gold count starts where the label ends.
  const auto [count_min, count_max] = window.bounds_of(kGold);
  EXPECT_NEAR(count_min.x, offers.min.x + 14.0f + text_width("Offers", 13), 1.5f);
  EXPECT_LE(count_max.x, offers.max.x - 14.0f + 0.5f);
  // Only the selected tab's label is in the title colour.
  const auto [selected_min, selected_max] = window.bounds_of(kTitleText);
  EXPECT_GE(selected_min.x, offers.min.x);
  EXPECT_LE(selected_max.x, offers.max.x);
}

TEST_F(TabStrip, TabsPastTheStripsEdgeStillClickAndReportTheirIndex) {
  show(WidgetRect{20, 60, 120, 92}, {{"Bestiary", ""}, {"Charms", ""}, {"Houses", "(3)"}}, 0);
  EXPECT_GT(window.driver.widget("Houses").min.x, 120.0f);
  window.driver.click("Houses");
  window.driver.click("Bestiary");
  EXPECT_EQ(clicks, (std::vector<std::size_t>{2, 0}));
}

}  // namespace
}  // namespace kavra::ui
