// The cyclopedia window through the headless toolkit driver: what it draws and asks for, frame by
// frame, on the Bestiary and Houses tabs; and the grid's geometry and paging without the toolkit.
#include "app/cyclopedia/cyclopedia_window.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/cyclopedia/cyclopedia_actions.hpp"
#include "app/cyclopedia/house_list.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

net::BestiaryEntry bestiary_entry(std::string name, std::uint32_t kills, std::uint32_t to_complete = 100) {
  net::BestiaryEntry e;
  e.name = std::move(name);
  e.kills = kills;
  e.kills_to_complete = to_complete;
  return e;
}

std::vector<net::BestiaryEntry> creatures(std::size_t count, std::uint32_t kills = 5) {
  std::vector<net::BestiaryEntry> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(bestiary_entry("Creature " + std::to_string(i), kills));
  return out;
}

net::HouseList towns_list(std::uint32_t shown_town) {
  net::HouseList list;
  list.towns = {{1, "Harbour", 2, 1}, {2, "Hillside", 0, 0}};
  list.town = shown_town;
  net::HouseEntry flat;
  flat.id = 10;
  flat.name = "Harbour Flat";
  flat.owner = "aldo";
  flat.status = net::HouseStatus::Owned;
  net::HouseEntry cottage;
  cottage.id = 11;
  cottage.name = "Cottage";
  cottage.status = net::HouseStatus::Auction;
  list.houses = {flat, cottage};
  return list;
}

std::vector<std::uint8_t> kinds(const std::vector<CyclopediaRequest>& requests) {
  std::vector<std::uint8_t> out;
  for (const CyclopediaRequest& r : requests) out.push_back(r.kind);
  return out;
}

class CyclopediaWindowTest : public ::testing::Test {
 protected:
  CyclopediaWindowTest() {
    state.open = true;
    driver.set_body([this] {
      std::vector<CyclopediaRequest> frame = draw_cyclopedia_window(state, pictures, CyclopediaClock::now());
      for (CyclopediaRequest& r : frame) sent.push_back(std::move(r));
    });
  }

  std::vector<CyclopediaRequest> take() { return std::exchange(sent, {}); }

  test::UiDriver driver;
  CyclopediaState state;
  CyclopediaPictures pictures = no_cyclopedia_pictures();
  std::vector<CyclopediaRequest> sent;
};

// [SECTION] Grid and paging without the toolkit

TEST(BestiaryGrid, FitsCardsOfOneHundredTwentyWithGapsOfEight) {
  struct Case {
    float width, height;
    std::uint64_t columns, rows;
  };
  for (const Case& c : std::vector<Case>{
           {500, 400, 3, 3}, {119, 400, 1, 3}, {120, 108, 1, 1}, {0, 0, 1, 1}, {-50, -50, 1, 1}, {632, 572, 5, 5}}) {
    const BestiaryGrid grid = bestiary_grid(c.width, c.height);
    EXPECT_EQ(grid.columns, c.columns) << c.width;
    EXPECT_EQ(grid.rows, c.rows) << c.height;
  }
}

TEST(BestiaryPaging, KeepsTheFirstShownCardWhenThePageSizeChanges) {
  CyclopediaState state;
  state.bestiary_page_size = 9;
  state.bestiary_page = 2;
  EXPECT_EQ(repage_bestiary(state, 16, 20), 2u);
  EXPECT_EQ(state.bestiary_page, 1u);
  EXPECT_EQ(state.bestiary_page_size, 16u);
  // Beyond the last page: lowered to it; no entries still make one page.
  state.bestiary_page = 7;
  EXPECT_EQ(repage_bestiary(state, 16, 0), 1u);
  EXPECT_EQ(state.bestiary_page, 0u);
}

TEST(BestiaryPaging, TheWheelTurnsPagesPastATenth) {
  struct Case {
    float wheel;
    std::uint64_t from, to;
  };
  for (const Case& c :
       std::vector<Case>{{-0.5f, 1, 2}, {-0.1f, 1, 1}, {0.1f, 1, 1}, {1.0f, 1, 0}, {-1.0f, 2, 2}, {1.0f, 0, 0}}) {
    CyclopediaState state;
    state.bestiary_page = c.from;
    wheel_bestiary(state, c.wheel, 3);
    EXPECT_EQ(state.bestiary_page, c.to) << c.wheel << " from " << c.from;
  }
}

TEST(HouseHeader, ArrowsUpWhileAscendingAndDownWhileDescending) {
  CyclopediaState state;
  EXPECT_EQ(house_header_labels(state)[0], "HOUSE ^");
  click_house_header(state, 3);
  EXPECT_EQ(house_header_labels(state), (std::array<std::string, 5>{"HOUSE", "SQM", "STATUS", "BID ^", "ENDS"}));
  click_house_header(state, 3);
  EXPECT_EQ(house_header_labels(state)[3], "BID v");
  click_house_header(state, 3);
  EXPECT_EQ(house_header_labels(state)[3], "BID ^");
  click_house_header(state, 1);
  EXPECT_EQ(house_header_labels(state)[1], "SQM ^");
  EXPECT_FALSE(state.house_sort_descending);
}

