// The game view's size through a smaller window: a fresh application state enters the world at
// 1920 x 1080 with a layout that stores a 1400 x 900 view, the program's window is made 1280 x 720
// as the window system reports it, and the logout saves the layout. The view is fitted above the
// menu bar while the window is small; the size the player chose is what the layout keeps.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <span>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "core/atomic_file.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layouts_menu.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

class ViewSizeKept : public testing::CharacterListAppGlTest {
 protected:
  void SetUp() override {
    CharacterListAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), 1920, 1080));
  }

  // Ana's layout file, with a 1400 x 900 view chosen at 1920 x 1080.
  void store_1400_by_900_view() {
    ui::WindowLayout layout;
    layout.screen_size = ui::Vec2f{1920, 1080};
    layout.game.pos = ui::Vec2f{20, 20};
    layout.game.size = ui::Vec2f{1400, 900};
    std::filesystem::create_directories(layout_file().parent_path());
    ASSERT_TRUE(core::write_file_atomic(layout_file(), ui::write_window_layout(layout)));
  }

  float menu_bar_top() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"))->Rect().Min.y;
  }
};

TEST_F(ViewSizeKept, a_stored_1400_by_900_view_fits_a_1280_by_720_window_and_the_logout_keeps_1400_by_900) {
  ASSERT_NO_FATAL_FAILURE(store_1400_by_900_view());

  app().character_name = "Ana";
  net::SessionChannels session = app().net->start_session();
  session.events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
  driver().frame(3);
  ASSERT_TRUE(is_game_screen(app().screen));
  EXPECT_EQ(hud().game_view_shown_size, (ui::Vec2f{1400, 900}));

  // The window made smaller: the whole view lies inside it, above the menu bar.
  ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
  ASSERT_TRUE(hud().viewport_rect);
  const ui::Rect view = *hud().viewport_rect;
  const float bar_top = menu_bar_top();
  EXPECT_GE(view.left, 0.0f);
  EXPECT_GE(view.top, 0.0f);
  EXPECT_LE(view.right, 1280.0f);
  EXPECT_LE(view.bottom, bar_top);
  EXPECT_GE(view.bottom, bar_top - 1.0f) << "as high as the room allows";

  // The logout saves the size the player chose, not the fitted one.
  app().logout_requested = true;
  session.events.send(net::ev::Disconnected{"Logged out."});
  driver().frame(2);
  ASSERT_FALSE(is_game_screen(app().screen));
  const std::string saved = core::read_file(layout_file()).value_or("");
  EXPECT_NE(saved.find("game.size=1400,900\n"), std::string::npos) << saved;
}

// A preset that stores no game-view size, applied while the window is small, leaves the player's
// size: grown back, the view has it again.
TEST_F(ViewSizeKept, a_preset_without_a_view_size_applied_at_1280_by_720_leaves_1400_by_900_for_the_larger_window) {
  ASSERT_NO_FATAL_FAILURE(store_1400_by_900_view());
  ui::WindowLayout plain;
  plain.screen_size = ui::Vec2f{1280, 720};
  plain.stats.pos = ui::Vec2f{600, 40};
  const ui::LayoutPreset preset{"plain", ui::write_window_layout(plain)};
  ASSERT_EQ(ui::write_window_layout(plain).find("game.size"), std::string::npos);
  ASSERT_TRUE(core::write_file_atomic(layout_file().parent_path() / "presets.cfg",
                                      ui::write_layout_presets(std::span(&preset, 1))));

  app().character_name = "Ana";
  net::SessionChannels session = app().net->start_session();
  session.events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
  driver().frame(3);
  ASSERT_TRUE(is_game_screen(app().screen));
  ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
  ASSERT_LT(hud().game_view_shown_size->y, 900.0f) << "fitted above the menu bar";

  driver().click("Layouts");
  driver().frame();
  driver().click("layout_preset_apply");
  driver().frame(2);
  ASSERT_TRUE(shown_window(ui::kStatsWindow));
  EXPECT_EQ(shown_window(ui::kStatsWindow)->Pos.x, 600.0f) << "the preset was applied";

  ASSERT_NO_FATAL_FAILURE(resize(1920, 1080));
  EXPECT_EQ(hud().game_view_shown_size, (ui::Vec2f{1400, 900}));
  EXPECT_EQ(hud().game_view_size, (ui::Vec2f{1400, 900}));
}

}  // namespace
}  // namespace kavra::app
