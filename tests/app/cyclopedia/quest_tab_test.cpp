// The Quests tab: the list's order and selection, the texts of its rows, tracking by name and the
// missions' counters without the toolkit; then the tab frame by frame through the headless driver.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/cyclopedia/quest_texts.hpp"
#include "app/cyclopedia/wrapped_text.hpp"
#include "tests/app/cyclopedia/cyclopedia_tab_test.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Checks the quest helpers on hand-built quests and missions, then drives the drawn tab with the
// same builders. The plain tests cover order and selection, row and info lines, progress bars,
// tracked names and the height of wrapped text. The frame tests hand a list to the state, run
// frames so that the tab draws it, and then read labels, selection and tracked names.
net::QuestMission mission(std::string name, bool completed, std::uint32_t progress = 0, std::uint32_t goal = 0) {
  net::QuestMission m;
  m.name = std::move(name);
  m.completed = completed;
  m.progress = progress;
  m.goal = goal;
  return m;
}

net::QuestEntry quest(std::uint16_t id, std::string name, bool completed = false,
                      std::vector<net::QuestMission> missions = {}) {
  net::QuestEntry q;
  q.id = id;
  q.name = std::move(name);
  q.completed = completed;
  q.missions = std::move(missions);
  return q;
}

// [SECTION] Without the toolkit

TEST(QuestTexts, OpenQuestsFirstByIdAndTheFirstRowSelected) {
  CyclopediaState state;
  state.quests = {quest(7, "Seven", true), quest(3, "Three"), quest(5, "Five")};
  const std::vector<std::size_t> order = order_and_select_quests(state);
  std::vector<std::uint16_t> ids;
  for (const std::size_t i : order) ids.push_back(state.quests[i].id);
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{3, 5, 7}));
  EXPECT_EQ(state.selected_quest, 3);
  // A selection that is still in the list is kept, even though 7 comes last. 99 below is in no
  // quest, so the selection returns to the first row, 3.
  state.selected_quest = 7;
  order_and_select_quests(state);
  EXPECT_EQ(state.selected_quest, 7);
  state.selected_quest = 99;
  order_and_select_quests(state);
  EXPECT_EQ(state.selected_quest, 3);
}

TEST(QuestTexts, TheRowsSecondLineFollowsTheCurrentMission) {
  struct Case {
    net::QuestEntry quest;
    std::string text;
  };
  // In the first case "c", with progress 2 of 5, is shown although the open "b" comes before it. A
  // mission with a goal of 0 shows its name without a counter, and a completed quest says so even
  // with a mission still open.
  const std::vector<Case> cases{
      {quest(1, "q", false, {mission("a", true), mission("b", false), mission("c", false, 2, 5)}), "c (2/5)"},
      {quest(1, "q", false, {mission("a", true), mission("b", true)}), "In progress"},
      {quest(1, "q", false, {mission("a", false)}), "a"},
      {quest(1, "q", true, {mission("a", false)}), "Completed"},
      {quest(1, "q"), "In progress"},
  };
  for (const Case& c : cases) EXPECT_EQ(quest_row_line(c.quest).text, c.text);
  EXPECT_EQ(quest_row_line(cases[3].quest).colour, 0xff9ac49eu);
}

TEST(QuestTexts, InfoLineJoinsTheSubtitleAndLevels) {
  net::QuestEntry q = quest(1, "q");
  EXPECT_EQ(quest_info_line(q), "");
  q.levels = "20+";
  EXPECT_EQ(quest_info_line(q), "Levels 20+");
  q.short_text = "The coast";
  // The separator, a middle dot in UTF-8 with two spaces on each side, appears only when both
  // parts are there.
  EXPECT_EQ(quest_info_line(q), "The coast  \xc2\xb7  Levels 20+");
}

