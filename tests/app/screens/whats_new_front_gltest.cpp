// The "What's new" window opens by itself at start: whole frames of an application state in the
// game at 1280 × 720 with the side windows that open with the game find it in front of them until
// the player presses a pointer button or a key; a window the player then opens or clicks comes
// over it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "core/atomic_file.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "ui/layout_ops.hpp"
#include "ui/release_notes.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

class WhatsNewFront : public testing::SessionAppGlTest {};

// Back to front, as the toolkit draws the windows; -1 when the window is not shown.
int display_order(const ImGuiWindow* window) {
  const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  for (int i = 0; i < toolkit.Windows.Size; ++i) {
    if (toolkit.Windows[i] == window && window->Active) return i;
  }
  return -1;
}

// The names of the shown windows drawn over `window`, other than its children, the pop-ups and the
// hover texts, each followed by a space; empty when none is.
std::string windows_over(const ImGuiWindow* window) {
  std::string names;
  const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  for (int i = display_order(window) + 1; i < toolkit.Windows.Size; ++i) {
    const ImGuiWindow& over = *toolkit.Windows[i];
    if (!over.Active || over.Hidden) continue;
    if ((over.Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup)) != 0)
      continue;
    names += std::string(over.Name) + ' ';
  }
  return names;
}

ImGuiWindow* hud_window(std::string_view name) { return ImGui::FindWindowByID(ui::window_id(name)); }

// The application in the game with "What's new" open over the side windows that come with it.
App app_with_whats_new(App made) {
  made.whats_new = ui::build_changelog_entries({ui::ReleaseNote{"0.9.5", "", {"Windows open in front."}}},
                                               ui::ReleaseNotesLanguage::English);
  // One tracked creature and one tracked quest, as the character's files bring them.
  made.cyclopedia.tracked_creatures = {"Rat"};
  made.cyclopedia.tracked_quests = {"The Rat Cellar"};
  made.panels.kill_tracker.open = true;
  made.panels.quest_tracker.open = true;
  made.panels.battle_list.open = true;
  return made;
}

TEST_F(WhatsNewFront, what_is_new_is_the_front_window_at_start_with_the_trackers_open) {
  App made = app_with_whats_new(demo_app());
  ASSERT_TRUE(made.whats_new.has_value());
  ASSERT_NO_FATAL_FAILURE(start(std::move(made), 1280, 720));
  driver().frame(3);

  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImGuiWindow* whats_new = ImGui::FindWindowByName("##changelog_window");
  ASSERT_NE(whats_new, nullptr);
  const int front = display_order(whats_new);
  ASSERT_GE(front, 0) << "not shown";
  for (const std::string_view name :
       {ui::kKillTrackerWindow, ui::kQuestTrackerWindow, ui::kHotkeysWindow, ui::kBattleListWindow}) {
    SCOPED_TRACE(name);
    const ImGuiWindow* window = hud_window(name);
    ASSERT_NE(window, nullptr);
    const int order = display_order(window);
    ASSERT_GE(order, 0) << "not shown";
    EXPECT_LT(order, front);
  }
  // No window of the game is drawn over it.
  EXPECT_EQ(windows_over(whats_new), "");
  // Its title and language switch take the pointer.
  driver().click("English");
  EXPECT_TRUE(app().whats_new.has_value());
  driver().move_pointer(driver().widget("Español").centre().x, driver().widget("Español").centre().y);
  driver().frame(2);
  // The switch lies in the window's body, a region of its own inside it.
  const ImGuiWindow* over_switch = ImGui::GetCurrentContext()->HoveredWindow;
  ASSERT_NE(over_switch, nullptr);
  EXPECT_EQ(over_switch->RootWindow, whats_new);
  driver().click("Español");
  EXPECT_EQ(app().whats_new->language, ui::ReleaseNotesLanguage::Spanish);

  // The player has acted: a click on the Hotkeys window's title, above "What's new", brings it
  // forward, and where the two overlap the pointer finds Hotkeys, also in the frames after.
  const ImGuiWindow* hotkeys = hud_window(ui::kHotkeysWindow);
  const ImRect overlap = [&] {
    ImRect both = hotkeys->Rect();
    both.ClipWithFull(whats_new->Rect());
    return both;
  }();
  ASSERT_GT(overlap.GetWidth(), 0.0f);
  ASSERT_GT(overlap.GetHeight(), 0.0f);
  ASSERT_LT(hotkeys->Pos.y + 6.0f, whats_new->Pos.y) << "the title lies under \"What's new\"";
  driver().click_at(ImVec2(hotkeys->Pos.x + hotkeys->Size.x * 0.5f, hotkeys->Pos.y + 6.0f));
  driver().move_pointer(overlap.GetCenter().x, overlap.GetCenter().y);
  driver().frame(3);
  EXPECT_GT(display_order(hotkeys), display_order(whats_new));
  const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
  ASSERT_NE(hovered, nullptr);
  EXPECT_EQ(hovered->RootWindow, hotkeys);
  // The menu bar's Logout asks in a dialog in the middle of the screen, which is the front window,
  // over "What's new".
  driver().click("Logout");
  driver().frame(2);
  ASSERT_TRUE(app().logout_confirm_open);
  const ImGuiWindow* confirm = ImGui::FindWindowByName("logout_confirm");
  ASSERT_NE(confirm, nullptr);
  ASSERT_GE(display_order(whats_new), 0) << "not shown";
  EXPECT_GT(display_order(confirm), display_order(whats_new));
  EXPECT_EQ(windows_over(confirm), "");
}

