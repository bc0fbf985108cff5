// The Titles tab: the progress of the bestiary titles without the toolkit, then the tab frame by
// frame: "Shown", "Show", "Locked" and "Show no title", which only ask the server.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/cyclopedia/title_progress.hpp"
#include "tests/app/cyclopedia/cyclopedia_tab_test.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// `complete` of `count` entries done; every entry needs 300 kills (class 1) unless `to_complete`
// says otherwise.
std::vector<net::BestiaryEntry> bestiary(std::size_t count, std::size_t complete, std::uint32_t to_complete = 300) {
  std::vector<net::BestiaryEntry> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i].kills_to_complete = to_complete;
    out[i].kills = i < complete ? to_complete : 0;
  }
  return out;
}

net::TitleEntry title(std::uint8_t id, std::string name, bool unlocked) {
  return net::TitleEntry{id, std::move(name), "Earn it", unlocked};
}

TEST(TitleProgress, CountsCompleteEntriesAgainstEachTitlesGoal) {
  const std::vector<net::BestiaryEntry> entries = bestiary(40, 12);
  struct Case {
    std::uint8_t id;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{{1, "Earn it  (10 / 10)"},
                                         {2, "Earn it  (12 / 25)"},
                                         {3, "Earn it  (12 / 50)"},
                                         {4, "Earn it  (12 / 40)"},
                                         {5, "Earn it  (0 / 0)"},
                                         {6, "Earn it  (12 / 40)"},
                                         {0, "Earn it"},
                                         {9, "Earn it"}}) {
    EXPECT_EQ(title_second_line(title(c.id, "t", true), entries), c.line) << int{c.id};
  }
  // Nothing to kill counts as complete.
  EXPECT_EQ(title_progress(5, bestiary(2, 0, 0)), (TitleProgress{2, 2}));
}

using TitleTabTest = CyclopediaTabTest<CyclopediaTab::Titles>;

std::uint8_t chosen(const CyclopediaRequest& request) {
  EXPECT_EQ(request.kind, 8);
  return std::get<net::cyclopedia_query::ChooseTitle>(request.query).title_id;
}

TEST_F(TitleTabTest, ShowAsksAndTheMarkWaitsForTheNextList) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  set_title_list(state, net::TitleList{0, {title(2, "Hunter", true), title(3, "Slayer", false)}});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Locked"));
  driver.click("Show no title");
  EXPECT_TRUE(sent.empty());
  driver.click("Show");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(chosen(sent[0]), 2);
  EXPECT_FALSE(driver.has_widget("Shown"));

  // The current title is shown even when the list calls it locked.
  set_title_list(state, net::TitleList{3, {title(2, "Hunter", true), title(3, "Slayer", false)}});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Shown"));
  EXPECT_FALSE(driver.has_widget("Locked"));
  driver.click("Show no title");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(chosen(sent[1]), 0);
}

}  // namespace
}  // namespace kavra::app
