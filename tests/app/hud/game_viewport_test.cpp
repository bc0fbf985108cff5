// The game viewport window: its size rules, its place, the world's rectangle and the lock.
#include "app/hud/game_viewport.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "tests/app/hud/points.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

// Draws whole ImGui frames of the game viewport window and compares what ImGui shows with what the
// draw leaves in the HUD state. Every driver frame calls draw_game_viewport with the fixture's
// hud, locked and room as they stand at that moment, so a test changes a field, runs a frame and
// reads the result. The pointer goes through the same frames, one step per frame. The cases
// without the fixture give plain numbers to the size and rectangle functions.
class Viewport : public ::testing::Test {
 protected:
  Viewport() {
    driver.set_body([this] { draw_game_viewport(hud, locked, room); });
  }
  // Looks the window up anew at each call. ImGui knows the window only once it has been drawn, so
  // a test runs a frame before it uses the result.
  static ImGuiWindow* window() { return ImGui::FindWindowByID(ui::window_id(ui::kGameViewWindow)); }

  // Presses on the "Game" strip, moves the pointer by (dx, dy) and lets go.
  void drag_strip(float dx, float dy) {
    // The strip's rectangle comes from a frame already drawn, so a frame has to run before this
    // helper. It is read once, which keeps the start point fixed while the window follows the
    // pointer.
    const test::WidgetRect strip = driver.widget("game_viewport_strip");
    const ImVec2 from = strip.centre();
    driver.move_pointer(from.x, from.y);
    // Hover, press, move and release each get their own frame: ImGui has to see the press on the
    // strip before the movement counts as a drag.
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.move_pointer(from.x + dx, from.y + dy);
    driver.frame();
    driver.pointer_up();
    driver.frame(2);
  }

  test::UiDriver driver;
  ui::GameHud hud;
  bool locked = false;
  // The driver's 1920 x 1080 screen without a menu bar.
  ui::Rect room{0.0f, 0.0f, 1920.0f, 1080.0f};
};

TEST_F(Viewport, opens_at_960_by_720_at_20_20_and_the_world_lies_below_its_16_point_strip) {
  driver.frame();
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(test::pt(window()->Pos), test::pt(ImVec2(20.0f, 20.0f)));
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(960.0f, 720.0f)));
  // Rectangles hold left, top, right and bottom edges, not a size: 20 + 960 = 980 and 20 + 720 =
  // 740, with the top at 20 + 16 = 36.
  EXPECT_EQ(hud.viewport_rect, (ui::Rect{20.0f, 36.0f, 980.0f, 740.0f}));
  EXPECT_EQ(hud.game_view_pos, (ui::Vec2f{20.0f, 20.0f}));
  EXPECT_EQ(hud.game_view_shown_size, (ui::Vec2f{960.0f, 720.0f}));
  EXPECT_EQ(hud.viewport_layer.id, window()->ID);
  EXPECT_NE(hud.viewport_layer.order, 255);
  EXPECT_EQ(viewport_rect_pixels(hud, 2.0f), (ui::Rect{40.0f, 72.0f, 1960.0f, 1480.0f}));
}

TEST(ViewportRect, is_the_window_without_its_top_16_points_never_negative) {
  EXPECT_EQ(viewport_rect_of(ImVec2(5, 10), ImVec2(100, 50)), (ui::Rect{5.0f, 26.0f, 105.0f, 60.0f}));
  // A window 8 high ends at 18, above the world's top at 26, so the bottom edge is raised to 26
  // and the height is 0.
  EXPECT_EQ(viewport_rect_of(ImVec2(5, 10), ImVec2(100, 8)), (ui::Rect{5.0f, 26.0f, 105.0f, 26.0f}));
}

TEST_F(Viewport, a_stored_size_below_the_minimum_is_raised_to_480_by_368) {
  EXPECT_EQ(viewport_default_size(ui::Vec2f{300.0f, 200.0f}), (ui::Vec2f{480.0f, 368.0f}));
  // Width and height are raised separately: 1000 stays, 200 becomes 368.
  EXPECT_EQ(viewport_default_size(ui::Vec2f{1000.0f, 200.0f}), (ui::Vec2f{1000.0f, 368.0f}));
  EXPECT_EQ(viewport_default_size(std::nullopt), (ui::Vec2f{960.0f, 720.0f}));
  hud.game_view_size = ui::Vec2f{300.0f, 200.0f};
  hud.apply_game_view_size = true;
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(480.0f, 368.0f)));
  // The request to apply a size is used up by the frame that carries it out.
  EXPECT_FALSE(hud.apply_game_view_size);
}

