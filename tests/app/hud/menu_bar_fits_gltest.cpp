// The menu bar on narrow screens, in the running program: whole frames of an application state in the
// game at a window size and an Interface size, the bar's buttons found where they were drawn. "Store"
// and "Logout" keep the right edge at every size; the rest of the row stays to their left, tighter
// where it is short, and never runs under them. What a row has no room for even closed up is listed,
// in its order, in the menu of the row's "…" button, and does there what its button does.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

// The buttons of the bar's left part, left to right.
constexpr std::array<const char*, 13> k_left_buttons = {"HP/MP",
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
                                                        "lock_windows_button"};
constexpr const char* k_more = "…";

// What a button of the left part reads as an entry of the "…" menu: its label, the lock its hover text.
std::string entry_text(std::string_view button) {
  return button == "lock_windows_button" ? std::string(hud::k_lock_hover_unlocked) : std::string(button);
}

// How the row comes out: with the toolkit's own gaps and buttons, as a wide screen always showed it;
// closed up, every button still there; or too short even closed up, so that the end of its left
// part goes under "…".
enum class Row { AsAlways, ClosedUp, Overflows };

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

std::vector<std::string> labels(std::span<const test::WidgetRect> widgets) {
  std::vector<std::string> out;
  for (const test::WidgetRect& w : widgets) out.push_back(w.label);
  return out;
}

class MenuBarTest : public testing::SessionAppGlTest {
 protected:
  // In the game at `width` × `height` pixels and the Interface size `scale`, as the options window
  // leaves it: the frame's tail applies it.
  void start_at(int width, int height, std::uint16_t scale) {
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), width, height));
    hud().ui.scale = scale;
    driver().frame(3);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, static_cast<float>(width) / zoom(), 0.5f);
  }

  float zoom() { return app().ui_zoom.factor(); }

  // A click where the widget drawn in the last frame is; the pointer goes in window pixels.
  void click_shown(std::string_view label) {
    ASSERT_TRUE(driver().has_widget(label)) << label << " is not drawn";
    const ImVec2 at = driver().widget(label).centre();
    driver().click_at(ImVec2(at.x * zoom(), at.y * zoom()));
  }

  // The bar's buttons drawn in the last frame, left to right as the bar lists them: the left part,
  // "…" when it is there, "Store" and "Logout".
  std::vector<test::WidgetRect> drawn_buttons() {
    std::vector<test::WidgetRect> drawn;
    for (const char* label : k_left_buttons) {
      if (driver().has_widget(label)) drawn.push_back(driver().widget(label));
    }
    for (const char* label : {k_more, "Store", "Logout"}) {
      if (driver().has_widget(label)) drawn.push_back(driver().widget(label));
    }
    return drawn;
  }

  // The buttons of the left part the bar shows, from the first on.
  std::size_t left_buttons_on_bar() {
    const ImRect row = bar();
    std::size_t count = 0;
    while (count < k_left_buttons.size() && driver().has_widget(k_left_buttons[count])) {
      const test::WidgetRect button = driver().widget(k_left_buttons[count]);
      if (!row.Contains(ImRect(button.min, button.max))) break;
      ++count;
    }
    return count;
  }

  // The entries the menu of "…" should list: the left part's buttons after those on the bar.
  std::vector<std::string> dropped_entries() {
    std::vector<std::string> out;
    for (std::size_t i = left_buttons_on_bar(); i < k_left_buttons.size(); ++i)
      out.push_back(entry_text(k_left_buttons[i]));
    return out;
  }

  // The toolkit's open pop-ups after the last frame.
  int open_popups() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::GetCurrentContext()->OpenPopupStack.Size;
  }

  // The entries of the open menu of "…" in the last frame, in their order: the widgets drawn inside
  // it, which the bar draws with its button, before "Store".
  std::vector<test::WidgetRect> more_menu_entries() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    if (toolkit.OpenPopupStack.Size != 1 || toolkit.OpenPopupStack[0].Window == nullptr) {
      ADD_FAILURE() << toolkit.OpenPopupStack.Size << " pop-ups open";
      return {};
    }
    const ImRect menu = toolkit.OpenPopupStack[0].Window->Rect();
    std::vector<test::WidgetRect> inside;
    bool after_more = false;
    for (const test::WidgetRect& w : driver().widgets()) {
      if (w.label == "Store") break;
      if (after_more && menu.Contains(ImRect(w.min, w.max))) inside.push_back(w);
      after_more = after_more || w.label == k_more;
    }
    return inside;
  }

  ImRect bar() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return window != nullptr ? window->Rect() : ImRect();
  }

  // Whole and inside the screen.
  static void expect_on_screen(const test::WidgetRect& w) {
    SCOPED_TRACE(describe(w));
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    EXPECT_GE(w.min.x, 0.0f);
    EXPECT_GE(w.min.y, 0.0f);
    EXPECT_LE(w.max.x, screen.x);
    EXPECT_LE(w.max.y, screen.y);
    EXPECT_GT(w.max.x - w.min.x, 10.0f);
  }
};

