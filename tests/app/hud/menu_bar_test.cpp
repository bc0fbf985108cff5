// The menu bar in the bottom panel, clicked through the headless toolkit driver.
#include "app/hud/menu_bar.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

// Drives the bottom menu bar without a window and checks what a click on each button changes: a
// flag in `hud` or an intent in `intents`. The fixture's body draws the bar and then runs
// `after_bar` in every driver frame, reading `dead` afresh, so a test changes the members and then
// clicks or draws a frame to see the effect. One table of buttons serves a wide screen and a
// narrow one, where `click_button` goes through the "…" menu. The window lock lives outside the
// fixture, so it is cleared before the first frame and again on teardown.
class MenuBar : public ::testing::Test {
 protected:
  // A screen `width` points wide.
  explicit MenuBar(float width = 1920.0f) : driver(width, 1080.0f) {
    ui::set_windows_locked(false);
    driver.set_body([this] {
      draw_bottom_bar(hud, dead, intents);
      after_bar();
    });
    // One frame up front gives the driver drawn widgets, which `click_button` and the tests look
    // up by label before they click anything.
    driver.frame();
  }
  ~MenuBar() override { ui::set_windows_locked(false); }

  // Clicks the button on the bar, or where the bar has no room for it, its entry under "…".
  void click_button(const char* label) {
    if (driver.has_widget(label)) {
      driver.click(label);
      return;
    }
    driver.click("…");
    // The lock's entry is named by its current state, so the flag must be read before the click:
    // unlocked it is `k_lock_hover_unlocked`, and after one click `k_lock_hover_locked`.
    const std::string entry = std::string(label) == "lock_windows_button"
                                  ? std::string(hud.ui.lock_windows ? k_lock_hover_locked : k_lock_hover_unlocked)
                                  : std::string(label);
    driver.click(entry);
  }

  void each_button_flips_its_window_or_pushes_its_intent_and_only_three_act_while_dead();

  test::UiDriver driver;
  ui::GameHud hud;
  bool dead = false;
  std::vector<UiIntent> intents;
  // Runs inside the frame, straight after the bar; the empty default keeps the call valid, as
  // calling an empty `std::function` throws.
  std::function<void()> after_bar = [] {};
};

// A screen so narrow that the bar has room for "…", "Store" and "Logout" alone.
class NarrowMenuBar : public MenuBar {
 protected:
  NarrowMenuBar() : MenuBar(150.0f) {}
};

// What one button changes: a flag of the HUD or the intent it pushes.
struct ButtonCase {
  const char* label;
  // Returns a reference into the HUD, so the same accessor reads the value before and after the
  // click.
  std::function<bool&(ui::GameHud&)> flag;  // null: the button pushes `pushed`
  // Must be set wherever `flag` is null, since the intent branch dereferences it.
  std::optional<UiIntent> pushed;
  bool acts_while_dead;
};

void MenuBar::each_button_flips_its_window_or_pushes_its_intent_and_only_three_act_while_dead() {
  const ButtonCase cases[] = {
      {"HP/MP", [](ui::GameHud& h) -> bool& { return h.stats.open; }, std::nullopt, false},
      {"Skills", [](ui::GameHud& h) -> bool& { return h.skills.open; }, std::nullopt, false},
      {"Battle", nullptr, intent::ToggleBattleList{}, true},
      {"VIP", nullptr, intent::ToggleVipList{}, true},
      {"Chat", [](ui::GameHud& h) -> bool& { return h.chat.open; }, std::nullopt, false},
      {"Minimap", [](ui::GameHud& h) -> bool& { return h.minimap.open; }, std::nullopt, true},
      {"Inventory", [](ui::GameHud& h) -> bool& { return h.inventory.open; }, std::nullopt, false},
      {"Hotkeys", [](ui::GameHud& h) -> bool& { return h.hotkeys.open; }, std::nullopt, false},
      {"Options", [](ui::GameHud& h) -> bool& { return h.options.open; }, std::nullopt, false},
      {"Cyclopedia", nullptr, intent::ToggleCyclopedia{}, false},
      {"Guild", nullptr, intent::ToggleGuild{}, false},
      {"lock_windows_button", [](ui::GameHud& h) -> bool& { return h.ui.lock_windows; }, std::nullopt, false},
      {"Logout", nullptr, intent::Logout{}, false},
      {"Store", nullptr, intent::ToggleStore{}, false},
  };
  // The HUD is not reset between the passes, so flags are compared with their value just before
  // the click: one flipped from false to true while alive must still be true after a dead click
  // that does nothing.
  for (const bool death : {false, true}) {
    for (const ButtonCase& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (death ? " while dead" : ""));
      dead = death;
      intents.clear();
      // "Skills" while dead gives false, so nothing may change; "Minimap" while dead gives true,
      // so its flag must still flip.
      const bool acts = !death || c.acts_while_dead;
      if (c.flag) {
        const bool before = c.flag(hud);
        click_button(c.label);
        EXPECT_EQ(c.flag(hud), acts ? !before : before);
        EXPECT_TRUE(intents.empty());
      } else {
        click_button(c.label);
        // Comparing the whole list also catches an intent pushed twice or a second one beside it.
        EXPECT_EQ(intents, acts ? std::vector<UiIntent>{*c.pushed} : std::vector<UiIntent>{});
      }
    }
  }
}