// A default or stored size that would reach past the room's right or bottom edge is made as large
// as fits; never below the minimum, and a size that fits is kept.
TEST(ViewportFit, a_size_reaching_past_the_room_is_made_as_large_as_fits_never_below_the_minimum) {
  struct Case {
    const char* what;
    ui::Vec2f size;
    ui::Vec2f pos;
    ui::Vec2f fitted;
  };
  const ui::Rect room{0.0f, 0.0f, 1280.0f, 685.0f};
  // The room left is the room's far edge minus the position. The default at 20, 20 has 685 - 20 =
  // 665 for its height; at 80, 85 there are 1280 - 80 = 1200 and 685 - 85 = 600. At 1000, 500 only
  // 280 by 185 are left, so the minimum wins and the window reaches past the room.
  for (const Case& c : {
           Case{"the default at 1280 x 720", {960.0f, 720.0f}, {20.0f, 20.0f}, {960.0f, 665.0f}},
           Case{"fits", {600.0f, 500.0f}, {20.0f, 20.0f}, {600.0f, 500.0f}},
           Case{"too wide", {1400.0f, 500.0f}, {100.0f, 20.0f}, {1180.0f, 500.0f}},
           Case{"both", {2000.0f, 1000.0f}, {80.0f, 85.0f}, {1200.0f, 600.0f}},
           Case{"no room for the minimum", {960.0f, 720.0f}, {1000.0f, 500.0f}, {480.0f, 368.0f}},
       }) {
    EXPECT_EQ(fit_viewport_size(c.size, c.pos, room), c.fitted) << c.what;
  }
}

TEST_F(Viewport, on_a_smaller_screen_the_default_and_a_stored_size_stop_at_the_room_a_drag_of_the_corner_does_not) {
  room = ui::Rect{0.0f, 0.0f, 1280.0f, 685.0f};
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(960.0f, 665.0f)));
  EXPECT_EQ(hud.viewport_rect, (ui::Rect{20.0f, 36.0f, 980.0f, 685.0f}));

  hud.game_view_size = ui::Vec2f{1200.0f, 900.0f};
  hud.apply_game_view_size = true;
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(1200.0f, 665.0f)));

  // The player can still drag the corner lower.
  const ImVec2 corner(window()->Pos.x + window()->Size.x - 2.0f, window()->Pos.y + window()->Size.y - 2.0f);
  // Two points inside the window's corner, where ImGui's resize grip takes the press. The size
  // then follows the pointer's movement, not its absolute place.
  driver.move_pointer(corner.x, corner.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.move_pointer(corner.x, corner.y + 30.0f);
  driver.frame();
  driver.pointer_up();
  driver.frame(2);
  // 665 + 30 = 695, which puts the bottom edge at 715, past the room's 685: the fit is not applied
  // again while the room stays the same.
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(1200.0f, 695.0f)));
}

// The player's size is kept apart from the size the view is shown at: a smaller room fits the view
// again from it, a larger one gives it back, and a drag of the corner makes a new one.
TEST_F(Viewport, a_changed_room_fits_the_view_again_from_the_players_size_and_a_corner_drag_sets_that_size) {
  hud.game_view_size = ui::Vec2f{1400.0f, 900.0f};
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(1400.0f, 900.0f)));

  room = ui::Rect{0.0f, 0.0f, 1280.0f, 685.0f};
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(1260.0f, 665.0f)));
  EXPECT_EQ(hud.game_view_shown_size, (ui::Vec2f{1260.0f, 665.0f}));
  // The stored size must outlive the fit; were it overwritten with 1260 by 665, the larger room
  // below could not give 1400 by 900 back.
  EXPECT_EQ(hud.game_view_size, (ui::Vec2f{1400.0f, 900.0f}));

  room = ui::Rect{0.0f, 0.0f, 1920.0f, 1080.0f};
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(1400.0f, 900.0f)));

  const ImVec2 corner(window()->Pos.x + window()->Size.x - 2.0f, window()->Pos.y + window()->Size.y - 2.0f);
  driver.move_pointer(corner.x, corner.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.move_pointer(corner.x - 100.0f, corner.y - 50.0f);
  driver.frame();
  driver.pointer_up();
  driver.frame(2);
  // Only the corner drag writes the player's size: 1400 - 100 and 900 - 50.
  EXPECT_EQ(hud.game_view_size, (ui::Vec2f{1300.0f, 850.0f}));
}

TEST_F(Viewport, dragging_the_strip_moves_the_window_unless_the_windows_are_locked) {
  driver.frame();
  drag_strip(30.0f, 40.0f);
  EXPECT_EQ(hud.game_view_pos, (ui::Vec2f{50.0f, 60.0f}));
  EXPECT_EQ(test::pt(window()->Pos), test::pt(ImVec2(50.0f, 60.0f)));

  locked = true;
  // The window is drawn once with the lock on, so the press meets a window that is already locked.
  driver.frame();
  drag_strip(30.0f, 40.0f);
  EXPECT_EQ(test::pt(window()->Pos), test::pt(ImVec2(50.0f, 60.0f)));
  EXPECT_EQ(hud.game_view_pos, (ui::Vec2f{50.0f, 60.0f}));
}

TEST_F(Viewport, with_the_lock_on_the_size_stays_the_last_shown_one_until_a_layout_applies_one) {
  driver.frame();
  locked = true;
  // Without the apply request a changed stored size has no effect under the lock.
  hud.game_view_size = ui::Vec2f{600.0f, 500.0f};
  driver.frame(2);
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(960.0f, 720.0f)));
  EXPECT_TRUE(window()->Flags & ImGuiWindowFlags_NoResize);
  hud.apply_game_view_size = true;
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(600.0f, 500.0f)));
  // A further frame without a new request shows that the applied size stays and does not fall back
  // to 960 by 720.
  driver.frame();
  EXPECT_EQ(test::pt(window()->Size), test::pt(ImVec2(600.0f, 500.0f)));
}

}  // namespace
}  // namespace kavra::app::hud