class MenuBarFits : public MenuBarTest, public ::testing::WithParamInterface<BarSize> {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    if (HasFatalFailure()) return;
    const BarSize size = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_at(size.width, size.height, size.scale));
  }
};

TEST_P(MenuBarFits, store_and_logout_keep_the_right_edge_and_no_button_leaves_the_screen_or_overlaps_another) {
  const ImRect row = bar();
  ASSERT_GT(row.GetWidth(), 0.0f);
  const std::vector<test::WidgetRect> drawn = drawn_buttons();
  // The left part from its first button on, "…" only on a row that has no room for all of them,
  // then "Store" and "Logout".
  const std::size_t on_bar = left_buttons_on_bar();
  if (GetParam().row == Row::Overflows) {
    ASSERT_LT(on_bar, k_left_buttons.size());
  } else {
    ASSERT_EQ(on_bar, k_left_buttons.size());
  }
  std::vector<std::string> expected(k_left_buttons.begin(), k_left_buttons.begin() + static_cast<long>(on_bar));
  if (GetParam().row == Row::Overflows) expected.emplace_back(k_more);
  expected.emplace_back("Store");
  expected.emplace_back("Logout");
  ASSERT_EQ(labels(drawn), expected);

  // "Logout" ends where the bar's content ends, at its right edge.
  EXPECT_NEAR(drawn.back().max.x, row.Max.x - ImGui::GetStyle().WindowPadding.x, 1.0f);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const test::WidgetRect& button = drawn[i];
    SCOPED_TRACE(describe(button));
    // Whole, inside the screen and inside the bar.
    expect_on_screen(button);
    EXPECT_GE(button.min.y, row.Min.y);
    EXPECT_LE(button.max.y, row.Max.y);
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
  click_shown("Logout");
  driver().frame();
  EXPECT_TRUE(app().logout_confirm_open);
  EXPECT_TRUE(driver().has_widget("Are you sure you want to logout?"));
}

TEST_P(MenuBarFits, every_button_is_whole_on_the_bar_or_listed_under_the_last_one) {
  const std::vector<std::string> dropped = dropped_entries();
  if (GetParam().row != Row::Overflows) {
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(driver().has_widget(k_more));
    return;
  }
  ASSERT_FALSE(dropped.empty());
  click_shown(k_more);
  driver().frame();
  const std::vector<test::WidgetRect> entries = more_menu_entries();
  EXPECT_EQ(labels(entries), dropped);
  for (const test::WidgetRect& entry : entries) expect_on_screen(entry);
  // The menu opens over its button, not across it.
  const test::WidgetRect more = driver().widget(k_more);
  for (const test::WidgetRect& entry : entries) EXPECT_LE(entry.max.y, more.min.y) << describe(entry);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MenuBarFits,
    ::testing::Values(BarSize{800, 600, 100, Row::ClosedUp}, BarSize{1024, 720, 125, Row::ClosedUp},
                      BarSize{1280, 720, 100, Row::AsAlways}, BarSize{1024, 720, 150, Row::Overflows},
                      BarSize{1024, 720, 175, Row::Overflows}, BarSize{1024, 720, 200, Row::Overflows},
                      BarSize{800, 600, 200, Row::Overflows}),
    [](const ::testing::TestParamInfo<BarSize>& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_at_" +
             std::to_string(info.param.scale);
    });

class MenuBarNarrows : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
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

// The same for the menu of "…" when the row gets room for every button.
TEST_F(MenuBarNarrows, the_menu_of_the_last_button_closes_when_the_row_no_longer_needs_it) {
  hud().ui.scale = 200;
  driver().frame(3);
  click_shown(k_more);
  driver().frame();
  ASSERT_EQ(open_popups(), 1);
  hud().ui.scale = 100;
  driver().frame(3);
  ASSERT_FALSE(driver().has_widget(k_more));
  hud().ui.scale = 200;
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget(k_more));
  EXPECT_FALSE(driver().has_widget("Guild")) << "the menu came back by itself";
  EXPECT_EQ(open_popups(), 0);
}

