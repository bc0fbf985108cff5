// The inventory window's body through the headless toolkit driver.
#include "app/hud/inventory_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/app/hud/points.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::hud {
namespace {

using net::ItemLocation;

// Draws the inventory window's body in a plain host window and drives it with simulated clicks.
// The body reads view and hud anew in each frame, so a test changes them and runs a frame to see
// the effect. Clicks come back as intents, which take() collects and clears, and the close button
// comes back through the close flag. Button 0 is the primary and button 1 the secondary.
class Inventory : public ::testing::Test {
 protected:
  Inventory() {
    view.capacity = 400;
    view.cells[2] = SlotItem{false, 0, 2854, false, false, 0};  // a backpack
    view.cells[4] = SlotItem{false, 0, 3357, false, false, 0};
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("inventory", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize);
      draw_inventory_window(hud, view, opacity, close, intents);
      ImGui::End();
    });
    // A window that fits its contents is shown from its second frame, so two frames run before any
    // test asks for widget positions.
    driver.frame(2);
  }

  ImVec2 origin() const {
    const test::WidgetRect slot0 = driver.widget("inventory_slot 0");
    // Slot 0 sits 53 points right of the grid's left edge and at its top, so taking 53 off its x
    // gives the grid's origin.
    return ImVec2(slot0.min.x - 53.0f, slot0.min.y);
  }

  void secondary_click(std::string_view label) {
    const test::WidgetRect w = driver.widget(label);
    driver.move_pointer(w.centre().x, w.centre().y);
    // The pointer rests on the slot for a frame before the press, so that the slot is already
    // hovered when the button goes down.
    driver.frame();
    driver.pointer_down(1);
    driver.frame();
    driver.pointer_up(1);
    driver.frame(2);
  }

  // Leaves the list empty, so each check sees only what happened since the one before.
  std::vector<UiIntent> take() { return std::exchange(intents, {}); }

  test::UiDriver driver;
  ui::GameHud hud;
  InventoryView view;
  float opacity = 1.0f;
  bool close = false;
  std::vector<UiIntent> intents;
};

TEST_F(Inventory, slots_lie_on_the_equipment_grid_with_capacity_under_the_right_column) {
  const ImVec2 o = origin();
  for (const SlotPlace& place : k_equipment_grid) {
    const test::WidgetRect slot = driver.widget("inventory_slot " + std::to_string(place.slot));
    EXPECT_EQ(test::pt(slot.min), test::pt(ImVec2(o.x + place.x, o.y + place.y))) << int(place.slot);
    EXPECT_EQ(test::pt(slot.max), test::pt(ImVec2(o.x + place.x + 44.0f, o.y + place.y + 44.0f))) << int(place.slot);
  }
  // The loop above takes its places from the same table as the window, so it cannot notice a wrong
  // table. These three places are written out as numbers to pin it down.
  const std::pair<int, ImVec2> spot_checks[] = {{1, {0, 10}}, {9, {106, 110}}, {7, {53, 150}}};
  for (const auto& [slot, at] : spot_checks) {
    EXPECT_EQ(test::pt(driver.widget("inventory_slot " + std::to_string(slot)).min),
              test::pt(ImVec2(o.x + at.x, o.y + at.y)));
  }
  const test::WidgetRect capacity = driver.widget("Cap:\n400");
  // The right column starts at 106 and its slots are 44 wide, so its middle is 106 + 22 = 128.
  EXPECT_NEAR((capacity.min.x + capacity.max.x) / 2.0f, o.x + 128.0f, 0.5f);
  EXPECT_NEAR((capacity.min.y + capacity.max.y) / 2.0f, o.y + 177.0f, 0.5f);
}

