// The menu bar on narrow screens, in the running program: whole frames of an application state in the
// game at a window size and an Interface size, the bar's buttons found where they were drawn. "Store"
// and "Logout" keep the right edge at every size; the rest of the row stays to their left, tighter
// where it is short, and never runs under them.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// The bar's buttons, left to right.
constexpr std::array<const char*, 15> k_buttons = {"HP/MP",
                                                   "Skills",
                                                   "Battle",
                                                   "VIP",
                                                   "Chat",
                                                   "Minimap",
                                                   "Inventory",
                                                   "Hotkeys",
                                                   "Options",
                                                   "Cyclopedia",
                                                   "Guild",
                                                   "Layouts",
                                                   "lock_windows_button",
                                                   "Store",
                                                   "Logout"};

// How the row comes out: with the toolkit's own gaps and buttons, as a wide screen always showed it;
// closed up, every button still there; or too short even closed up, so the left part loses its end.
enum class Row { AsAlways, ClosedUp, LosesItsEnd };

// A window size in pixels and the Interface size in percent.
struct BarSize {
  int width = 0;
  int height = 0;
  std::uint16_t scale = 100;
  Row row = Row::AsAlways;
};

std::string describe(const test::WidgetRect& w) {
  return w.label + " (" + std::to_string(w.min.x) + ", " + std::to_string(w.min.y) + ") - (" + std::to_string(w.max.x) +
         ", " + std::to_string(w.max.y) + ")";
}

class MenuBarFits : public testing::SessionAppGlTest, public ::testing::WithParamInterface<BarSize> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    const BarSize size = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), size.width, size.height));
    // The Interface size as the options window leaves it: the frame's tail applies it.
    hud().ui.scale = size.scale;
    driver().frame(3);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    zoom_ = static_cast<float>(size.scale) / 100.0f;
    ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, static_cast<float>(size.width) / zoom_, 0.5f);
  }

  // The bar's buttons drawn in the last frame, left to right as the bar lists them.
  std::vector<test::WidgetRect> drawn_buttons() {
    std::vector<test::WidgetRect> drawn;
    for (const char* label : k_buttons) {
      if (driver().has_widget(label)) drawn.push_back(driver().widget(label));
    }
    return drawn;
  }

  ImRect bar() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return window != nullptr ? window->Rect() : ImRect();
  }

  float zoom_ = 1.0f;
};

TEST_P(MenuBarFits, store_and_logout_keep_the_right_edge_and_no_button_leaves_the_screen_or_overlaps_another) {
  const ImRect row = bar();
  ASSERT_GT(row.GetWidth(), 0.0f);
  const float screen_width = ImGui::GetIO().DisplaySize.x;
  const std::vector<test::WidgetRect> drawn = drawn_buttons();
  if (GetParam().row != Row::LosesItsEnd) {
    ASSERT_EQ(drawn.size(), k_buttons.size());
  }
  ASSERT_GE(drawn.size(), 2u);
  // Whatever the left part loses, it loses from its end: the buttons drawn are the first ones, then
  // "Store" and "Logout".
  for (std::size_t i = 0; i + 2 < drawn.size(); ++i) EXPECT_EQ(drawn[i].label, k_buttons[i]);
  EXPECT_EQ(drawn[drawn.size() - 2].label, "Store");
  EXPECT_EQ(drawn.back().label, "Logout");

  // "Logout" ends where the bar's content ends, at its right edge.
  EXPECT_NEAR(drawn.back().max.x, row.Max.x - ImGui::GetStyle().WindowPadding.x, 1.0f);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const test::WidgetRect& button = drawn[i];
    SCOPED_TRACE(describe(button));
    // Whole, inside the screen and inside the bar.
    EXPECT_GE(button.min.x, 0.0f);
    EXPECT_LE(button.max.x, screen_width);
    EXPECT_GE(button.min.y, row.Min.y);
    EXPECT_LE(button.max.y, row.Max.y);
    EXPECT_GT(button.max.x - button.min.x, 10.0f);
    // Apart from the next one, which lies to its right.
    if (i + 1 < drawn.size()) {
      EXPECT_LT(button.max.x, drawn[i + 1].min.x) << describe(drawn[i + 1]);
    }
  }

  // Where the whole row fits, it is the toolkit's own row: each button as wide as its label and the
  // usual padding (the lock 26 points), the usual gap between two but before "Store".
  if (GetParam().row == Row::AsAlways) {
    const ImGuiStyle& style = ImGui::GetStyle();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(describe(drawn[i]));
      const float width = drawn[i].label == "lock_windows_button"
                              ? 26.0f
                              : ImGui::CalcTextSize(drawn[i].label.c_str()).x + 2.0f * style.FramePadding.x;
      EXPECT_FLOAT_EQ(drawn[i].max.x - drawn[i].min.x, width);
      if (i + 1 < drawn.size() && drawn[i + 1].label != "Store") {
        EXPECT_FLOAT_EQ(drawn[i + 1].min.x - drawn[i].max.x, style.ItemSpacing.x);
      }
    }
  }

  // "Logout", clicked where it is drawn, asks the logout question.
  ASSERT_FALSE(app().logout_confirm_open);
  const ImVec2 logout = drawn.back().centre();
  driver().click_at(ImVec2(logout.x * zoom_, logout.y * zoom_));
  driver().frame();
  EXPECT_TRUE(app().logout_confirm_open);
  EXPECT_TRUE(driver().has_widget("Are you sure you want to logout?"));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MenuBarFits,
    ::testing::Values(BarSize{800, 600, 100, Row::ClosedUp}, BarSize{1024, 720, 125, Row::ClosedUp},
                      BarSize{1280, 720, 100, Row::AsAlways}, BarSize{1024, 720, 150, Row::LosesItsEnd},
                      BarSize{1024, 720, 200, Row::LosesItsEnd}, BarSize{800, 600, 200, Row::LosesItsEnd}),
    [](const ::testing::TestParamInfo<BarSize>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_at_" +
             std::to_string(info.param.scale);
    });

class MenuBarNarrows : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1024, 720));
  }

  // The menu's name box was drawn in the last frame.
  bool layouts_menu_open() { return driver().has_widget("layout_preset_name"); }
};

// The "Layouts" menu open while the Interface size grows past the room for its button: the menu
// closes with the button and does not come back by itself when the button does.
TEST_F(MenuBarNarrows, the_layouts_menu_closes_when_the_row_loses_its_button) {
  driver().click("Layouts");
  ASSERT_TRUE(layouts_menu_open());
  hud().ui.scale = 200;
  driver().frame(3);
  ASSERT_FALSE(driver().has_widget("Layouts"));
  EXPECT_FALSE(layouts_menu_open());
  hud().ui.scale = 100;
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget("Layouts"));
  EXPECT_FALSE(layouts_menu_open());
}

}  // namespace
}  // namespace kavra::app
