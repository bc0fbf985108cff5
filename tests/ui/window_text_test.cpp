#include "ui/window_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.hpp"
#include "tests/ui/test_window.hpp"

namespace kavra::ui {
namespace {

constexpr std::uint32_t kWhite = 0xffffffff;
constexpr std::string_view kLong = "A merchant's offer that is much too long for its column";

class WindowText : public ::testing::Test {
 protected:
  TestWindow window;
};

TEST_F(WindowText, ARectangleFourPointsWideOrLessGetsNothing) {
  ImVec2 painted(-1.0f, -1.0f);
  window.show([&] {
    painted = paint_text(*ImGui::GetWindowDrawList(), WidgetRect{10, 10, 14, 40}, kLeftCentre, "Seller", 13.0f, kWhite);
  });
  window.driver.frame();
  EXPECT_EQ(painted.x, 0.0f);
  EXPECT_TRUE(window.points_in(kWhite).empty());
}

TEST_F(WindowText, ALongTextEndsInAnEllipsisInsideTheRectangle) {
  const WidgetRect rect{100, 10, 160, 30};
  ImVec2 painted;
  window.show([&] { painted = paint_text(*ImGui::GetWindowDrawList(), rect, kLeftCentre, kLong, 13.0f, kWhite); });
  window.driver.frame();

  const TextRowFit fit = fit_text_row(proportional_font(), 13.0f, kLong, 60.0f);
  EXPECT_TRUE(fit.elided);
  EXPECT_GT(fit.kept_bytes, 0u);
  EXPECT_LE(fit.width, 60.0f);
  EXPECT_EQ(painted.x, fit.width);
  const auto [min, max] = window.bounds_of(kWhite);
  // Glyph quads may reach a fraction of a point past their advance.
  EXPECT_GE(min.x, rect.min_x - 0.5f);
  EXPECT_LE(max.x, rect.max_x);
}

TEST_F(WindowText, ATextThatFitsIsShownWhole) {
  const TextRowFit fit = fit_text_row(proportional_font(), 13.0f, "Seller", 200.0f);
  EXPECT_FALSE(fit.elided);
  EXPECT_EQ(fit.kept_bytes, 6u);
  EXPECT_EQ(fit.width, text_width("Seller", 13.0f));
}

TEST_F(WindowText, ACutThroughTwoByteCharactersLeavesValidUtf8) {
  std::string accented;
  for (int i = 0; i < 40; ++i) accented += "\xC3\xA9";  // é
  for (float width : {20.0f, 33.0f, 47.5f, 60.0f}) {
    const TextRowFit fit = fit_text_row(proportional_font(), 13.0f, accented, width);
    ASSERT_TRUE(fit.elided) << width;
    EXPECT_EQ(fit.kept_bytes % 2, 0u) << width;
    EXPECT_TRUE(core::is_valid_utf8(std::string_view(accented).substr(0, fit.kept_bytes))) << width;
  }
}

TEST_F(WindowText, ALineBreakStaysOnOneRow) {
  const WidgetRect rect{10, 100, 400, 140};
  ImVec2 painted;
  window.show(
      [&] { painted = paint_text(*ImGui::GetWindowDrawList(), rect, kLeftCentre, "first\nsecond", 13.0f, kWhite); });
  window.driver.frame();
  EXPECT_EQ(painted.x, text_width("first second", 13.0f));
  EXPECT_EQ(painted.y, 13.0f);
  const auto [min, max] = window.bounds_of(kWhite);
  EXPECT_GE(min.y, 120.0f - 6.5f);
  EXPECT_LE(max.y, 120.0f + 6.5f);
}

TEST_F(WindowText, AnchorsPlaceTheTextInsideTheRectangle) {
  const WidgetRect rect{100, 10, 300, 30};
  const float width = text_width("Price", 13.0f);
  struct Case {
    TextAnchor anchor;
    float left;
  };
  for (const Case& c :
       {Case{kLeftCentre, 100.0f}, Case{kCentre, 200.0f - width / 2}, Case{kRightCentre, 300.0f - width}}) {
    window.show([&] { paint_text(*ImGui::GetWindowDrawList(), rect, c.anchor, "Price", 13.0f, kWhite); });
    window.driver.frame();
    const auto [min, max] = window.bounds_of(kWhite);
    EXPECT_NEAR(min.x, c.left, 1.5f);
    EXPECT_LE(max.x, c.left + width + 0.5f);
  }
}

TEST(HeaderLabelSize, UpperCaseGreyTitlesAreSmaller) {
  struct Case {
    const char* text;
    std::uint32_t argb;
    float size;
  };
  const Case cases[] = {
      {"SELLER", kHeaderGrey, 11.0f},
      {"PRICE / UNIT", kHeaderGrey, 11.0f},
      {"Seller", kHeaderGrey, 13.0f},
      {"SELL\xC3\xA9R", kHeaderGrey, 13.0f},
      {"STRA\xC3\x9F"
       "E",
       kHeaderGrey, 13.0f},
      {"\xC3\x89T\xC3\x89", kHeaderGrey, 11.0f},
      {"SELLER", 0xffefe6c8, 13.0f},
      {"Seller", 0xffefe6c8, 13.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(header_label_size(c.text, c.argb), c.size) << c.text;
}

TEST(TableHeader, MarkedLeftColumnsStartFourteenPointsIn) {
  struct Case {
    TableColumn column;
    float x;
  };
  const Case cases[] = {
      {{100, 200, "SELLER", ColumnAlign::Left}, 114},   {{100, 200, "STATUS", ColumnAlign::Left}, 114},
      {{100, 200, "VOCATION", ColumnAlign::Left}, 114}, {{100, 200, "SELLERS", ColumnAlign::Left}, 114},
      {{100, 200, "SELLER", ColumnAlign::Right}, 100},  {{100, 200, "Seller", ColumnAlign::Left}, 100},
      {{100, 200, "PRICE", ColumnAlign::Left}, 100},    {{100, 200, "NAME SELLER", ColumnAlign::Left}, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(table_header_label_x(c.column), c.x) << c.column.label;
}

TEST_F(WindowText, TableHeaderDrawsEachTitleInGreyCentredOnTheHeader) {
  const TableColumn columns[] = {{10, 150, "SELLER", ColumnAlign::Left}, {150, 300, "PRICE", ColumnAlign::Right}};
  window.show([&] { draw_table_header(*ImGui::GetWindowDrawList(), WidgetRect{0, 50, 320, 70}, columns); });
  window.driver.frame();
  const auto [min, max] = window.bounds_of(kHeaderGrey);
  EXPECT_NEAR(min.x, 24.0f, 1.5f);
  EXPECT_NEAR(max.x, 300.0f, 1.5f);
  EXPECT_GE(min.y, 60.0f - 5.5f);
  EXPECT_LE(max.y, 60.0f + 5.5f);
}

}  // namespace
}  // namespace kavra::ui