TEST_F(WhatsNewFront, a_key_the_game_takes_ends_the_opening_and_the_window_it_opens_comes_over_what_is_new) {
  ASSERT_NO_FATAL_FAILURE(start(app_with_whats_new(demo_app()), 1280, 720));
  driver().frame(2);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImGuiWindow* whats_new = ImGui::FindWindowByName("##changelog_window");
  ASSERT_NE(whats_new, nullptr);
  ASSERT_EQ(hud_window(ui::kVipListWindow), nullptr) << "the VIP list is open before the key";

  // Ctrl+P, the VIP list's key, the first thing the player presses.
  driver().press_key(SDL_SCANCODE_P, {.ctrl = true});
  driver().frame(3);
  const ImGuiWindow* vip = hud_window(ui::kVipListWindow);
  ASSERT_NE(vip, nullptr) << "the key opened no VIP list";
  ASSERT_GE(display_order(vip), 0) << "the VIP list is not shown";
  EXPECT_GT(display_order(vip), display_order(whats_new));
  // The windows that came before the key keep their places below it.
  EXPECT_LT(display_order(hud_window(ui::kBattleListWindow)), display_order(whats_new));
}

TEST_F(WhatsNewFront, entering_the_world_after_the_player_acted_on_the_login_screens_opens_it_in_front_again) {
  ASSERT_NO_FATAL_FAILURE(start(app_with_whats_new(demo_app()), 1280, 720));
  ImGui::SetCurrentContext(app().ui_context->imgui);
  // The player typed the account and chose the character while "What's new" stood open.
  driver().press_key(SDL_SCANCODE_DOWN);
  driver().frame(2);
  ASSERT_FALSE(app().whats_new->opening);

  // The character's layout brings the Battle list, which comes up after the entry.
  app().character_name = "Ana";
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{1280, 720};
  layout.battle.open = true;
  layout.battle.pos = ui::Vec2f{500, 200};
  std::filesystem::create_directories(settings_.path() / "layouts");
  ASSERT_TRUE(core::write_file_atomic(settings_.path() / "layouts" / "Ana.layout", ui::write_window_layout(layout)));
  app().panels.battle_list.open = false;
  driver().frame(2);
  ASSERT_EQ(display_order(hud_window(ui::kBattleListWindow)), -1) << "the Battle list is open before the entry";
  session_->events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
  driver().frame(3);

  const ImGuiWindow* whats_new = ImGui::FindWindowByName("##changelog_window");
  ASSERT_NE(whats_new, nullptr);
  const ImGuiWindow* battle = hud_window(ui::kBattleListWindow);
  ASSERT_NE(battle, nullptr);
  ASSERT_GE(display_order(battle), 0) << "the layout's Battle list is not shown";
  EXPECT_LT(display_order(battle), display_order(whats_new));
  EXPECT_EQ(windows_over(whats_new), "");
}

}  // namespace
}  // namespace kavra::app