TEST(HouseColumns, ShareTheFreeWidthTwoToOne) {
  const std::vector<HouseColumnRange> ranges = house_column_ranges(100, 542);
  ASSERT_EQ(ranges.size(), 5u);
  // 542 − 24 − 230 = 288 free: 192 and 96.
  EXPECT_FLOAT_EQ(ranges[0].x0, 112);
  EXPECT_FLOAT_EQ(ranges[0].x1, 304);
  EXPECT_FLOAT_EQ(ranges[1].x1, 360);
  EXPECT_FLOAT_EQ(ranges[2].x1, 456);
  EXPECT_FLOAT_EQ(ranges[4].x1, 630);
  EXPECT_FLOAT_EQ(house_column_ranges(0, 100)[0].x1 - house_column_ranges(0, 100)[0].x0, 0);
}

TEST(CyclopediaSummary, ReadsTheCurrentTabsFigures) {
  CyclopediaState state;
  state.bestiary = {bestiary_entry("Rat", 5, 5), bestiary_entry("Wolf", 1, 5)};
  EXPECT_EQ(cyclopedia_summary(state), (std::vector<SummaryPair>{{"Bestiary:", "1/2"}, {"Tasks done:", "0/0"}}));
  state.tab = CyclopediaTab::Houses;
  EXPECT_EQ(cyclopedia_summary(state), (std::vector<SummaryPair>{{"Bank:", "-"}}));
  state.houses = towns_list(1);
  state.houses->bank_balance = 1234567;
  EXPECT_EQ(cyclopedia_summary(state), (std::vector<SummaryPair>{{"Bank:", "1,234,567"}}));
  EXPECT_EQ(cyclopedia_tab_texts(state)[3].count, "(1 auctions)");
  state.tab = CyclopediaTab::Titles;
  EXPECT_EQ(cyclopedia_summary(state), (std::vector<SummaryPair>{{"Title:", "none"}}));
  state.titles = net::TitleList{2, {{2, "Hunter", "", true}}};
  EXPECT_EQ(cyclopedia_summary(state), (std::vector<SummaryPair>{{"Title:", "Hunter"}}));
}

// [SECTION] The window, frame by frame

TEST_F(CyclopediaWindowTest, ClosedDrawsNothingAndAsksNothing) {
  state.open = false;
  state.selected_creature = "Creature 0";
  state.bestiary = creatures(3);
  driver.frame(2);
  EXPECT_TRUE(driver.widgets().empty());
  EXPECT_TRUE(sent.empty());
  EXPECT_FALSE(state.pending_detail);
}

TEST_F(CyclopediaWindowTest, AnEmptyBestiaryShowsOnePageAndLoading) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Page 1 of 1"));
  EXPECT_TRUE(driver.has_widget("Loading..."));
  EXPECT_TRUE(driver.has_widget("0 / 0"));
  EXPECT_TRUE(driver.has_widget("0 creatures"));
  driver.click("Next >");
  driver.click("< Previous");
  EXPECT_EQ(state.bestiary_page, 0u);
  EXPECT_TRUE(take().empty());
}

TEST_F(CyclopediaWindowTest, FiltersThatLeaveNothingSaySo) {
  state.bestiary = creatures(4, 0);
  driver.frame(2);
  driver.click("Complete");
  EXPECT_EQ(state.bestiary_show, BestiaryShow::Complete);
  EXPECT_TRUE(driver.has_widget("No creature matches these filters."));
  EXPECT_FALSE(driver.has_widget("Loading..."));
}

TEST_F(CyclopediaWindowTest, AFilterOrANewSearchReturnsToTheFirstPage) {
  state.bestiary = creatures(60);
  driver.frame(2);
  ASSERT_GT(state.bestiary_page_size, 0u);
  ASSERT_LT(state.bestiary_page_size, 60u);
  driver.click("Next >");
  EXPECT_EQ(state.bestiary_page, 1u);
  driver.click("In progress");
  EXPECT_EQ(state.bestiary_page, 0u);

  driver.click("Next >");
  ASSERT_EQ(state.bestiary_page, 1u);
  driver.click("Search creature... (e.g. rat, dragon)");
  driver.type_text("creature 1");
  driver.frame(2);
  EXPECT_EQ(state.bestiary_search, "creature 1");
  EXPECT_EQ(state.bestiary_page, 0u);
  // Creature 1 and Creature 10 to 19.
  EXPECT_TRUE(driver.has_widget("11 creatures"));
}

