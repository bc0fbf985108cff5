// The side-panel frame's colours and its title bar, drawn through the headless toolkit driver.
#include "app/windows/panel_frame.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Checks the side panels' look in two steps: the frame values computed from a toolkit style and an
// opacity, then the title bar laid out in a host window and measured through the recorded widget
// boxes. Opacity scales the fill and the stroke, alpha included, while the sizes pass through
// unchanged. The bar is measured first and then clicked, since its close button must report
// nothing until it is pressed.
TEST(PanelWindowFrame, OpacityScalesFillAndStrokeAndLeavesTheRest) {
  ImGuiStyle style;
  style.Colors[ImGuiCol_WindowBg] = ImVec4(100.0f / 255.0f, 50.0f / 255.0f, 1.0f, 1.0f);
  style.Colors[ImGuiCol_Border] = ImVec4(0.0f, 10.0f / 255.0f, 200.0f / 255.0f, 1.0f);
  style.WindowBorderSize = 1.0f;
  style.WindowRounding = 4.0f;
  style.WindowPadding = ImVec2(8.0f, 8.0f);
  struct Case {
    float opacity;
    ImU32 fill;
    ImU32 stroke;
  };
  const Case cases[] = {
      {1.0f, IM_COL32(100, 50, 255, 255), IM_COL32(0, 10, 200, 255)},
      // channel × 0.2 + 0.5, truncated: 100 → 20, 50 → 10, 255 → 51, 10 → 2, 200 → 40
      {0.2f, IM_COL32(20, 10, 51, 51), IM_COL32(0, 2, 40, 51)},
  };
  for (const Case& c : cases) {
    const PanelFrame frame = panel_window_frame(style, c.opacity);
    EXPECT_EQ(frame.fill, c.fill) << c.opacity;
    EXPECT_EQ(frame.stroke, c.stroke) << c.opacity;
    EXPECT_EQ(frame.stroke_width, 1.0f);
    EXPECT_EQ(frame.rounding, 4.0f);
    EXPECT_EQ(frame.inner_margin.x, 8.0f);
  }
}

// `width` is the room given to the panel, and so to its bar; `icon` says whether the bar is handed
// a picture.
struct BarCase {
  const char* what;
  float width;
  bool icon;
};

TEST(PanelTitleBar, CloseSquareAtTheRightEdgeAndTheTitleAfterTheIcon) {
  const BarCase cases[] = {
      {"wide, with an icon", 200.0f, true}, {"narrow, no icon", 30.0f, false}, {"narrow, with an icon", 36.0f, true}};
  for (const BarCase& c : cases) {
    // A new driver for each case keeps window positions and sizes from carrying over to the next
    // width.
    test::UiDriver driver;
    ImVec2 origin;
    bool closed = false;
    driver.set_body([&] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::SetNextWindowContentSize(ImVec2(c.width, 0.0f));
      ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      ImGui::BeginChild("panel", ImVec2(c.width, 60.0f));
      // Read before the bar is drawn, because drawing moves the cursor; the bar has to start
      // exactly here.
      origin = ImGui::GetCursorScreenPos();
      const std::optional<ui::IconTexture> icon =
          c.icon ? std::optional<ui::IconTexture>(ui::IconTexture{}) : std::nullopt;
      // The click is reported for a single frame, so the flag is kept once set. The call stands
      // left of the `||` because otherwise a set flag would skip drawing the bar.
      closed = panel_title_bar(icon, "Backpack").close_clicked || closed;
      ImGui::EndChild();
      ImGui::End();
    });
    driver.frame(2);
    const test::WidgetRect bar = driver.widget("custom_title_bar");
    EXPECT_EQ(bar.min.x, origin.x) << c.what;
    EXPECT_EQ(bar.max.y - bar.min.y, 22.0f) << c.what;
    const test::WidgetRect close = driver.widget("custom_title_bar_close");
    // The bar is 22 high and the close square 18, so centring leaves 2 above and 2 below.
    const float centre = (bar.min.y + bar.max.y) * 0.5f;
    EXPECT_EQ(close.max.x, bar.max.x) << c.what;
    EXPECT_EQ(close.min.x, bar.max.x - 18.0f) << c.what;
    EXPECT_EQ(close.min.y, centre - 9.0f) << c.what;
    EXPECT_EQ(close.max.y, centre + 9.0f) << c.what;
    const test::WidgetRect title = driver.widget("panel_title");
    // With an icon the title starts at 22, which is 4 more than the icon's width of 18. In the
    // 36-wide bar the close square already begins at 36 - 18 = 18, yet the title's start does not
    // move.
    EXPECT_EQ(title.min.x, bar.min.x + (c.icon ? 22.0f : 0.0f)) << c.what;
    EXPECT_EQ(driver.has_widget("panel_icon"), c.icon) << c.what;
    if (c.icon) {
      const test::WidgetRect icon = driver.widget("panel_icon");
      EXPECT_EQ(icon.min.y, bar.min.y) << c.what;
      EXPECT_EQ(icon.max.x - icon.min.x, 18.0f) << c.what;
      EXPECT_EQ(icon.max.y - icon.min.y, 18.0f) << c.what;
    }
    EXPECT_FALSE(closed);
    driver.click("custom_title_bar_close");
    EXPECT_TRUE(closed) << c.what;
  }
}

}  // namespace
}  // namespace kavra::app
