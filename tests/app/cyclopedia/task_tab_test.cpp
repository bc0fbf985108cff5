// The Tasks tab: its search, difficulty, reward items and paging without the toolkit, and the tab
// frame by frame through the headless driver (cards per width, arrows, wheel, search, Start and
// Cancel).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/cyclopedia/task_cards.hpp"
#include "tests/app/cyclopedia/cyclopedia_tab_test.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Tests the Tasks tab at two levels: plain functions on CyclopediaState or KillTask are called
// directly with tables of limit values, then the same rules are checked through drawn frames. The
// frame tests put tasks into the fixture's state, run frames, find widgets by label, and read back
// the state or the queries in sent. A change to the state shows only once a frame has run after
// it. Tasks made by this helper need 100 kills unless told otherwise.
net::KillTask task(std::string name, std::vector<std::string> creatures,
                   net::KillTaskState state = net::KillTaskState::Available, std::uint32_t required = 100) {
  net::KillTask t;
  t.name = std::move(name);
  t.creatures = std::move(creatures);
  t.state = state;
  t.required_kills = required;
  return t;
}

// Names count from 0 but page labels from 1, so "1-5 of 20" stands for Task 0 to Task 4.
std::vector<net::KillTask> numbered(std::size_t count) {
  std::vector<net::KillTask> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(task("Task " + std::to_string(i), {"Beast"}));
  return out;
}

// [SECTION] Without the toolkit

TEST(TaskCards, CardsPerWidthFromOneHundredSixtyPointsAfterNinetyEight) {
  struct Case {
    float width;
    std::uint64_t cards;
  };
  // The count is (width - 98) / 160 rounded down, but at least one, even for a negative width. At
  // 418 the rest is 320, which gives two cards; 417.9 falls just short; 1000 leaves 902, which
  // gives five.
  for (const Case& c : std::vector<Case>{{0, 1}, {-400, 1}, {417.9f, 1}, {418, 2}, {577, 2}, {578, 3}, {1000, 5}}) {
    EXPECT_EQ(visible_task_cards(c.width), c.cards) << c.width;
  }
}

