// The "What's new" window opens by itself at start: whole frames of an application state in the
// game at 1280 × 720 with the side windows that open with the game find it in front of them.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "ui/layout_ops.hpp"
#include "ui/release_notes.hpp"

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

TEST_F(WhatsNewFront, what_is_new_is_the_front_window_at_start_with_the_trackers_open) {
  App made = demo_app();
  made.whats_new = ui::build_changelog_entries({ui::ReleaseNote{"0.9.5", "", {"Windows open in front."}}},
                                               ui::ReleaseNotesLanguage::English);
  ASSERT_TRUE(made.whats_new.has_value());
  // One tracked creature and one tracked quest, as the character's files bring them.
  made.cyclopedia.tracked_creatures = {"Rat"};
  made.cyclopedia.tracked_quests = {"The Rat Cellar"};
  made.panels.kill_tracker.open = true;
  made.panels.quest_tracker.open = true;
  made.panels.battle_list.open = true;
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
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(name));
    ASSERT_NE(window, nullptr);
    const int order = display_order(window);
    ASSERT_GE(order, 0) << "not shown";
    EXPECT_LT(order, front);
  }
  // No window of the game is drawn over it.
  const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  for (int i = front + 1; i < toolkit.Windows.Size; ++i) {
    const ImGuiWindow& window = *toolkit.Windows[i];
    if (!window.Active || window.Hidden) continue;
    EXPECT_NE(window.Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_Popup), 0)
        << window.Name << " over it";
  }
  // Its title and language switch take the pointer.
  driver().click("English");
  EXPECT_TRUE(app().whats_new.has_value());
  driver().move_pointer(driver().widget("Español").centre().x, driver().widget("Español").centre().y);
  driver().frame(2);
  EXPECT_EQ(ImGui::GetCurrentContext()->HoveredWindow, whats_new);
  driver().click("Español");
  EXPECT_EQ(app().whats_new->language, ui::ReleaseNotesLanguage::Spanish);
}

}  // namespace
}  // namespace kavra::app