class MenuBarAt200 : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start_at(1024, 720, 200));
  }
};

// A player at 200 % on a 1024-wide window reaches Options through "…" and sets the Interface size
// back to 100 %, after which the bar shows every button again.
TEST_F(MenuBarAt200, options_under_the_last_button_brings_the_interface_size_back_to_100) {
  ASSERT_TRUE(driver().has_widget(k_more));
  ASSERT_FALSE(driver().has_widget("Options"));
  const test::WidgetRect more = driver().widget(k_more);
  expect_on_screen(more);
  EXPECT_LT(more.max.x, driver().widget("Store").min.x);
  // The label reads "…": the bar's font has the glyph itself.
  ASSERT_NE(app().ui_context->fonts.proportional, nullptr);
  EXPECT_NE(app().ui_context->fonts.proportional->FindGlyphNoFallback(0x2026), nullptr);

  click_shown(k_more);
  driver().frame();
  ASSERT_TRUE(driver().has_widget("Options"));
  EXPECT_EQ(labels(more_menu_entries()), dropped_entries());
  ASSERT_FALSE(hud().options.open);
  click_shown("Options");
  driver().frame(2);
  EXPECT_TRUE(hud().options.open);
  EXPECT_EQ(open_popups(), 0) << "the menu stays open after its choice";

  // Interface size, as the player picks it in Options.
  ASSERT_TRUE(driver().has_widget("options_ui_scale"));
  click_shown("options_ui_scale");
  driver().frame(2);
  click_shown("100%");
  driver().frame(3);
  EXPECT_EQ(hud().ui.scale, 100);
  EXPECT_FLOAT_EQ(zoom(), 1.0f);
  EXPECT_FALSE(driver().has_widget(k_more));
  for (const char* button : k_left_buttons) EXPECT_TRUE(driver().has_widget(button)) << button;
}

// "Layouts" under "…" opens the Layouts menu as a sub-menu: its name box keeps the keys from the
// HUD while it has them, and a layout saved from it is saved.
TEST_F(MenuBarAt200, layouts_under_the_last_button_opens_its_menu_beside_it) {
  click_shown(k_more);
  driver().frame();
  ASSERT_TRUE(driver().has_widget("Layouts"));
  const ImVec2 entry = driver().widget("Layouts").centre();
  driver().move_pointer(entry.x * zoom(), entry.y * zoom());
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget("layout_preset_name")) << "the sub-menu did not open";
  EXPECT_FALSE(hud().text_focus);

  click_shown("layout_preset_name");
  driver().type_text("north");
  driver().frame();
  EXPECT_TRUE(hud().text_focus);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  EXPECT_EQ(hud().layout_preset_names, std::vector<std::string>{"north"});

  // Escape closes the sub-menu, then the menu of "…".
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_FALSE(driver().has_widget("layout_preset_name"));
  EXPECT_EQ(open_popups(), 1);
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_FALSE(hud().text_focus);
}

// At 150 % the lock is the button the row has no room for: under "…" it is an entry of its hover
// text, which locks the windows at once and then reads as the way to unlock them.
TEST_F(MenuBarNarrows, at_150_percent_the_lock_is_reached_under_the_last_button) {
  hud().ui.scale = 150;
  driver().frame(3);
  ASSERT_FALSE(driver().has_widget("lock_windows_button"));
  click_shown(k_more);
  driver().frame();
  ASSERT_TRUE(driver().has_widget(hud::k_lock_hover_unlocked));
  ASSERT_FALSE(hud().ui.lock_windows);
  click_shown(hud::k_lock_hover_unlocked);
  driver().frame();
  EXPECT_TRUE(hud().ui.lock_windows);
  EXPECT_TRUE(ui::windows_locked());
  EXPECT_EQ(open_popups(), 0);

  // Open again, it offers the unlocking; Escape closes it and leaves the lock as it is.
  click_shown(k_more);
  driver().frame();
  EXPECT_TRUE(driver().has_widget(hud::k_lock_hover_locked));
  EXPECT_EQ(open_popups(), 1);
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_FALSE(driver().has_widget(hud::k_lock_hover_locked));
  EXPECT_TRUE(hud().ui.lock_windows);
}

}  // namespace
}  // namespace kavra::app
