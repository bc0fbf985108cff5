// The side-panel windows under the player's pointer, through whole frames of the program at
// 1280 × 720: a container window, the Battle list and the VIP list move when dragged by their
// title bars and stay while the windows are locked; a secondary click on the bar still opens the
// opacity menu; the mouse wheel over the Battle list leaves its title bar where it is and scrolls
// only the rows under it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class SidePanelsUnderThePointer : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  ImGuiContext& toolkit() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return *ImGui::GetCurrentContext();
  }

  // The widget `label` of the last frame that lies inside the window.
  std::optional<test::WidgetRect> widget_in(const ImGuiWindow& window, std::string_view label) {
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label == label && window.Rect().Contains(ImRect(widget.min, widget.max))) return widget;
    }
    return std::nullopt;
  }

  // A point on the window's title bar, left of its buttons, with the pointer resting on it and the
  // window checked to be the one under it.
  ImVec2 title_point(ImGuiID id) {
    const ImGuiWindow* window = shown_window(id);
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return {};
    const std::optional<test::WidgetRect> bar = widget_in(*window, "custom_title_bar");
    EXPECT_TRUE(bar.has_value());
    if (!bar) return {};
    const ImVec2 at(bar->min.x + 40.0f, bar->centre().y);
    driver().move_pointer(at.x, at.y);
    driver().frame();
    const ImGuiWindow* hovered = toolkit().HoveredWindow;
    EXPECT_TRUE(hovered != nullptr && hovered->RootWindow == window)
        << "another window lies over the title at (" << at.x << ", " << at.y
        << "): " << (hovered != nullptr ? hovered->Name : "none");
    return at;
  }

  // A turn of the mouse wheel (one notch toward the player) at the pointer, as the window reports it.
  void wheel_down() {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -1;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    feed_ui_input(app(), event);
    driver().frame(2);
  }

  // Monsters in a row beside the player, on the player's floor, where the Battle list lists them.
  void put_monsters(int count) {
    const core::Position player = app().frame.player.position;
    for (int i = 0; i < count; ++i) {
      net::CreatureInfo creature;
      creature.id = 0x40000001u + static_cast<std::uint32_t>(i);
      creature.name = "Rat " + std::to_string(i + 1);
      creature.position = core::Position{player.x - 3 + i % 7, player.y + 1 + i / 7, player.z};
      creature.health = 100;
      creature.outfit.looktype = 1;
      app().world_map.creatures.insert_or_assign(creature.id, creature);
      app().interaction.creature_order.push_back(creature.id);
    }
  }
};

TEST_F(SidePanelsUnderThePointer, a_drag_on_the_title_bar_moves_the_window_and_a_locked_one_stays) {
  for (const char* button : {"Battle", "VIP"}) driver().click(button);
  open_backpack();
  driver().frame(3);

  // Each title is taken to a spot over the game view's middle, where nothing else stands.
  struct Case {
    const char* name;
    ImGuiID id;
    ImVec2 to;
  };
  for (const Case& c : {Case{"backpack", container_window_id(0), ImVec2(420.0f, 200.0f)},
                        Case{"Battle list", ui::window_id(ui::kBattleListWindow), ImVec2(520.0f, 330.0f)},
                        Case{"VIP list", ui::window_id(ui::kVipListWindow), ImVec2(380.0f, 260.0f)}}) {
    SCOPED_TRACE(c.name);
    const ImGuiWindow* window = shown_window(c.id);
    ASSERT_NE(window, nullptr) << "not shown";
    const ImVec2 before = window->Pos;
    const ImVec2 grab = title_point(c.id);
    driver().drag(grab, c.to);
    ASSERT_EQ(shown_window(c.id), window);
    EXPECT_NEAR(window->Pos.x, before.x + c.to.x - grab.x, 1.0f);
    EXPECT_NEAR(window->Pos.y, before.y + c.to.y - grab.y, 1.0f);

    // A secondary click on the bar still opens the window's opacity menu.
    const ImVec2 moved = title_point(c.id);
    driver().click_at(moved, 1);
    ASSERT_EQ(toolkit().OpenPopupStack.Size, 1);
    // A click back on the bar closes the menu.
    driver().click_at(moved);
    ASSERT_EQ(toolkit().OpenPopupStack.Size, 0);

    // Locked, the window stays where it is.
    driver().click("lock_windows_button");
    ASSERT_TRUE(ui::windows_locked());
    const ImVec2 locked_at = window->Pos;
    const ImVec2 held = title_point(c.id);
    driver().drag(held, ImVec2(held.x + 90.0f, held.y - 50.0f));
    EXPECT_EQ(window->Pos.x, locked_at.x);
    EXPECT_EQ(window->Pos.y, locked_at.y);
    driver().click("lock_windows_button");
    ASSERT_FALSE(ui::windows_locked());
  }
}