TEST_F(CyclopediaWindowTest, TheWheelOverTheGridTurnsPages) {
  state.bestiary = creatures(60);
  driver.frame(2);
  const test::WidgetRect card = driver.widget("Creature 0");
  driver.move_pointer(card.centre().x, card.centre().y);
  driver.frame();
  driver.io().MouseWheel = -1.0f;
  driver.frame();
  EXPECT_EQ(state.bestiary_page, 1u);
  driver.io().MouseWheel = 1.0f;
  driver.frame();
  EXPECT_EQ(state.bestiary_page, 0u);
  // Away from the grid the wheel leaves the page.
  driver.move_pointer(5, 5);
  driver.io().MouseWheel = -1.0f;
  driver.frame();
  EXPECT_EQ(state.bestiary_page, 0u);
}

TEST_F(CyclopediaWindowTest, ASelectedCreatureWithKillsAsksForItsPageOnce) {
  state.bestiary = {bestiary_entry("Rat", 3), bestiary_entry("Bat", 0)};
  driver.frame(2);
  driver.click("Rat");
  EXPECT_EQ(state.selected_creature, "Rat");
  const std::vector<CyclopediaRequest> asked = take();
  ASSERT_EQ(kinds(asked), std::vector<std::uint8_t>{6});
  EXPECT_EQ(std::get<net::cyclopedia_query::ShowBestiaryPage>(asked[0].query).creature_name, "Rat");
  driver.frame(3);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(driver.has_widget("Loading..."));

  driver.click("Bat");
  EXPECT_EQ(state.selected_creature, "Bat");
  driver.frame(2);
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(driver.has_widget("Kill one to start learning about it."));
}

TEST_F(CyclopediaWindowTest, RefreshOnTheBestiaryAsksForBothListsAndForgetsThePages) {
  state.details.emplace("Rat", net::BestiaryDetail{});
  state.pending_detail = "Wolf";
  driver.frame(2);
  driver.click("Refresh");
  EXPECT_EQ(kinds(take()), (std::vector<std::uint8_t>{0, 1}));
  EXPECT_TRUE(state.details.empty());
  EXPECT_FALSE(state.pending_detail);
}

TEST_F(CyclopediaWindowTest, TabsAskForTheirDataAtEveryClick) {
  driver.frame(2);
  driver.click("Quests ");
  driver.click("Quests ");
  EXPECT_EQ(kinds(take()), (std::vector<std::uint8_t>{10, 10}));
  EXPECT_EQ(state.tab, CyclopediaTab::Quests);
  driver.click("Houses ");
  driver.click("Houses ");
  const std::vector<CyclopediaRequest> houses = take();
  EXPECT_EQ(kinds(houses), (std::vector<std::uint8_t>{4, 4}));
  EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(houses[1].query).town_id, 0u);
  driver.click("Titles");
  EXPECT_EQ(kinds(take()), std::vector<std::uint8_t>{7});
  driver.click("Bestiary");
  EXPECT_TRUE(take().empty());
}

TEST_F(CyclopediaWindowTest, HousesAskForAnotherTownOnlyAndSortByTheHeader) {
  state.tab = CyclopediaTab::Houses;
  state.houses = towns_list(1);
  driver.frame(2);
  driver.click("Houses ");
  EXPECT_TRUE(take().empty());
  driver.click("Harbour");
  EXPECT_TRUE(take().empty());
  driver.click("Hillside");
  const std::vector<CyclopediaRequest> asked = take();
  ASSERT_EQ(kinds(asked), std::vector<std::uint8_t>{4});
  EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(asked[0].query).town_id, 2u);
  driver.click("Refresh");
  EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(take().at(0).query).town_id, 1u);

  EXPECT_TRUE(driver.has_widget("2 houses"));
  driver.click("BID");
  EXPECT_EQ(state.house_sort_column, 3);
  driver.click("BID ^");
  EXPECT_TRUE(state.house_sort_descending);
  EXPECT_TRUE(driver.has_widget("BID v"));
  driver.click("Search house or owner...");
  driver.type_text("ALDO");
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("1 houses"));
}

TEST_F(CyclopediaWindowTest, HousesWaitForTheirList) {
  state.tab = CyclopediaTab::Houses;
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Loading..."));
  EXPECT_FALSE(driver.has_widget("TOWN"));
}

TEST_F(CyclopediaWindowTest, TheCreaturePageTracksAndGoesToItsTask) {
  state.bestiary = {bestiary_entry("Rat", 3)};
  state.selected_creature = "Rat";
  net::KillTask pests;
  pests.name = "Pests";
  pests.creatures = {"rat"};
  state.tasks = {pests};
  driver.frame(2);
  driver.click("Track kills");
  EXPECT_EQ(state.tracked_creatures, std::vector<std::string>{"Rat"});
  driver.click("Go to task");
  EXPECT_EQ(state.tab, CyclopediaTab::Tasks);
  EXPECT_EQ(state.selected_task, "Pests");
}

TEST_F(CyclopediaWindowTest, TheCloseButtonClosesIt) {
  driver.frame(2);
  driver.click("x");
  EXPECT_FALSE(state.open);
  driver.frame();
  EXPECT_TRUE(driver.widgets().empty());
}

}  // namespace
}  // namespace kavra::app
