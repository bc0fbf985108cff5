// Where the windows open when no layout has placed them, in the running program: whole frames of an
// application state in the game, the windows opened as the player opens them (menu bar buttons, the
// VIP list's "Ignored..." button, containers and tracked entries as the server and the cyclopedia
// bring them). On the common screen sizes they leave the menu bar and each other's title bars
// uncovered, and each is large enough to show its content.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

struct Shown {
  std::string id;
  ImRect rect;
  ImRect title;
  bool content_fits = true;
  int order = 0;  // in the toolkit's display order, back to front
};

std::string describe(const Shown& w) {
  return w.id + " (" + std::to_string(w.rect.Min.x) + ", " + std::to_string(w.rect.Min.y) + ") - (" +
         std::to_string(w.rect.Max.x) + ", " + std::to_string(w.rect.Max.y) + ")";
}

net::OpenContainer container(std::uint8_t index, std::string name, std::uint8_t capacity) {
  net::OpenContainer made;
  made.index = index;
  made.container_item_id = 100;
  made.name = std::move(name);
  made.capacity = capacity;
  return made;
}

// A screen size, and whether the windows find room apart from each other on it (on a small screen a
// window opened later may stand over another one's body).
struct Screen {
  ImVec2 screen;
  bool apart = false;
};

class WindowPlaces : public testing::SessionAppGlTest, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    const ImVec2 screen = GetParam().screen;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), static_cast<int>(screen.x), static_cast<int>(screen.y)));
  }

  // Every side window open as the player and the server open them, none placed by a layout.
  void open_every_side_window() {
    // On the small screen the skills window opens over the options window's body, below its title.
    for (const char* button : {"Options", "Skills", "Battle", "VIP"}) driver().click(button);
    driver().frame();
    driver().click("Ignored...");
    CyclopediaState& cyclopedia = app().cyclopedia;
    cyclopedia.bestiary = {{"Rat", {}, 5, 12, 50}, {"Cave Rat", {}, 10, 3, 50}};
    cyclopedia.tracked_creatures = {"Rat", "Cave Rat"};
    net::QuestEntry quest;
    quest.id = 1;
    quest.name = "The Rat Plague";
    quest.short_text = "Clear the sewers.";
    cyclopedia.quests = {quest};
    cyclopedia.tracked_quests = {"The Rat Plague"};
    session_->events.send(net::ev::ContainersChanged{{container(0, "Backpack", 20), container(1, "Bag", 8)}});
    driver().frame(4);
  }

  Shown shown(const std::string& id, float title_height) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    EXPECT_NE(window, nullptr) << id;
    if (window == nullptr || !window->Active) {
      ADD_FAILURE() << id << " is not shown";
      return {id, {}, {}};
    }
    Shown s{id, window->Rect(), window->Rect()};
    s.title.Max.y = s.rect.Min.y + title_height;
    // Everything the body laid out lies inside the window, without scrolling.
    s.content_fits = window->ContentSize.y <= window->ContentRegionRect.GetHeight() + 0.5f;
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    for (int i = 0; i < toolkit.Windows.Size; ++i) {
      if (toolkit.Windows[i] == window) s.order = i;
    }
    return s;
  }
};