// The step is the number of visible cards and the furthest offset is total less visible, 10 - 4 =
// 6. Right from 0 gives 4, then 8 is held to 6 so the last page stays full. Left gives 2, then
// stops at 0 instead of wrapping the unsigned offset. With fewer tasks than cards the furthest
// offset is 0.
TEST(TaskCards, ArrowsPageByFourAndStopAtTheLastFullPage) {
  CyclopediaState state;
  state.task_visible = 4;
  const std::uint64_t max = max_task_offset(10, 4);
  ASSERT_EQ(max, 6u);
  std::vector<std::string> labels{task_page_label(state.task_offset, 4, 10)};
  for (int i = 0; i < 2; ++i) {
    task_page_right(state, max);
    labels.push_back(task_page_label(state.task_offset, 4, 10));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1-4 of 10", "5-8 of 10", "7-10 of 10"}));
  std::vector<std::uint64_t> lefts{state.task_offset};
  for (int i = 0; i < 2; ++i) {
    task_page_left(state);
    lefts.push_back(state.task_offset);
  }
  EXPECT_EQ(lefts, (std::vector<std::uint64_t>{6, 2, 0}));
  EXPECT_EQ(task_page_label(0, 4, 0), "0 tasks");
  EXPECT_EQ(max_task_offset(3, 4), 0u);
}

TEST(TaskCards, AWheelStepMovesOneCard) {
  struct Case {
    float wheel;
    std::uint64_t from, to;
  };
  // A negative wheel moves forward and a positive one back, held between 0 and the given maximum
  // of 6. A movement of 0.1 is too small to count.
  for (const Case& c : std::vector<Case>{{-1, 0, 1}, {-0.1f, 0, 0}, {1, 3, 2}, {0.1f, 3, 3}, {1, 0, 0}, {-1, 6, 6}}) {
    CyclopediaState state;
    state.task_offset = c.from;
    wheel_tasks(state, c.wheel, 6);
    EXPECT_EQ(state.task_offset, c.to) << c.wheel << " from " << c.from;
  }
}

TEST(TaskCards, DifficultyByRequiredKills) {
  struct Case {
    std::uint32_t kills;
    std::string_view name;
  };
  for (const Case& c : std::vector<Case>{{0, "Easy"}, {200, "Easy"}, {201, "Medium"}, {300, "Medium"}, {301, "Hard"}}) {
    EXPECT_EQ(task_difficulty(c.kills).name, c.name) << c.kills;
  }
  // Each colour byte times 0.18, rounded; alpha 0x2e.
  EXPECT_EQ(badge_colour(0xff9ac49e), 0x2e1c231cu);
}

TEST(TaskCards, SearchLowerCasesNameAndCreatures) {
  // These calls pass text already in lower case, which is looked for in the name and the
  // creatures. matching_tasks trims and lower-cases the typed text itself: "  SWAMP  " finds the
  // second task. It returns positions in state.tasks, not tasks.
  const net::KillTask trolls = task("Bridge watch", {"Swamp Troll", "Frost troll"});
  EXPECT_TRUE(task_matches_search("", trolls));
  EXPECT_TRUE(task_matches_search("bridge", trolls));
  EXPECT_TRUE(task_matches_search("swamp troll", trolls));
  EXPECT_FALSE(task_matches_search("dragon", trolls));
  CyclopediaState state;
  state.tasks = {task("Pests", {"Rat"}), trolls};
  state.task_search = "  SWAMP  ";
  EXPECT_EQ(matching_tasks(state), std::vector<std::size_t>{1});
  state.task_search = "   ";
  EXPECT_EQ(matching_tasks(state).size(), 2u);
}

TEST(TaskCards, RewardItemsAreFoundByTheirExactName) {
  EXPECT_EQ(lookup_reward_item("gold lootbox"),
            (RewardItem{true, 5223, "Gold lootbox (hard task): tiered loot of these creatures"}));
  // Case counts here, unlike in the search. An unknown name comes back with id 0 and its own text,
  // so it can still be shown.
  EXPECT_EQ(lookup_reward_item("Gold Lootbox"), (RewardItem{false, 0, "Gold Lootbox"}));
  EXPECT_EQ(lookup_reward_item("bag of 800 small stones").item_id, 1987);
  EXPECT_EQ(reward_pieces("gold lootbox + 500 gold"), (std::vector<std::string>{"gold lootbox", "500 gold"}));
  EXPECT_EQ(reward_pieces(" + a"), (std::vector<std::string>{"", "a"}));
  // A task without reward items has no piece at all, not one empty piece.
  EXPECT_TRUE(reward_pieces("").empty());
  net::KillTask hunt = task("Hunt", {});
  hunt.reward_experience = 1000;
  hunt.reward_text = "gold lootbox + 500 gold";
  EXPECT_EQ(active_reward_line(hunt), "Reward: 1,000 exp + a gold lootbox and 500 gold");
  hunt.reward_text.clear();
  EXPECT_EQ(active_reward_line(hunt), "Reward: 1,000 exp");
}

// [SECTION] The tab, frame by frame

using TaskTabTest = CyclopediaTabTest<CyclopediaTab::Tasks>;

TEST_F(TaskTabTest, WaitsForTheListThenSaysWhenTheSearchFindsNothing) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  EXPECT_TRUE(driver.has_widget("No active task"));
  state.tasks = numbered(2);
  driver.click("Search task or creature... (e.g. troll, dragon)");
  driver.type_text("dragon");
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("No task matches this search."));
  EXPECT_TRUE(driver.has_widget("0 tasks"));
}

TEST_F(TaskTabTest, ArrowsPageTheCardsAndANewSearchReturnsToTheFirst) {
  state.tasks = numbered(20);
  driver.frame(2);
  // The window's first width of 980 holds five cards.
  ASSERT_EQ(state.task_visible, 5u);
  EXPECT_TRUE(driver.has_widget("1-5 of 20"));
  EXPECT_TRUE(driver.has_widget("Task 4"));
  EXPECT_FALSE(driver.has_widget("Task 5"));
  driver.click(">");
  EXPECT_EQ(state.task_offset, 5u);
  EXPECT_TRUE(driver.has_widget("Task 5"));
  EXPECT_FALSE(driver.has_widget("Task 4"));
  driver.click("<");
  EXPECT_EQ(state.task_offset, 0u);
  // Leaves the first page again; otherwise the offset of 0 after the search would prove nothing.
  driver.click(">");
  driver.click("Search task or creature... (e.g. troll, dragon)");
  driver.type_text("task 1");
  driver.frame(2);
  EXPECT_EQ(state.task_offset, 0u);
  // Task 1 and Task 10 to 19.
  EXPECT_TRUE(driver.has_widget("1-5 of 11"));
}

