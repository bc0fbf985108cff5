/*
 * Draws the title bar and the tab strip in a test window and checks where their texts, buttons and
 * colours end up and which clicks they report. Each fixture's show() installs a drawing callback
 * and runs two frames; the callback writes results into the fixture's members, and later clicks
 * made through the driver arrive there too. Widgets are looked up by label, painted shapes by
 * colour. The short-bar cases work backwards instead, computing the bar's width from measured
 * texts so that it has exactly the room a case asks for.
 */
#include "ui/window_chrome.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/ui/test_window.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {
namespace {

// Both the title bar's mark and a tab's count are painted in this gold, so a lookup by it is clear
// only because each test draws just one of the two widgets.
constexpr std::uint32_t kGold = 0xffd9b24a;
constexpr std::uint32_t kTitleText = 0xffefe6c8;

class TitleBar : public ::testing::Test {
 protected:
  // The callback runs again in later frames, such as those of a click, so it captures by value.
  // The subtitle is still only a view, and its text must outlive those frames, as the literals
  // passed here do.
  void show(std::string_view subtitle, std::optional<TitleIcon> icon) {
    window.show([this, subtitle, icon] {
      const TitleBarResult result = window_title_bar(bar, "market", "Market", subtitle, icon);
      right = result.content_right;
      // Counted rather than stored as a flag, so a click reported in more than one frame would
      // show.
      if (result.close_clicked) ++closes;
    });
    window.driver.frame(2);
  }