TEST_F(Inventory, combat_buttons_push_fight_modes_only_when_something_changes) {
  // These values match the two buttons clicked next, so both clicks ask for what is already set
  // and must send nothing.
  hud.attack_mode = 1;
  hud.chase = true;
  driver.click("Balanced");
  EXPECT_TRUE(take().empty());
  driver.click("Chase Opponent");
  EXPECT_TRUE(take().empty());

  driver.click("Attack Unmarked (PK)");
  // The intent carries all three settings, in the order attack mode, chase and attack unmarked,
  // not only the one that changed.
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::SetFightModes{1, true, true}}));
  driver.click("Attack Unmarked (PK)");
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::SetFightModes{1, true, false}}));

  driver.click("Full Defense");
  driver.click("Stand Ground");
  // The second intent already has mode 2, so each click builds on the state that the click before
  // it left in hud.
  EXPECT_EQ(take(),
            (std::vector<UiIntent>{intent::SetFightModes{2, true, false}, intent::SetFightModes{2, false, false}}));
  EXPECT_EQ(hud.attack_mode, 2);
  EXPECT_FALSE(hud.chase);
  EXPECT_FALSE(hud.attack_unmarked);
}

TEST_F(Inventory, a_secondary_click_on_the_backpack_opens_it_with_ctrl_its_menu_and_empty_nothing) {
  secondary_click("inventory_slot 2");
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::OpenBackpack{}}));

  driver.key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
  secondary_click("inventory_slot 2");
  // Ctrl is let go here so that the click on the emptied slot further down is a plain one.
  driver.key_up(SDL_SCANCODE_LCTRL);
  driver.frame();
  const test::WidgetRect backpack = driver.widget("inventory_slot 2");
  // The menu opens at the pointer, which secondary_click left at the slot's centre.
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::ItemMenu{2854, 2, backpack.centre().x, backpack.centre().y}}));

  view.cells[2].reset();
  driver.frame();
  secondary_click("inventory_slot 2");
  EXPECT_TRUE(take().empty());
}

TEST_F(Inventory, after_a_used_look_chord_nothing_acts_until_both_buttons_are_up) {
  const test::WidgetRect backpack = driver.widget("inventory_slot 2");
  driver.move_pointer(backpack.centre().x, backpack.centre().y);
  driver.frame();
  driver.pointer_down(0);
  driver.frame();
  driver.pointer_down(1);
  driver.frame(2);
  // Primary held, then secondary pressed, is a look. Both buttons stay down for two frames, yet
  // one intent is expected.
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::LookItem{2854, ItemLocation::inventory(2)}}));
  EXPECT_TRUE(hud.look_chord_used);
  // The secondary button goes up and clicks again while the primary one is still held.
  driver.pointer_up(1);
  driver.frame();
  driver.pointer_down(1);
  driver.frame();
  driver.pointer_up(1);
  driver.frame(2);
  // Without the flag, this second secondary click would open the backpack, as it does at the end
  // of the test.
  EXPECT_TRUE(take().empty());
  driver.pointer_up(0);
  driver.frame(2);
  // The flag clears only now that neither button is down, and the release itself sends nothing.
  EXPECT_FALSE(hud.look_chord_used);
  EXPECT_TRUE(take().empty());
  secondary_click("inventory_slot 2");
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::OpenBackpack{}}));
}

TEST_F(Inventory, a_plain_badge_names_its_status_on_hover) {
  view.party_shield = 3;
  // The list has an entry for shield 3, so the badge appears, but the entry holds no picture, so
  // the badge is drawn plainly with its letter. An empty list would give no badge.
  hud.shield_icons.assign(11, ui::IconTexture{});
  view.conditions[6] = true;
  driver.frame();
  for (const auto& [badge, text] : {std::pair{"badge P", "Party member"}, std::pair{"badge H", "Haste"}}) {
    const test::WidgetRect square = driver.widget(badge);
    // Two badges share the box here, and two still get the full side of 18.
    EXPECT_FLOAT_EQ(square.max.x - square.min.x, 18.0f);
    driver.move_pointer(square.centre().x, square.centre().y);
    driver.frame(2);
    EXPECT_TRUE(driver.has_widget(text)) << badge;
  }
}

TEST_F(Inventory, the_title_bars_close_button_asks_to_close) {
  driver.click("custom_title_bar_close");
  // The body only raises the flag; hiding the window is left to the caller.
  EXPECT_TRUE(close);
}

}  // namespace
}  // namespace kavra::app::hud