TEST_F(TaskTabTest, StartAsksForTheTaskByNameAndAnActiveTaskDisablesEveryStart) {
  state.tasks = {task("Pests", {"Rat"}), task("Wolves", {"Wolf"})};
  driver.frame(2);
  std::vector<test::WidgetRect> starts;
  // Both cards have a button of this label, so the second is picked by drawing order and clicked
  // by its position. Press and release get a frame each, as the toolkit must see both.
  for (const test::WidgetRect& w : driver.widgets()) {
    if (w.label == "Start") starts.push_back(w);
  }
  ASSERT_EQ(starts.size(), 2u);
  driver.move_pointer(starts[1].centre().x, starts[1].centre().y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 2);
  EXPECT_EQ(std::get<net::cyclopedia_query::StartKillTask>(sent[0].query).task_name, "Wolves");
  sent.clear();

  // One active task must block the other card's Start too. The list of sent queries was emptied
  // above, so it shows whether the click got through.
  state.tasks[0].state = net::KillTaskState::Active;
  state.tasks[0].current_kills = 3;
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("ACTIVE TASK"));
  EXPECT_TRUE(driver.has_widget("3 / 100 kills"));
  EXPECT_TRUE(driver.has_widget("3 / 100"));
  driver.click("Start");
  EXPECT_TRUE(sent.empty());
  driver.click("Cancel task");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 3);
  driver.click("Track kills");
  EXPECT_TRUE(state.track_active_task);
  driver.click("Track kills");
  EXPECT_FALSE(state.track_active_task);
}

TEST_F(TaskTabTest, AKnownRewardItemWithAPictureBecomesAnIcon) {
  // Only id 5223 has a picture. "gold lootbox" finds that id and becomes an icon labelled with its
  // description; "Gold Lootbox" misses the exact lookup and stays text, as does "500 gold".
  pictures.item_icons = [](std::uint16_t id) -> std::optional<ui::IconTexture> {
    if (id != 5223) return std::nullopt;
    return ui::IconTexture{reinterpret_cast<ImTextureID>(std::uintptr_t{1})};
  };
  net::KillTask hunt = task("Hunt", {"Dragon"}, net::KillTaskState::Available, 400);
  hunt.reward_text = "gold lootbox + 500 gold";
  net::KillTask capitals = task("Capitals", {"Dragon"});
  capitals.reward_text = "Gold Lootbox";
  state.tasks = {hunt, capitals};
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Gold lootbox (hard task): tiered loot of these creatures"));
  EXPECT_TRUE(driver.has_widget("+ 500 gold"));
  EXPECT_TRUE(driver.has_widget("+ a Gold Lootbox"));
  EXPECT_TRUE(driver.has_widget("Hard"));
}

TEST_F(TaskTabTest, ATaskWithoutRewardItemsShowsOnlyItsExperience) {
  net::KillTask plain = task("Plain", {"Rat"});
  plain.reward_experience = 1500;
  state.tasks = {plain};
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("REWARD"));
  EXPECT_TRUE(driver.has_widget("1,500 exp"));
  // Empty reward text must give no piece, since an empty piece would still draw a label starting
  // with "+".
  for (const test::WidgetRect& w : driver.widgets()) EXPECT_FALSE(w.label.starts_with("+")) << w.label;
}

TEST_F(TaskTabTest, TheWheelOverTheCardsMovesByOne) {
  state.tasks = numbered(10);
  driver.frame(2);
  const test::WidgetRect card = driver.widget("Task 0");
  driver.move_pointer(card.centre().x, card.centre().y);
  driver.frame();
  // The pointer already rests on a card, so the cards take the wheel. The offset moves in this
  // frame; the label is checked after one more, when five cards from offset 1 read as 2 to 6.
  driver.io().MouseWheel = -1.0f;
  driver.frame();
  EXPECT_EQ(state.task_offset, 1u);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("2-6 of 10"));
}

}  // namespace
}  // namespace kavra::app
