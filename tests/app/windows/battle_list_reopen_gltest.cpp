// The battle list's open flag through a restart of the program: a fresh application state entering
// the world with a layout file that holds the window open shows the Battle window, and the player
// closing it is what the saved layout keeps.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "core/atomic_file.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

class BattleListReopen : public testing::CharacterListAppGlTest {
 protected:
  void SetUp() override {
    CharacterListAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), 1280, 720));
  }

  // The Battle window as the toolkit drew it in the last frame; none when it was not drawn.
  const ImGuiWindow* battle_window() { return shown_window(ui::kBattleListWindow); }
};

TEST_F(BattleListReopen, a_layout_holding_the_battle_list_open_shows_it_and_closing_it_is_saved) {
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{1280, 720};
  layout.battle.open = true;
  layout.battle.pos = ui::Vec2f{1000, 300};
  const std::string text = ui::write_window_layout(layout);
  ASSERT_NE(text.find("battle.open=true\n"), std::string::npos);
  std::filesystem::create_directories(layout_file().parent_path());
  ASSERT_TRUE(core::write_file_atomic(layout_file(), text));

  // The game server lets Ana in: the entry reaches the frame's event drain.
  app().character_name = "Ana";
  net::SessionChannels session = app().net->start_session();
  session.events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
  driver().frame(3);
  ASSERT_TRUE(is_game_screen(app().screen));
  const ImGuiWindow* battle = battle_window();
  ASSERT_NE(battle, nullptr) << "the Battle window is not drawn";
  EXPECT_EQ(battle->Pos.x, 1000.0f);
  EXPECT_EQ(battle->Pos.y, 300.0f);

  // Its title bar's close button, as the player clicks it.
  const ImRect area = battle->Rect();
  std::optional<test::WidgetRect> close;
  for (const test::WidgetRect& widget : driver().widgets()) {
    if (widget.label == "custom_title_bar_close" && area.Contains(ImRect(widget.min, widget.max))) close = widget;
  }
  ASSERT_TRUE(close.has_value());
  driver().click_at(close->centre());
  driver().frame();
  EXPECT_EQ(battle_window(), nullptr) << "the Battle window is still drawn";

  // The logout saves the character's layout.
  app().logout_requested = true;
  session.events.send(net::ev::Disconnected{"Logged out."});
  driver().frame(2);
  ASSERT_FALSE(is_game_screen(app().screen));
  const std::string saved = core::read_file(layout_file()).value_or("");
  EXPECT_NE(saved.find("battle.open=false\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("battle.open=true"), std::string::npos) << saved;
}

}  // namespace
}  // namespace kavra::app