TEST_F(SidePanelsUnderThePointer, the_wheel_over_the_battle_list_scrolls_its_rows_under_a_title_bar_that_stays) {
  driver().click("Battle");
  const ImGuiID battle = ui::window_id(ui::kBattleListWindow);
  struct Case {
    const char* name;
    int monsters;
    bool over_the_title;
  };
  // Two monsters already make the body longer than the window's default height; ten rows are
  // longer than the room under its header.
  for (const Case& c : {Case{"two monsters, over the rows", 2, false}, Case{"ten monsters, over the rows", 10, false},
                        Case{"ten monsters, over the title", 10, true}}) {
    SCOPED_TRACE(c.name);
    app().world_map.creatures.clear();
    app().interaction.creature_order.clear();
    put_monsters(c.monsters);
    driver().frame(2);
    const ImGuiWindow* window = shown_window(battle);
    ASSERT_NE(window, nullptr);
    const std::optional<test::WidgetRect> title = widget_in(*window, "custom_title_bar");
    ASSERT_TRUE(title.has_value());
    const std::string first = "battle_row " + std::to_string(0x40000001u);
    const std::string last = "battle_row " + std::to_string(0x40000000u + static_cast<std::uint32_t>(c.monsters));
    ASSERT_TRUE(driver().has_widget(first));
    ASSERT_TRUE(driver().has_widget(last));
    const float first_top = driver().widget(first).min.y;
    const float rows_bottom = window->Rect().Max.y - window->WindowPadding.y;
    const bool rows_longer = driver().widget(last).max.y > rows_bottom;

    const ImVec2 at = c.over_the_title ? ImVec2(title->min.x + 40.0f, title->centre().y)
                                       : ImVec2(window->Pos.x + 60.0f, window->Rect().Max.y - 14.0f);
    driver().move_pointer(at.x, at.y);
    driver().frame();
    wheel_down();

    EXPECT_EQ(window->Scroll.y, 0.0f) << "the window's body scrolled";
    const std::optional<test::WidgetRect> title_after = widget_in(*window, "custom_title_bar");
    ASSERT_TRUE(title_after.has_value());
    EXPECT_EQ(title_after->min.y, title->min.y);
    EXPECT_TRUE(ImRect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + 40.0f))
                    .Contains(ImRect(title_after->min, title_after->max)));
    // Over the rows the rows move up by the turn; over the title nothing moves.
    if (!c.over_the_title && rows_longer) {
      EXPECT_LT(driver().widget(first).min.y, first_top) << "the rows did not scroll";
    } else {
      EXPECT_EQ(driver().widget(first).min.y, first_top);
    }
    // The list's last row can be scrolled into the window.
    if (!c.over_the_title) {
      for (int turn = 0; turn < 20; ++turn) wheel_down();
      EXPECT_LE(driver().widget(last).max.y, rows_bottom) << "the last row stays below the window's edge";
      EXPECT_EQ(widget_in(*window, "custom_title_bar")->min.y, title->min.y);
    }
  }
}

}  // namespace
}  // namespace kavra::app
