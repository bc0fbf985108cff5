// The kill and quest trackers as their rows arrive, through whole frames of the program at
// 1280 × 720: a tracker opens on "Loading...", the server's answer brings three rows, and the
// window grows to show every one of them above the menu bar; the quest tracker's counters show
// whole at the row's right edge, also after the player widens the window, whose height is then the
// player's. Through a logout and a restart of the program, a tracker whose height follows its rows
// still follows them, with the width the player gave it, and a height the player set is kept.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "core/atomic_file.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_layout.hpp"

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

  // Ana enters the world from the character list, and the program reads her layout file.
  void enter_world() {
    ASSERT_NO_FATAL_FAILURE(to_character_list());
    app().character_name = "Ana";
    session_->events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
    driver().frame(3);
    ASSERT_TRUE(is_game_screen(app().screen));
  }

  // The player logs out and the program saves her layout; the layout the file holds.
  ui::WindowLayout log_out() {
    app().logout_requested = true;
    session_->events.send(net::ev::Disconnected{"Logged out."});
    driver().frame(2);
    EXPECT_FALSE(is_game_screen(app().screen));
    return ui::parse_window_layout(core::read_file(layout_file()).value_or(""));
  }

  // The program quits and starts again with the same settings folder; Ana enters the world.
  void restart() {
    driver_.reset();
    app_.reset();
    session_.reset();
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    ASSERT_NO_FATAL_FAILURE(enter_world());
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

// A tracker that tracks one entry at first and three more after a restart.
struct RestartCase {
  const char* name;
  std::string_view window;
  std::function<ui::WindowGeometry&(ui::WindowLayout&)> saved;
  std::function<void(App&, std::vector<std::string>)> track;
  // The server's answer, holding all four entries.
  std::function<void(net::SessionChannels&)> answer;
  std::vector<std::string> rows;
};

std::vector<RestartCase> restart_cases() {
  return {
      {"kill tracker",
       ui::kKillTrackerWindow,
       [](ui::WindowLayout& layout) -> ui::WindowGeometry& { return layout.tracker; },
       [](App& app, std::vector<std::string> names) { app.cyclopedia.tracked_creatures = std::move(names); },
       [](net::SessionChannels& session) {
         session.events.send(net::ev::KillTasks{});
         session.events.send(net::ev::BestiaryList{
             {creature("Rat", 12), creature("Wolf", 3), creature("Bat", 50), creature("Snake", 7)}});
       },
       {"Rat", "Wolf", "Bat", "Snake"}},
      {"quest tracker",
       ui::kQuestTrackerWindow,
       [](ui::WindowLayout& layout) -> ui::WindowGeometry& { return layout.quest_tracker; },
       [](App& app, std::vector<std::string> names) { app.cyclopedia.tracked_quests = std::move(names); },
       [](net::SessionChannels& session) {
         session.events.send(net::ev::QuestLog{
             {quest(1, "The Mill"), quest(2, "The Well"), quest(3, "The Bridge"), quest(4, "The Tower")}});
       },
       {"The Mill", "The Well", "The Bridge", "The Tower"}},
  };
}

TEST_F(TrackersFollowContent, a_tracker_that_follows_its_rows_still_follows_them_after_a_logout_and_a_restart) {
  for (const RestartCase& c : restart_cases()) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(layout_file());
    ASSERT_NO_FATAL_FAILURE(restart());

    // The player tracks one; its row arrives; she widens the window by its right edge.
    c.track(app(), {c.rows[0]});
    driver().frame(3);
    c.answer(*session_);
    driver().frame(3);
    const ImGuiWindow* window = shown_window(c.window);
    ASSERT_NE(window, nullptr) << "the tracker did not open";
    EXPECT_EQ(expect_shown_whole(*window, c.rows[0]), 1);
    const ImVec2 opened = window->Size;
    const ImVec2 edge(window->Rect().Max.x + 1.0f, window->Rect().GetCenter().y);
    driver().drag(edge, ImVec2(edge.x + 50.0f, edge.y));
    driver().frame(2);
    EXPECT_NEAR(window->Size.x, opened.x + 50.0f, 1.0f);
    EXPECT_EQ(window->Size.y, opened.y);
    const float width = window->Size.x;

    // The logout saves the width and the height of "as high as the content".
    ui::WindowLayout saved = log_out();
    const ui::WindowGeometry& geometry = c.saved(saved);
    EXPECT_TRUE(geometry.open);
    EXPECT_EQ(geometry.size, (ui::Vec2f{width, 0.0f}));

    // The next start: the row arrives again, then three more are tracked.
    ASSERT_NO_FATAL_FAILURE(restart());
    c.answer(*session_);
    driver().frame(3);
    c.track(app(), c.rows);
    driver().frame(3);
    window = shown_window(c.window);
    ASSERT_NE(window, nullptr) << "the tracker did not open again";
    EXPECT_EQ(window->Size.x, width);
    EXPECT_GT(window->Size.y, opened.y);
    for (const std::string& row : c.rows) EXPECT_EQ(expect_shown_whole(*window, row), 1) << row;
    EXPECT_LE(window->Rect().Max.y, menu_bar_top());
  }
}

TEST_F(TrackersFollowContent, a_height_the_player_dragged_is_kept_across_a_logout_and_a_restart) {
  for (const RestartCase& c : restart_cases()) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(layout_file());
    ASSERT_NO_FATAL_FAILURE(restart());

    // The player tracks all four and drags the window's corner: 40 points wider, 80 higher.
    c.track(app(), c.rows);
    driver().frame(3);
    c.answer(*session_);
    driver().frame(3);
    const ImGuiWindow* window = shown_window(c.window);
    ASSERT_NE(window, nullptr) << "the tracker did not open";
    const ImVec2 corner(window->Rect().Max.x - 3.0f, window->Rect().Max.y - 3.0f);
    driver().drag(corner, ImVec2(corner.x + 40.0f, corner.y + 80.0f));
    driver().frame(2);
    const ImVec2 size = window->Size;

    ui::WindowLayout saved = log_out();
    EXPECT_EQ(c.saved(saved).size, (ui::Vec2f{size.x, size.y}));

    // The next start opens the window at that size, and the rows that arrive do not change it.
    ASSERT_NO_FATAL_FAILURE(restart());
    c.track(app(), c.rows);
    driver().frame(3);
    c.answer(*session_);
    driver().frame(3);
    window = shown_window(c.window);
    ASSERT_NE(window, nullptr) << "the tracker did not open again";
    EXPECT_EQ(window->Size.x, size.x);
    EXPECT_EQ(window->Size.y, size.y);
    for (const std::string& row : c.rows) EXPECT_EQ(expect_shown_whole(*window, row), 1) << row;
  }
}

}  // namespace
}  // namespace kavra::app
