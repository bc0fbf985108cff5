// Pop-ups, drop-downs and menus against the keyboard: the chat line's focus does not take a press
// that opens a menu, and Escape closes the topmost pop-up and nothing else. Whole frames of an
// application state in the game at 1280 × 720, the pointer and the keys as the program receives
// them, the test's session standing for the server.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/commands.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

class PopupsAndEscape : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  void open_window(const char* menu_bar_button, const char* shown_widget) {
    if (!driver().has_widget(shown_widget)) driver().click(menu_bar_button);
    driver().frame(2);
    ASSERT_TRUE(driver().has_widget(shown_widget)) << menu_bar_button;
  }

  int open_popups() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::GetCurrentContext()->OpenPopupStack.Size;
  }
};

TEST_F(PopupsAndEscape, with_the_chat_on_the_battle_filter_opens_on_the_first_click_after_typing_a_hotkey) {
  ASSERT_NO_FATAL_FAILURE(open_window("Battle", "battle_filter_button"));
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(3);
  ASSERT_TRUE(hud().chat_state.chat_on);
  ASSERT_TRUE(active("chat_draft"));
  driver().click("F1 text");
  driver().type_text("hi");
  driver().frame(2);
  ASSERT_EQ(hud().hotkey_bar[0].text, "hi");

  driver().click("battle_filter_button");
  driver().frame(2);
  EXPECT_TRUE(driver().has_widget("Reset filters")) << "the filter menu did not open";
  EXPECT_EQ(open_popups(), 1);
  // The menu works, and the chat line has the keys again once it closed.
  driver().click("Monsters");
  driver().frame(2);
  EXPECT_FALSE(app().battle_filter.show_monsters);
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(3);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_TRUE(active("chat_draft"));
  EXPECT_TRUE(hud().chat_state.chat_on);
}

TEST_F(PopupsAndEscape, escape_closes_the_open_drop_down_or_menu_and_nothing_else) {
  ASSERT_NO_FATAL_FAILURE(open_window("Options", "options_ui_scale"));
  ASSERT_NO_FATAL_FAILURE(open_window("VIP", "vip_list_bg"));
  // A target the game's Escape would drop, with a request to the server.
  app().attack_target = 0x40000001u;
  driver().frame();
  sent();
  const struct {
    const char* name;
    void (*open)(test::AppDriver&);
    const char* entry;
  } cases[] = {
      {"interface size drop-down", [](test::AppDriver& d) { d.click("options_ui_scale"); }, "125%"},
      {"VIP list menu", [](test::AppDriver& d) { d.click_at(d.widget("vip_list_bg").centre(), 1); }, "Add new VIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open(driver());
    driver().frame(2);
    ASSERT_TRUE(driver().has_widget(c.entry)) << "it did not open";
    ASSERT_EQ(open_popups(), 1);
    const int scale = hud().ui.scale;

    driver().press_key(SDL_SCANCODE_ESCAPE);
    driver().frame(2);
    EXPECT_FALSE(driver().has_widget(c.entry)) << "it is still open";
    EXPECT_EQ(open_popups(), 0);
    // Nothing else changed: the windows stay open, the setting is kept, the target stays and
    // nothing went to the server.
    EXPECT_TRUE(hud().options.open);
    EXPECT_TRUE(app().side_windows.vip_list_open);
    EXPECT_EQ(hud().ui.scale, scale);
    EXPECT_FALSE(app().game_lists.vip.add_vip_name.has_value());
    EXPECT_EQ(app().attack_target, std::optional<std::uint32_t>(0x40000001u));
    EXPECT_TRUE(sent().empty());
  }
  // With nothing open the game has its Escape again: the target is dropped.
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_FALSE(app().attack_target.has_value());
}

TEST_F(PopupsAndEscape, escape_closes_only_the_menu_opened_over_a_dialog_that_answers_escape) {
  ASSERT_NO_FATAL_FAILURE(open_window("VIP", "vip_list_bg"));
  app().game_lists.vip.add_vip_name = std::string();
  driver().frame(2);
  driver().click_at(driver().widget("vip_list_bg").centre(), 1);
  driver().frame(2);
  ASSERT_TRUE(driver().has_widget("Add new VIP"));
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_TRUE(app().game_lists.vip.add_vip_name.has_value()) << "the Add VIP dialog closed with the menu";
  // The next Escape is the dialog's.
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  EXPECT_FALSE(app().game_lists.vip.add_vip_name.has_value());
}

}  // namespace
}  // namespace kavra::app
