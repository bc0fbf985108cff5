// The kill and quest trackers as their rows arrive, through whole frames of the program at
// 1280 × 720: a tracker opens on "Loading...", the server's answer brings three rows, and the
// window grows to show every one of them above the menu bar; the quest tracker's counters show
// whole at the row's right edge, also after the player widens the window, whose height is then the
// player's.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

net::QuestEntry quest(std::uint16_t id, std::string name) {
  net::QuestEntry made;
  made.id = id;
  made.name = std::move(name);
  made.missions = {net::QuestMission{"Find the lost sheep", "Somewhere beyond the mill.", false, 1, 4}};
  return made;
}

net::BestiaryEntry creature(std::string name, std::uint32_t kills) {
  net::BestiaryEntry made;
  made.name = std::move(name);
  made.look.looktype = 1;
  made.kills = kills;
  made.kills_to_complete = 50;
  return made;
}

class TrackersFollowContent : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  const ImGuiWindow* shown_window(std::string_view id_source) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id_source));
    return window != nullptr && window->Active && !window->Hidden ? window : nullptr;
  }

  float menu_bar_top() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"))->Pos.y;
  }

  // Every widget `label` of the last frame lies where the window shows it, whole; how many there are.
  int expect_shown_whole(const ImGuiWindow& window, std::string_view label) {
    int found = 0;
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label != label) continue;
      ++found;
      EXPECT_TRUE(window.InnerClipRect.Contains(ImRect(widget.min, widget.max)))
          << label << " at (" << widget.min.x << ", " << widget.min.y << ") - (" << widget.max.x << ", " << widget.max.y
          << ") outside (" << window.InnerClipRect.Min.x << ", " << window.InnerClipRect.Min.y << ") - ("
          << window.InnerClipRect.Max.x << ", " << window.InnerClipRect.Max.y << ")";
    }
    return found;
  }
};

TEST_F(TrackersFollowContent, three_rows_that_arrive_after_the_tracker_opened_are_all_shown) {
  struct Case {
    const char* name;
    std::string_view window;
    std::function<void(App&)> track;
    std::function<void(net::SessionChannels&)> answer;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases{
      {"kill tracker",
       ui::kKillTrackerWindow,
       [](App& app) {
         app.cyclopedia.tracked_creatures = {"Rat", "Wolf", "Bat"};
       },
       [](net::SessionChannels& session) {
         session.events.send(net::ev::KillTasks{});
         session.events.send(net::ev::BestiaryList{{creature("Rat", 12), creature("Wolf", 3), creature("Bat", 50)}});
       },
       {"Rat", "Wolf", "Bat", "12 / 50", "3 / 50", "50 / 50"}},
      {"quest tracker",
       ui::kQuestTrackerWindow,
       [](App& app) {
         app.cyclopedia.tracked_quests = {"The Mill", "The Well", "The Bridge"};
       },
       [](net::SessionChannels& session) {
         session.events.send(net::ev::QuestLog{{quest(1, "The Mill"), quest(2, "The Well"), quest(3, "The Bridge")}});
       },
       {"The Mill", "The Well", "The Bridge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The player tracks three; the tracker opens before the server has answered.
    c.track(app());
    driver().frame(3);
    const ImGuiWindow* window = shown_window(c.window);
    ASSERT_NE(window, nullptr) << "the tracker did not open";
    EXPECT_EQ(expect_shown_whole(*window, "Loading..."), 1);
    const float opened_height = window->Size.y;

    c.answer(*session_);
    driver().frame(3);
    ASSERT_EQ(shown_window(c.window), window);
    EXPECT_GT(window->Size.y, opened_height);
    for (const std::string& row : c.rows) EXPECT_EQ(expect_shown_whole(*window, row), 1) << row;
    EXPECT_LE(window->Size.y, 600.0f);
    EXPECT_LE(window->Rect().Max.y, menu_bar_top());
  }
}

TEST_F(TrackersFollowContent, the_quest_counters_show_whole_at_the_right_edge_also_when_widened) {
  app().cyclopedia.tracked_quests = {"The Mill", "The Well", "The Bridge"};
  driver().frame(3);
  session_->events.send(net::ev::QuestLog{{quest(1, "The Mill"), quest(2, "The Well"), quest(3, "The Bridge")}});
  driver().frame(3);
  const ImGuiWindow* window = shown_window(ui::kQuestTrackerWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(expect_shown_whole(*window, "1 / 4"), 3);

  // The player widens the window by its corner and gives it room below the rows: from then on the
  // height is the player's.
  const ImVec2 size = window->Size;
  const ImVec2 corner(window->Rect().Max.x - 3.0f, window->Rect().Max.y - 3.0f);
  driver().drag(corner, ImVec2(corner.x + 120.0f, corner.y + 60.0f));
  driver().frame(2);
  ASSERT_EQ(shown_window(ui::kQuestTrackerWindow), window);
  EXPECT_NEAR(window->Size.x, size.x + 120.0f, 1.0f);
  EXPECT_NEAR(window->Size.y, size.y + 60.0f, 1.0f);
  EXPECT_EQ(expect_shown_whole(*window, "1 / 4"), 3);
  for (const char* row : {"The Mill", "The Well", "The Bridge"}) EXPECT_EQ(expect_shown_whole(*window, row), 1);
}

}  // namespace
}  // namespace kavra::app