TEST_P(WindowPlaces, every_window_opens_clear_of_the_menu_bar_and_of_the_others_title_bars) {
  const ImVec2 screen = GetParam().screen;
  open_every_side_window();

  // The windows draw their own 22-point title bar inside the frame's margin; the game view has a
  // 16-point strip.
  const float bar_height = ImGui::GetStyle().WindowPadding.y + 22.0f;
  const Shown game_view = shown(std::string(ui::kGameViewWindow), 16.0f);
  std::vector<Shown> windows;
  for (const std::string_view id :
       {ui::kStatsWindow, ui::kHotkeysWindow, ui::kOptionsWindow, ui::kSkillsWindow, ui::kChatWindow,
        ui::kMinimapWindow, ui::kInventoryWindow, ui::kBattleListWindow, ui::kVipListWindow, ui::kIgnoreListWindow,
        ui::kKillTrackerWindow, ui::kQuestTrackerWindow}) {
    windows.push_back(shown(std::string(id), bar_height));
  }
  for (const std::uint8_t index : {0, 1}) windows.push_back(shown(container_window_id_source(index), bar_height));
  const ImRect menu_bar = shown("game_hud_bottom_bar", 0.0f).rect;
  ASSERT_GT(menu_bar.GetHeight(), 0.0f);

  for (const Shown& w : windows) {
    SCOPED_TRACE(describe(w));
    EXPECT_GE(w.rect.Min.x, 0.0f);
    EXPECT_GE(w.rect.Min.y, 0.0f);
    EXPECT_LE(w.rect.Max.x, screen.x);
    EXPECT_LE(w.rect.Max.y, menu_bar.Min.y);
    EXPECT_FALSE(w.rect.Overlaps(game_view.title)) << "over the game view's strip";
    // The battle list opens 112 points high: its list, under the title and the sort header, gets the
    // room that is left and scrolls.
    if (w.id != ui::kBattleListWindow) {
      EXPECT_TRUE(w.content_fits) << "content cut off";
    }
    for (const Shown& other : windows) {
      if (&other == &w) continue;
      if (GetParam().apart) {
        EXPECT_FALSE(other.rect.Overlaps(w.rect)) << "overlaps " << describe(other);
      } else if (other.order > w.order) {
        // Drawn over it, it may hide its body, never its title bar.
        EXPECT_FALSE(other.rect.Overlaps(w.title)) << "title bar under " << describe(other);
      }
    }
  }

  // The Hotkeys window shows its first rows whole.
  const ImRect hotkeys = shown(std::string(ui::kHotkeysWindow), bar_height).rect;
  for (const char* row : {"F1 text", "F2 text", "F3 text"}) {
    const test::WidgetRect field = driver().widget(row);
    EXPECT_TRUE(hotkeys.Contains(ImRect(field.min, field.max))) << row;
  }
}

// A layout's place wins over the default one.
TEST_P(WindowPlaces, a_saved_place_wins_over_the_default_one) {
  app().panels.battle_list.pos = ui::Vec2f{500.0f, 300.0f};
  app().panels.battle_list.size = ui::Vec2f{220.0f, 180.0f};
  driver().click("Battle");
  driver().frame(2);
  const ImRect battle = shown(std::string(ui::kBattleListWindow), 0.0f).rect;
  EXPECT_EQ(battle.Min.x, 500.0f);
  EXPECT_EQ(battle.Min.y, 300.0f);
  EXPECT_EQ(battle.GetWidth(), 220.0f);
  EXPECT_EQ(battle.GetHeight(), 180.0f);
}

// The VIP list's dialogs and the outfit window open in the middle of the screen, over the side
// windows.
TEST_P(WindowPlaces, the_dialogs_open_in_the_middle_of_the_screen) {
  const ImVec2 centre(GetParam().screen.x / 2.0f, GetParam().screen.y / 2.0f);
  app().game_lists.vip.add_vip_name = std::string();
  driver().frame(3);
  EXPECT_TRUE(shown("add_vip_window", 0.0f).rect.Contains(centre));
  app().game_lists.vip.add_vip_name.reset();
  app().game_lists.vip.icon_edit = VipIconEdit{"Zed", 0};
  driver().frame(3);
  EXPECT_TRUE(shown("edit_vip_icon_window", 0.0f).rect.Contains(centre));
  app().game_lists.vip.icon_edit.reset();
  session_->events.send(net::ev::OutfitWindow{130, 1, 2, 3, 4, 128, 134});
  driver().frame(3);
  EXPECT_TRUE(shown("outfit_window", 0.0f).rect.Contains(centre));
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, WindowPlaces,
                         ::testing::Values(Screen{ImVec2(1280, 720), false}, Screen{ImVec2(1920, 1080), true}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.screen.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.screen.y));
                         });

}  // namespace
}  // namespace kavra::app
