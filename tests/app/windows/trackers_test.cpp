// The kill and quest trackers: when they open, where a quest row leads, and their bodies frame by
// frame through the headless driver.
#include "app/windows/trackers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/windows/trackers_app.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Checks the trackers at two levels: plain functions on a hand-made CyclopediaState or row, and
// window bodies run through a headless driver. The builders here fill in just the fields the tests
// vary. The body tests hand show() a lambda that captures their locals by reference, then change
// those locals and run a frame, so a change becomes visible with the next driver.frame(). Outputs
// are made anew in each frame, so the lambdas collect them in flags that outlive it.
KillTrackerRow kill_row(std::string name, std::uint32_t kills, std::uint32_t required, bool is_task = false) {
  return KillTrackerRow{std::move(name), {}, kills, required, is_task};
}

net::QuestEntry quest(std::uint16_t id, std::string name, std::vector<net::QuestMission> missions,
                      bool completed = false) {
  net::QuestEntry q;
  q.id = id;
  q.name = std::move(name);
  q.missions = std::move(missions);
  q.completed = completed;
  return q;
}

TEST(TrackerOpening, OnlyAGrowingCountOpens) {
  // Carries the last count from call to call, not the highest: the drop from 3 to 1 lowers it, so
  // the 2 that follows counts as growth.
  std::optional<std::size_t> previous;
  std::vector<bool> opened;
  for (const std::size_t count : {2u, 2u, 3u, 1u, 2u, 2u}) opened.push_back(tracker_count_grew(previous, count));
  // The first frame only notes the count; growth after a shrink opens again.
  EXPECT_EQ(opened, (std::vector<bool>{false, false, true, false, true, false}));
  CyclopediaState state;
  state.tracked_creatures = {"Rat", "Wolf"};
  EXPECT_EQ(kill_tracker_count(state), 2u);
  // The flag counts as one more row beside the two names: 2 + 1 = 3.
  state.track_active_task = true;
  EXPECT_EQ(kill_tracker_count(state), 3u);
}

TEST(TrackerOpening, AQuestRowShowsTheQuestsTabAndOpensAClosedCyclopedia) {
  CyclopediaState state;
  const std::vector<CyclopediaRequest> opening = open_cyclopedia_on_quests(state);
  EXPECT_TRUE(state.open);
  EXPECT_EQ(state.tab, CyclopediaTab::Quests);
  std::vector<std::uint8_t> kinds;
  for (const CyclopediaRequest& r : opening) kinds.push_back(r.kind);
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{0, 1, 10}));
  // With the window already open the call still switches the tab, but returns no requests; the
  // three kinds above, in that order, come from opening it.
  state.tab = CyclopediaTab::Houses;
  EXPECT_TRUE(open_cyclopedia_on_quests(state).empty());
  EXPECT_EQ(state.tab, CyclopediaTab::Quests);
  EXPECT_TRUE(state.open);
}

TEST(KillTrackerRows, LabelsAndFills) {
  EXPECT_EQ(kill_tracker_label(kill_row("Pests", 0, 10, true)), "Pests (task)");
  EXPECT_EQ(kill_tracker_label(kill_row("Rat", 0, 10)), "Rat");
  // 120 of 100 is capped at a full bar, and a row that requires 0 kills counts as complete instead
  // of dividing by zero.
  EXPECT_FLOAT_EQ(kill_tracker_fraction(kill_row("a", 120, 100)), 1.0f);
  EXPECT_FLOAT_EQ(kill_tracker_fraction(kill_row("a", 0, 0)), 1.0f);
  EXPECT_FLOAT_EQ(kill_tracker_fraction(kill_row("a", 25, 100)), 0.25f);
}

class TrackerBodyTest : public ::testing::Test {
 protected:
  template <class Body>
  void show(Body body) {
    // The driver keeps a copy of the body, but the references inside it still point at the test's
    // locals, so no frame may run after the test function has returned.
    driver.set_body([body] {
      ImGui::SetNextWindowPos(ImVec2(10, 10));
      ImGui::SetNextWindowSize(ImVec2(260, 300));
      ImGui::Begin("###tracker_under_test", nullptr, ImGuiWindowFlags_NoTitleBar);
      body();
      ImGui::End();
    });
  }

  test::UiDriver driver;
  float opacity = 1.0f;
};

TEST_F(TrackerBodyTest, KillTrackerWaitsForDataThenSaysWhyItIsEmpty) {
  bool loaded = false;
  std::vector<KillTrackerRow> rows;
  bool closed = false;
  show([&] {
    KillTrackerOutputs out;
    kill_tracker_window_body(opacity, rows, loaded, PortraitProvider{}, out);
    closed = closed || out.closed;
  });
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  loaded = true;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Nothing to show: no active task."));
  // The counter prints the raw 120 although the bar's fraction stops at 1.
  rows = {kill_row("Pests", 120, 100, true), kill_row("Wolf", 3, 50)};
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Pests (task)"));
  EXPECT_TRUE(driver.has_widget("120 / 100"));
  EXPECT_TRUE(driver.has_widget("3 / 50"));
  EXPECT_FALSE(driver.has_widget("Nothing to show: no active task."));
  EXPECT_FALSE(closed);
  driver.click("custom_title_bar_close");
  EXPECT_TRUE(closed);
}

TEST_F(TrackerBodyTest, QuestTrackerRowsShowTheCurrentMissionAndOpenTheCyclopedia) {
  bool loaded = false;
  std::vector<net::QuestEntry> rows;
  bool opened = false;
  show([&] {
    QuestTrackerOutputs out;
    quest_tracker_window_body(opacity, rows, loaded, out);
    opened = opened || out.open_cyclopedia;
  });
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  loaded = true;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Nothing to show."));

  net::QuestMission done{"First", "", true, 0, 0};
  net::QuestMission open_a{"Second", "", false, 0, 0};
  // Of two unfinished missions the later one is shown. Its progress of 12 is cut to the goal,
  // giving "10 / 10", unlike the kill counter, which may exceed its goal.
  net::QuestMission open_b{"Third", "Bring them back", false, 12, 10};
  // "Old" and "Kept" hold the same finished mission and differ in the quest's own completed flag.
  rows = {quest(1, "Harbour", {done, open_a, open_b}), quest(2, "Old", {done}), quest(3, "Kept", {done}, true)};
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Third"));
  EXPECT_TRUE(driver.has_widget("10 / 10"));
  EXPECT_TRUE(driver.has_widget("Bring them back"));
  EXPECT_FALSE(driver.has_widget("Second"));
  EXPECT_TRUE(driver.has_widget("In progress"));
  EXPECT_TRUE(driver.has_widget("Completed"));
  EXPECT_FALSE(opened);
  driver.click("Harbour");
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace kavra::app