TEST_F(MenuBar, each_button_flips_its_window_or_pushes_its_intent_and_only_three_act_while_dead) {
  each_button_flips_its_window_or_pushes_its_intent_and_only_three_act_while_dead();
}

// Under "…" each entry does what its button does, with the same rule while the death dialog is shown.
TEST_F(NarrowMenuBar, each_entry_under_the_last_button_does_what_its_button_does) {
  // Without these two checks the table could pass by clicking buttons on the bar, never reaching
  // the menu.
  ASSERT_TRUE(driver.has_widget("…"));
  ASSERT_FALSE(driver.has_widget("HP/MP"));
  each_button_flips_its_window_or_pushes_its_intent_and_only_three_act_while_dead();
}

// "Layouts" under "…" opens its menu beside the entry, except while the death dialog is shown.
TEST_F(NarrowMenuBar, layouts_under_the_last_button_opens_its_menu_and_nothing_while_dead) {
  const auto point_at_layouts = [&] {
    driver.click("…");
    const test::WidgetRect entry = driver.widget("Layouts");
    // The sub-menu opens by hovering, not by a click, and gets three frames to appear.
    driver.move_pointer(entry.centre().x, entry.centre().y);
    driver.frame(3);
  };
  dead = true;
  point_at_layouts();
  EXPECT_EQ(GImGui->OpenPopupStack.Size, 1);
  EXPECT_FALSE(driver.has_widget("layout_preset_name"));
  // Closes the "…" menu again, because `point_at_layouts` starts with a click on "…" that would
  // otherwise shut it.
  driver.click("…");
  ASSERT_EQ(GImGui->OpenPopupStack.Size, 0);

  dead = false;
  point_at_layouts();
  // Two open pop-ups: the "…" menu and the Layouts menu beside it.
  EXPECT_EQ(GImGui->OpenPopupStack.Size, 2);
  EXPECT_TRUE(driver.has_widget("layout_preset_name"));
}

TEST_F(MenuBar, logout_sits_at_the_right_edge_with_store_to_its_left) {
  const test::WidgetRect logout = driver.widget("Logout");
  const test::WidgetRect store = driver.widget("Store");
  const test::WidgetRect lock = driver.widget("lock_windows_button");
  const ImGuiWindow* bar = ImGui::FindWindowByName("###game_hud_bottom_bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_NEAR(logout.max.x, bar->Pos.x + bar->Size.x - ImGui::GetStyle().WindowPadding.x, 1.0f);
  EXPECT_LT(store.max.x, logout.min.x);
  EXPECT_LT(lock.max.x, store.min.x);
  // Along the bottom edge of the screen.
  EXPECT_EQ(bar->Pos.y + bar->Size.y, 1080.0f);
  EXPECT_EQ(lock.max.x - lock.min.x, 26.0f);
}

TEST_F(MenuBar, layouts_opens_and_closes_its_menu_and_does_nothing_while_dead) {
  const auto menu_open = [] { return GImGui->OpenPopupStack.Size == 1; };
  driver.click("Layouts");
  EXPECT_TRUE(menu_open());
  driver.click("Layouts");
  EXPECT_FALSE(menu_open());
  dead = true;
  driver.click("Layouts");
  EXPECT_FALSE(menu_open());
}

TEST_F(MenuBar, the_layouts_flag_is_false_in_every_frame_while_the_menu_is_closed) {
  for (int i = 0; i < 3; ++i) {
    // Set to true before each frame, so the check passes only if drawing the bar writes false; a
    // flag merely left alone would fail.
    hud.text_focus = true;
    driver.frame();
    EXPECT_FALSE(hud.text_focus);
  }
}

TEST_F(MenuBar, the_lock_takes_effect_in_the_frame_of_its_click) {
  bool locked_after_bar = false;
  after_bar = [&] {
    // Frames before the click are skipped by the flag; after it, the no-move bit shows that the
    // lock already reaches windows drawn later in the same frame.
    if (hud.ui.lock_windows) locked_after_bar = ui::apply_window_lock(0) & ImGuiWindowFlags_NoMove;
  };
  driver.click("lock_windows_button");
  ASSERT_TRUE(hud.ui.lock_windows);
  EXPECT_TRUE(locked_after_bar);
  EXPECT_TRUE(ui::windows_locked());
}

TEST_F(MenuBar, the_lock_button_says_what_a_click_does) {
  const test::WidgetRect lock = driver.widget("lock_windows_button");
  driver.move_pointer(lock.centre().x, lock.centre().y);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Lock windows in place"));
  // Changed directly with the pointer still on the button, so the hover text must follow the state
  // rather than a click.
  hud.ui.lock_windows = true;
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Windows locked: click to unlock"));
  EXPECT_FALSE(driver.has_widget("Lock windows in place"));
}

}  // namespace
}  // namespace kavra::app::hud
