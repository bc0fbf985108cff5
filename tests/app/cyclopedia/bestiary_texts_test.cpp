// The creature page's texts and its two controls, without the toolkit.
#include "app/cyclopedia/bestiary_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cyclopedia/cyclopedia_paint.hpp"

namespace kavra::app {
namespace {

// Checks the wording and rounding of the strings on a creature's page, and the state changes made
// by its track and go-to-task controls, by calling the functions directly on plain values. The
// table tests run local Case rows through one function and stream the input with each check, so a
// failing row can be told from its neighbours. The kill-task tests build their tasks with this
// helper, which leaves counts and rewards at their defaults; a test fills those in itself where
// the text shows them.
net::KillTask task(std::string name, std::vector<std::string> creatures, net::KillTaskState state) {
  net::KillTask t;
  t.name = std::move(name);
  t.creatures = std::move(creatures);
  t.state = state;
  return t;
}

TEST(JoinPlusList, ListsTheRewardsWithArticles) {
  struct Case {
    std::string_view text, joined;
  };
  // The article goes by the first character, and case matters: "arrow" takes "an" but "Axe" takes
  // "a". A part that starts with a digit gets no article, and an empty part between two pluses is
  // dropped without leaving a stray comma.
  for (const Case& c : std::vector<Case>{
           {"bow + arrow + 100 gold", "a bow, an arrow and 100 gold"},
           {"Axe", "a Axe"},
           {"gold", "a gold"},
           {"5 gold", "5 gold"},
           {"egg + urn", "an egg and an urn"},
           {"bow +  + 100 gold", "a bow and 100 gold"},
       }) {
    EXPECT_EQ(join_plus_list(c.text), c.joined) << c.text;
  }
}

TEST(RevealedAt, GivesATenthAndHalfOfTheKillsRoundedUp) {
  // A tenth of 25 is 2.5 and half is 12.5, so both round up, to 3 and 13. 2500 divides evenly and
  // must not gain one, and 0 stays 0.
  EXPECT_EQ(stats_revealed_at(25), 3u);
  EXPECT_EQ(loot_revealed_at(25), 13u);
  EXPECT_EQ(stats_revealed_at(2500), 250u);
  EXPECT_EQ(loot_revealed_at(2500), 1250u);
  EXPECT_EQ(stats_revealed_at(0), 0u);
}

TEST(ChanceText, ShowsFewerDecimalsForLargerChances) {
  // Chances count thousandths of a percent: 100000 is 100%, and 12400 is 12.4%, which loses its
  // decimal at this size.
  EXPECT_EQ(chance_text(12400), "12%");
  EXPECT_EQ(chance_text(2500), "2.5%");
  EXPECT_EQ(chance_text(250), "0.25%");
  EXPECT_EQ(chance_text(100000), "100%");
  EXPECT_EQ(loot_label("Gold Coin", 1), "Gold Coin");
  EXPECT_EQ(loot_label("Gold Coin", 4), "Gold Coin (up to 4)");
}

TEST(ModifierText, TellsImmunityResistanceAndWeakness) {
  struct Case {
    std::int16_t percent;
    std::string_view text;
    ImU32 colour;
  };
  // Zero falls on the weakness side. The row -32768 has no positive counterpart in 16 bits, so the
  // sign has to be turned in a wider type.
  for (const Case& c : std::vector<Case>{
           {100, "Immune", 0xff8a8a8a},
           {20, "Resists 20%", 0xffd6d6d6},
           {-15, "Weak, +15%", 0xffa0d9e8},
           {0, "Weak, +0%", 0xffa0d9e8},
           {-32768, "Weak, +32768%", 0xffa0d9e8},
       }) {
    EXPECT_EQ(modifier_text(c.percent), (ColouredText{std::string(c.text), c.colour})) << c.percent;
  }
}

TEST(ProgressText, CountsTheKillsToGoUntilComplete) {
  // Nothing left to kill means complete even at 0 kills, so this case must win over the "Not seen
  // yet" text.
  EXPECT_EQ(progress_text(0, 0).text, "Bestiary entry complete.");
  EXPECT_EQ(progress_text(0, 10).text, "Not seen yet: kill one to reveal it.");
  EXPECT_EQ(progress_text(1, 1000).text, "0% - 999 kills to go.");
  EXPECT_EQ(progress_text(600, 2500).text, "24% - 1,900 kills to go.");
  EXPECT_EQ(progress_text(3000, 2500).text, "Bestiary entry complete.");
  // The bar's fill keeps a visible width of 3 for the smallest share.
  EXPECT_EQ(cyclopedia_paint::bar_fill_width(196.0f, 0.001f), 3.0f);
  EXPECT_EQ(cyclopedia_paint::bar_fill_width(196.0f, 0.0f), 0.0f);
}

TEST(TaskText, DescribesTheFirstTaskCoveringTheCreature) {
  CyclopediaState state;
  net::KillTask open = task("Pests", {"Rat", "Cave Rat", "Bat"}, net::KillTaskState::Available);
  open.required_kills = 100;
  open.reward_experience = 12000;
  open.reward_text = "bow + 100 gold";
  state.tasks = {task("Wolves", {"Wolf"}, net::KillTaskState::Active), open,
                 task("More rats", {"rat"}, net::KillTaskState::Active)};
  // The search ignores case and returns a pointer into state.tasks. The edits to tasks[1] below
  // therefore show through `found`, which would dangle if the vector grew in between.
  const net::KillTask* found = task_covering(state, "rat");
  ASSERT_EQ(found, &state.tasks[1]);
  EXPECT_EQ(task_text(found).text,
            "It counts for the kill task \"Pests\": kill 100 of Rat, Cave Rat or Bat for 12,000 exp and a bow and "
            "100 gold.");
  state.tasks[1].state = net::KillTaskState::Active;
  state.tasks[1].current_kills = 7;
  EXPECT_EQ(task_text(found).text, "Kill task \"Pests\" active: 7 / 100 kills.");
  state.tasks[1].state = net::KillTaskState::Done;
  EXPECT_EQ(task_text(found).text, "Kill task \"Pests\" completed.");
  EXPECT_EQ(task_text(nullptr).text, "No task for this creature.");
  net::KillTask nobody = task("Anything", {}, net::KillTaskState::Available);
  EXPECT_EQ(task_text(&nobody).text, "It counts for the kill task \"Anything\": kill 0 of its creatures for 0 exp.");
}

TEST(TrackKills, RemovesEveryCopyThenAppendsOne) {
  CyclopediaState state;
  state.tracked_creatures = {"Rat", "Wolf", "Rat"};
  toggle_tracked(state, "Rat");
  EXPECT_EQ(state.tracked_creatures, std::vector<std::string>{"Wolf"});
  toggle_tracked(state, "Rat");
  EXPECT_EQ(state.tracked_creatures, (std::vector<std::string>{"Wolf", "Rat"}));
}

TEST(GoToTask, OpensTheTasksTabAroundTheFirstCoveringTask) {
  struct Case {
    std::size_t index;
    std::uint64_t visible;
    std::uint64_t offset;
  };
  // Half of the visible rows go above the task, and the result stops at 0: 5 - 6 / 2 = 2, while 2
  // - 9 / 2 would be negative and gives 0.
  for (const Case& c : std::vector<Case>{
           {5, 0, 3},  // never drawn: two above it
           {1, 0, 0},
           {5, 6, 2},
           {2, 9, 0},
       }) {
    CyclopediaState state;
    for (std::size_t i = 0; i < 8; ++i) {
      state.tasks.push_back(
          task("Task " + std::to_string(i), {i == c.index ? "RAT" : "Wolf"}, net::KillTaskState::Available));
    }
    // The offset counts rows of the whole task list, so a search left in place would no longer fit
    // it; the call has to empty this one.
    state.task_search = "wol";
    state.task_visible = c.visible;
    go_to_task(state, "Rat");
    EXPECT_EQ(state.task_offset, c.offset) << c.index << " " << c.visible;
    EXPECT_EQ(state.selected_task, "Task " + std::to_string(c.index));
    EXPECT_EQ(state.tab, CyclopediaTab::Tasks);
    EXPECT_TRUE(state.task_search.empty());
  }
}

}  // namespace
}  // namespace kavra::app