TEST(QuestTexts, OverfullMissionsShowRawOnTheTabAndCappedInTheTracker) {
  // 12 of 10 would fill 1.2 of the bar, so both bars stop at 1.0. Only the tab keeps the 12 in its
  // text, and it marks the excess with a colour of its own; the tracker uses the colour that 5 of
  // 10 has on the tab.
  const net::QuestMission over = mission("m", false, 12, 10);
  EXPECT_EQ(mission_bar(over), (MissionBar{"12 / 10", 1.0f, 0xff4ab2d9}));
  EXPECT_EQ(tracker_mission_bar(over), (MissionBar{"10 / 10", 1.0f, 0xff5f9a6a}));
  EXPECT_EQ(mission_bar(mission("m", false, 0, 10)).fraction, 0.0f);
  EXPECT_EQ(mission_bar(mission("m", false, 5, 10)).colour, 0xff5f9a6au);
}

TEST(QuestTexts, TrackingIsByNameSoTwinsGoTogether) {
  CyclopediaState state;
  // The name is in the list twice. One toggle must remove both copies, and the next adds a single
  // one at the end.
  state.tracked_quests = {"Twin", "Other", "Twin"};
  toggle_tracked_quest(state, "Twin");
  EXPECT_EQ(state.tracked_quests, std::vector<std::string>{"Other"});
  toggle_tracked_quest(state, "Twin");
  EXPECT_EQ(state.tracked_quests, (std::vector<std::string>{"Other", "Twin"}));
}

TEST(WrappedText, LineFeedsAndWidthBothEndLines) {
  const test::UiDriver driver;  // the program's fonts
  // An empty text still takes up one line.
  EXPECT_FLOAT_EQ(wrapped_height("", 300, 12), 12);
  EXPECT_FLOAT_EQ(wrapped_height("Bring them back", 300, 12), 12);
  // The empty line between the two line feeds counts as well: 4 lines of 12 make 48.
  EXPECT_FLOAT_EQ(wrapped_height("Bring\nthem\n\nback", 300, 12), 48);
  // Only a lower bound, two lines of 10, because where the text breaks depends on the width of the
  // font's letters.
  EXPECT_GE(wrapped_height("Bring them back", 40, 10), 20);
}

// [SECTION] The tab, frame by frame

using QuestTabTest = CyclopediaTabTest<CyclopediaTab::Quests>;

TEST_F(QuestTabTest, LoadingThenTheEmptyLog) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  // An empty list is still an answer, so it must end "Loading..." just as a filled one does.
  set_quest_list(state, {});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("You have not started a quest yet."));
  EXPECT_FALSE(driver.has_widget("Loading..."));
}

TEST_F(QuestTabTest, RowsSelectAndTrackQuestTracksEveryQuestOfTheName) {
  net::QuestEntry first = quest(3, "Twin", false, {mission("Find it", false, 12, 10)});
  first.levels = "5";
  // The quest with id 3 stands second here but is the first row once ordered, so it is the one
  // selected without a click.
  set_quest_list(state, {quest(9, "Twin"), first, quest(4, "Lone", true, {mission("Done", true)})});
  driver.frame(2);
  EXPECT_EQ(state.selected_quest, 3);
  EXPECT_TRUE(driver.has_widget("Levels 5"));
  EXPECT_TRUE(driver.has_widget("12 / 10"));
  EXPECT_TRUE(driver.has_widget("Find it (12/10)"));
  driver.click("Track quest");
  EXPECT_EQ(state.tracked_quests, std::vector<std::string>{"Twin"});
  driver.frame();
  std::size_t marks = 0;
  for (const test::WidgetRect& w : driver.widgets()) marks += w.label == "Tracked" ? 1 : 0;
  // Only quest 3 was selected when tracking began, but quest 9 has the same name, so two rows
  // carry the mark while the list holds one name.
  EXPECT_EQ(marks, 2u);
  driver.click("Lone");
  EXPECT_EQ(state.selected_quest, 4);
  EXPECT_TRUE(driver.has_widget("Completed"));
  // Selecting and tracking change only the state and send no request.
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace kavra::app