  TestWindow window;
  // Edges, not a size: the bar runs from x = 40 to 640 and from y = 20 to 56.
  const WidgetRect bar{40, 20, 640, 56};
  float right = 0.0f;
  int closes = 0;
};

TEST_F(TitleBar, TitleStartsAfterTheMarkOrTheIcon) {
  show("", std::nullopt);
  EXPECT_EQ(window.driver.widget("Market").min.x, 40.0f + 34.0f);
  const auto [mark_min, mark_max] = window.bounds_of(kGold);
  // The mark's middle is at 59 and it is 14 wide, so it covers about 52 to 66 and leaves some 8
  // points before the title at 74.
  EXPECT_NEAR((mark_min.x + mark_max.x) / 2, 40.0f + 19.0f, 0.5f);
  EXPECT_NEAR(mark_max.x - mark_min.x, 14.0f, 1.1f);  // soft edges take half a point each side

  // The icon takes the mark's place and pushes the title 12 points further, from 74 to 86, even
  // with a default-constructed texture.
  show("", TitleIcon{IconTexture{}, "Pelmora Coins"});
  EXPECT_EQ(window.driver.widget("Market").min.x, 40.0f + 46.0f);
  EXPECT_TRUE(window.points_in(kGold).empty());
}

TEST_F(TitleBar, AnEmptySubtitleIsNotDrawn) {
  show("", std::nullopt);
  EXPECT_TRUE(window.points_in(kHeaderGrey).empty());

  show("Depot: Venore", std::nullopt);
  // Only the horizontal edges matter here, so the vertical ones are left at 0.
  const WidgetRect title = {window.driver.widget("Market").min.x, 0, window.driver.widget("Market").max.x, 0};
  EXPECT_NEAR(window.driver.widget("Depot: Venore").min.x, title.max_x + 10.0f, 0.01f);
  EXPECT_FALSE(window.points_in(kHeaderGrey).empty());
}

TEST_F(TitleBar, ReportsTheCloseClickAndWhereHeaderContentEnds) {
  show("", std::nullopt);
  // Content ends at 596, 10 points before the close button, which covers 606 to 628 and leaves 12
  // points to the bar's edge.
  EXPECT_EQ(right, 640.0f - 44.0f);
  const test::WidgetRect close = window.driver.widget("x");
  EXPECT_EQ(close.min.x, 640.0f - 34.0f);
  EXPECT_EQ(close.max.x - close.min.x, 22.0f);
  EXPECT_EQ(close.max.y - close.min.y, 22.0f);
  EXPECT_EQ(closes, 0);
  window.driver.click("x");
  EXPECT_EQ(closes, 1);
}

// A short bar: values keep their whole texts or are left out; the labels give way first, from the
// left. Each row gives the room between the title and the close button from the texts' widths and
// the texts the bar then shows right of the title, left to right ("Pelmora…" for a label shortened).
struct ShortBarCase {
  const char* name;
  // A function rather than a number, because the room depends on text widths, which the test
  // measures once its window exists.
  float (*room)(float first_label, float second_label, float first_value, float second_value);
  // Empty when the bar shows nothing but the title and the close button.
  std::vector<std::string> shown;
};

// GoogleTest finds this by its name and prints the case's name instead of the struct's raw bytes.
void PrintTo(const ShortBarCase& c, std::ostream* out) { *out << c.name; }

class ShortTitleBar : public ::testing::TestWithParam<ShortBarCase> {};

TEST_P(ShortTitleBar, ShowsWholeValuesAndGivesWayWithTheLabelsFirst) {
  const std::array<TitleValue, 2> values{{{"Pelmora Coins:", "2,500"}, {"Your bank balance:", "12,345,678 gp"}}};
  TestWindow window;
  // Where the title ends: the bar's left edge at 40, 34 points for the mark, then the text at size
  // 14.
  const float title_end = 40.0f + 34.0f + text_width("Market", 14.0f);
  const float room = GetParam().room(text_width(values[0].label, 12.0f), text_width(values[1].label, 12.0f),
                                     text_width(values[0].value, 12.0f), text_width(values[1].value, 12.0f));
  // The values end 44 points before the bar's right edge and start 10 points after the title.
  const WidgetRect bar{40, 20, title_end + 10.0f + room + 44.0f, 56};
  window.show([&] { window_title_bar(bar, "market", "Market", "Veldra depot", std::nullopt, values); });
  window.driver.frame(2);

  const test::WidgetRect close = window.driver.widget("x");
  // The title and the close button keep their places however short the bar is; only what stands
  // between them gives way.
  EXPECT_EQ(close.min.x, bar.max_x - 34.0f);
  const test::WidgetRect title = window.driver.widget("Market");
  EXPECT_EQ(title.min.x, 40.0f + 34.0f);
  std::vector<test::WidgetRect> texts;
  for (const test::WidgetRect& w : window.driver.widgets()) {
    if (w.label != "Market" && w.label != "x") texts.push_back(w);
  }
  // Sorted by left edge, so the comparison below tests the order on screen and not the order of
  // drawing.
  std::ranges::sort(texts, {}, [](const test::WidgetRect& w) { return w.min.x; });
  // Left to right, one after the other, between the title and the close button.
  std::vector<std::string> shown;
  float left = title.max.x + 10.0f;
  for (const test::WidgetRect& w : texts) {
    shown.push_back(w.label);
    // Each text must start at or after the end of the one before, which rules out overlaps; the
    // 0.01 absorbs rounding.
    EXPECT_GE(w.min.x, left - 0.01f) << w.label;
    left = w.max.x;
  }
  EXPECT_LE(left, close.min.x - 10.0f + 0.01f);
  EXPECT_EQ(shown, GetParam().shown);
}

// The gaps: 4 points between a label and its value, 16 between two values.
const ShortBarCase k_short_bars[] = {
    {"everything_fits",
     [](float l0, float l1, float v0, float v1) { return l0 + l1 + v0 + v1 + 24.0f + 200.0f; },
     {"Veldra depot", "Pelmora Coins:", "2,500", "Your bank balance:", "12,345,678 gp"}},
    {"the_values_and_labels_fit_without_the_subtitle",
     [](float l0, float l1, float v0, float v1) { return l0 + l1 + v0 + v1 + 24.0f + 0.5f; },
     {"Pelmora Coins:", "2,500", "Your bank balance:", "12,345,678 gp"}},
    {"the_left_label_is_shortened",
     [](float, float l1, float v0, float v1) {
       // The gaps add up to 4 + 16 + 4 = 24. They shrink to 20 once the left label is gone and to
       // 16 with neither label, as the later cases use. The spare half point is too little for
       // another character.
       return text_width("Pelmora", 12.0f) + text_width("\xE2\x80\xA6", 12.0f) + 0.5f + l1 + v0 + v1 + 24.0f;
     },
     {"Pelmora\xE2\x80\xA6", "2,500", "Your bank balance:", "12,345,678 gp"}},
    {"the_left_label_is_left_out",
     [](float, float l1, float v0, float v1) { return l1 + v0 + v1 + 20.0f + 3.0f; },
     {"2,500", "Your bank balance:", "12,345,678 gp"}},
    {"both_labels_are_left_out",
     [](float, float, float v0, float v1) { return v0 + v1 + 16.0f + 3.0f; },
     {"2,500", "12,345,678 gp"}},
    {"the_left_value_is_left_out_whole", [](float, float, float, float v1) { return v1 + 3.0f; }, {"12,345,678 gp"}},
    {"no_value_fits", [](float, float, float, float v1) { return v1 - 1.0f; }, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ShortTitleBar, ::testing::ValuesIn(k_short_bars),
                         [](const ::testing::TestParamInfo<ShortBarCase>& info) {
                           return std::string(info.param.name);
                         });

class TabStrip : public ::testing::Test {
 protected:
  void show(WidgetRect strip, std::vector<TabSpec> tabs, std::size_t selected) {
    window.show([this, strip, tabs, selected] {
      // Only frames with a click add an entry, so the vector holds the clicks in order and would
      // show a repeated one.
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
  // The first tab starts 12 points into the strip, at 20 + 12 = 32, and 8 points below its top, at
  // 68, and reaches down to its bottom edge at 92.
  EXPECT_EQ(offers.min.x, 32.0f);
  EXPECT_EQ(offers.min.y, 68.0f);
  EXPECT_EQ(offers.max.y, 92.0f);
  // The 28 is 14 points of padding on each side. Label and count follow each other without a gap,
  // and an empty count adds nothing, as "Sell" shows.
  EXPECT_FLOAT_EQ(offers.max.x - offers.min.x, text_width("Offers", 13) + text_width("(12)", 13) + 28);
  EXPECT_FLOAT_EQ(sell.max.x - sell.min.x, text_width("Sell", 13) + 28);
  EXPECT_FLOAT_EQ(sell.min.x, offers.max.x + 6.0f);

  // The gold count starts where the label ends.
  const auto [count_min, count_max] = window.bounds_of(kGold);
  EXPECT_NEAR(count_min.x, offers.min.x + 14.0f + text_width("Offers", 13), 1.5f);
  EXPECT_LE(count_max.x, offers.max.x - 14.0f + 0.5f);
  // Only the selected tab's label is in the title colour.
  const auto [selected_min, selected_max] = window.bounds_of(kTitleText);
  // These bounds span everything painted in the colour, so another tab's label in it would stretch
  // them past this tab's edge.
  EXPECT_GE(selected_min.x, offers.min.x);
  EXPECT_LE(selected_max.x, offers.max.x);
}

TEST_F(TabStrip, TabsPastTheStripsEdgeStillClickAndReportTheirIndex) {
  show(WidgetRect{20, 60, 120, 92}, {{"Bestiary", ""}, {"Charms", ""}, {"Houses", "(3)"}}, 0);
  // The strip ends at 120 and this tab starts beyond that, so tabs are neither squeezed nor
  // dropped to fit.
  EXPECT_GT(window.driver.widget("Houses").min.x, 120.0f);
  window.driver.click("Houses");
  // The selected tab, index 0, reports its click as well; the selection stays at 0 throughout,
  // since the callback passes a fixed value.
  window.driver.click("Bestiary");
  EXPECT_EQ(clicks, (std::vector<std::size_t>{2, 0}));
}

}  // namespace
}  // namespace kavra::ui
