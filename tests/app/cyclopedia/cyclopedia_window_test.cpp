// The cyclopedia window through the headless toolkit driver: what it draws and asks for, frame by
// frame, on the Bestiary and Houses tabs; and the grid's geometry and paging without the toolkit.
#include "app/cyclopedia/cyclopedia_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/cyclopedia/cyclopedia_actions.hpp"
#include "app/cyclopedia/house_list.hpp"
#include "assets/custom_merge.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// An entry counts as complete once `kills` reaches `kills_to_complete`. With the default of 100,
// the small counts used below stay in progress, and zero kills means the creature is still unknown
// to the player.
net::BestiaryEntry bestiary_entry(std::string name, std::uint32_t kills, std::uint32_t to_complete = 100) {
  net::BestiaryEntry e;
  e.name = std::move(name);
  e.kills = kills;
  e.kills_to_complete = to_complete;
  return e;
}

// The names run from "Creature 0" upwards, so a name prefix can pick out a known subset. At the
// default 5 kills of 100 every one of them is in progress.
std::vector<net::BestiaryEntry> creatures(std::size_t count, std::uint32_t kills = 5) {
  std::vector<net::BestiaryEntry> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back(bestiary_entry("Creature " + std::to_string(i), kills));
  return out;
}

// A house list as if `shown_town` were the town on display. The flat has an owner to search for;
// the cottage is at auction and has none.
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

// Reduces requests to their kind bytes, so one comparison checks how many were sent and in what
// order. What a request carries is read separately from its `query`.
std::vector<std::uint8_t> kinds(const std::vector<CyclopediaRequest>& requests) {
  std::vector<std::uint8_t> out;
  for (const CyclopediaRequest& r : requests) out.push_back(r.kind);
  return out;
}

// An item's picture in these tests: a texture id of its own (1 is the font's).
ImTextureID item_texture(std::uint16_t item_id) {
  // Adding a 16-bit id to 0x10000 gives 0x10000 to 0x1FFFF: a different value for each item, and
  // never the font's 1. The value is only compared, so no real texture is needed behind it.
  return reinterpret_cast<ImTextureID>(std::uintptr_t{0x10000} + item_id);
}

// The squares drawn with a texture in the last frame (min x, min y, max x, max y), one per quad.
std::vector<ImVec4> drawn_squares(ImTextureID texture) {
  // Reads back the geometry ImGui built for the last rendered frame, so a frame must have been
  // drawn first and the result describes that frame alone.
  std::vector<ImVec4> squares;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.TextureId != texture) continue;
      // A textured rectangle is two triangles, hence six indices. ImGui joins neighbouring draws
      // of one texture into a single command, so one command can hold several quads.
      for (unsigned quad = 0; quad + 6 <= cmd.ElemCount; quad += 6) {
        // The box starts inside out, so the first vertex replaces all four bounds and the rest
        // widen them.
        ImVec4 square(1e9f, 1e9f, -1e9f, -1e9f);
        for (unsigned e = quad; e < quad + 6; ++e) {
          // `IdxOffset` is where this command's indices begin in the list, and the indices
          // themselves count from `VtxOffset`; leaving out either would read another command's
          // vertices.
          const ImVec2 at = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset].pos;
          square = ImVec4(std::min(square.x, at.x), std::min(square.y, at.y), std::max(square.z, at.x),
                          std::max(square.w, at.y));
        }
        squares.push_back(square);
      }
    }
  }
  return squares;
}

// Draws the window once per driver frame against a `state` that the tests set up and inspect
// directly. Requests pile up in `sent` over all frames until `take` empties it, so a check after
// several frames covers every one of them.
class CyclopediaWindowTest : public ::testing::Test {
 protected:
  CyclopediaWindowTest() {
    state.open = true;
    driver.set_body([this] {
      std::vector<CyclopediaRequest> frame = draw_cyclopedia_window(state, pictures, CyclopediaClock::now());
      for (CyclopediaRequest& r : frame) sent.push_back(std::move(r));
    });
  }

  // Hands over what was collected and leaves `sent` empty, so the next check sees only later
  // requests.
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
  // Columns: three cards need 3 × 120 + 2 × 8 = 376, and a fourth would need 504, over 500; 632 is
  // exactly five cards with four gaps. Rows work the same with a height of 108: five need 572. Too
  // small, zero or negative room still gives one column and one row, so the page size is never
  // zero.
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
  // Page 2 of nine starts at card 18. With sixteen to a page, card 18 lies on page 18 / 16 = 1,
  // and twenty entries make two pages, which is the returned count. Pages are counted from 0 here
  // but shown from 1.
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
  // A negative wheel goes forward, a positive one back. A movement of exactly a tenth does
  // nothing, and the page stays within 0 to 2 for the three pages passed in, so the last two cases
  // do not move.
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
  // Clicking another column moves the sort and its arrow there, ascending. Clicking the same
  // column again only flips the direction; a third click returns to ascending rather than dropping
  // the sort.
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
  // The ranges start 12 in from the left, at 112, and the last one ends 12 before the right edge:
  // 100 + 542 − 12 = 630. The first column takes 192, the second a fixed 56 and the third 96.
  EXPECT_FLOAT_EQ(ranges[0].x1, 304);
  EXPECT_FLOAT_EQ(ranges[1].x1, 360);
  EXPECT_FLOAT_EQ(ranges[2].x1, 456);
  EXPECT_FLOAT_EQ(ranges[4].x1, 630);
  // A width of 100 is less than the padding and fixed columns need, so the free width is held at
  // zero and the first column collapses instead of turning negative.
  EXPECT_FLOAT_EQ(house_column_ranges(0, 100)[0].x1 - house_column_ranges(0, 100)[0].x0, 0);
}

// Copies the shown pairs into a vector, so that a whole summary compares with a literal list,
// including the number of pairs.
std::vector<SummaryPair> summary_of(const CyclopediaState& state) {
  const CyclopediaSummary summary = cyclopedia_summary(state);
  return {summary.shown().begin(), summary.shown().end()};
}

TEST(CyclopediaSummary, ReadsTheCurrentTabsFigures) {
  CyclopediaState state;
  // Rat has 5 of 5 kills and is complete, Wolf has 1 of 5, hence "1/2". No tasks are loaded, so
  // they read "0/0".
  state.bestiary = {bestiary_entry("Rat", 5, 5), bestiary_entry("Wolf", 1, 5)};
  EXPECT_EQ(summary_of(state), (std::vector<SummaryPair>{{"Bestiary:", "1/2"}, {"Tasks done:", "0/0"}}));
  state.tab = CyclopediaTab::Houses;
  // Until a house list has arrived the balance is unknown and reads "-", not 0.
  EXPECT_EQ(summary_of(state), (std::vector<SummaryPair>{{"Bank:", "-"}}));
  state.houses = towns_list(1);
  state.houses->bank_balance = 1234567;
  EXPECT_EQ(summary_of(state), (std::vector<SummaryPair>{{"Bank:", "1,234,567"}}));
  EXPECT_EQ(cyclopedia_tab_texts(state)[3].count, "(1 auctions)");
  state.tab = CyclopediaTab::Titles;
  EXPECT_EQ(summary_of(state), (std::vector<SummaryPair>{{"Title:", "none"}}));
  // The list's leading 2 matches the entry's own 2, and the summary shows that entry's name.
  state.titles = net::TitleList{2, {{2, "Hunter", "", true}}};
  EXPECT_EQ(summary_of(state), (std::vector<SummaryPair>{{"Title:", "Hunter"}}));
}

// [SECTION] The window, frame by frame

TEST_F(CyclopediaWindowTest, ClosedDrawsNothingAndAsksNothing) {
  state.open = false;
  // A selected creature with kills makes an open window ask for its page, so the silence checked
  // here comes from the window being closed.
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
  // With a single page both buttons leave the page at 0. Drawing an empty list does not request it
  // either.
  driver.click("Next >");
  driver.click("< Previous");
  EXPECT_EQ(state.bestiary_page, 0u);
  EXPECT_TRUE(take().empty());
}

TEST_F(CyclopediaWindowTest, FiltersThatLeaveNothingSaySo) {
  // With no kills, none can be complete. The list itself is not empty, which is why the text
  // speaks of the filters and not of loading.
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
  // The page size is worked out while drawing, from the room in the window. These two checks make
  // sure that a second page exists, or the clicks below would prove nothing.
  ASSERT_GT(state.bestiary_page_size, 0u);
  ASSERT_LT(state.bestiary_page_size, 60u);
  driver.click("Next >");
  EXPECT_EQ(state.bestiary_page, 1u);
  // All sixty are in progress and still fill several pages, so the return to page 0 comes from the
  // click, not from a shorter list.
  driver.click("In progress");
  EXPECT_EQ(state.bestiary_page, 0u);

  driver.click("Next >");
  ASSERT_EQ(state.bestiary_page, 1u);
  driver.click("Search creature... (e.g. rat, dragon)");
  // The lower-case text finds the capitalised names, so the search ignores case.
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
  // ImGui clears the wheel at the end of each frame, so it is set again before every frame that
  // should turn a page.
  driver.io().MouseWheel = -1.0f;
  driver.frame();
  EXPECT_EQ(state.bestiary_page, 1u);
  driver.io().MouseWheel = 1.0f;
  driver.frame();
  EXPECT_EQ(state.bestiary_page, 0u);
  // Away from the grid the wheel leaves the page.
  driver.move_pointer(5, 5);
  // Downwards from page 0 would turn the page over the grid; upwards would show nothing, as the
  // page is already the first.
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
  // No answer arrives in this test, so the page stays pending: later frames show "Loading..."
  // without sending the request again.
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
  // One page already held and one still awaited: Refresh must drop both. As no creature is
  // selected, only the two list requests go out and no page request follows them.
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
  // With no house list held, each click asks again, and for town 0, as no list has named a town
  // yet. Once a list is there, the tab's click asks for nothing, as the next test shows.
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
  // The list for town 1 is already held, so neither its tab nor its own town asks again.
  driver.click("Houses ");
  EXPECT_TRUE(take().empty());
  driver.click("Harbour");
  EXPECT_TRUE(take().empty());
  driver.click("Hillside");
  const std::vector<CyclopediaRequest> asked = take();
  ASSERT_EQ(kinds(asked), std::vector<std::uint8_t>{4});
  EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(asked[0].query).town_id, 2u);
  // The list held is still that of town 1, as nothing has answered the request for Hillside, so
  // Refresh asks for town 1.
  driver.click("Refresh");
  EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(take().at(0).query).town_id, 1u);

  EXPECT_TRUE(driver.has_widget("2 houses"));
  driver.click("BID");
  EXPECT_EQ(state.house_sort_column, 3);
  // The header is found by its current text, which carries the arrow after the first click.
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
  // The task spells the creature in lower case, yet "Rat" finds it. No page has arrived for the
  // creature, so both buttons work without one.
  pests.creatures = {"rat"};
  state.tasks = {pests};
  driver.frame(2);
  driver.click("Track kills");
  EXPECT_EQ(state.tracked_creatures, std::vector<std::string>{"Rat"});
  driver.click("Go to task");
  EXPECT_EQ(state.tab, CyclopediaTab::Tasks);
  EXPECT_EQ(state.selected_task, "Pests");
}

TEST_F(CyclopediaWindowTest, ItemIconsShrinkByThePacksDisplayScaleAsItemSlotsDo) {
  // The pack draws the gold lootbox (a kill-task reward) and item 3031 at half size; 3035 keeps its
  // whole box. The scales are set once for the whole test program.
  assets::offer_custom_display_scales({{5223, 0.5f}, {3031, 0.5f}});
  // Stops here if the scales did not take effect, since every size below depends on them.
  ASSERT_EQ(assets::custom_display_scale(5223), 0.5f);
  pictures.item_icons = [](std::uint16_t id) -> std::optional<ui::IconTexture> {
    return ui::IconTexture{item_texture(id)};
  };
  struct Case {
    CyclopediaTab tab;
    std::uint16_t item_id;
    float side;  // of the drawn square, against the box's
    float box;
  };
  state.bestiary = {bestiary_entry("Dragon", 5000)};
  state.selected_creature = "Dragon";
  net::BestiaryDetail dragon;
  dragon.name = "Dragon";
  dragon.stage = 3;
  dragon.loot = std::vector<net::LootEntry>{{3031, "gold coin", 50000, 100}, {3035, "platinum coin", 1000, 5}};
  // Storing the page directly gives the window its loot to draw without a reply to wait for.
  set_bestiary_detail(state, dragon);
  net::KillTask hunt;
  hunt.name = "Hunt";
  hunt.creatures = {"Dragon"};
  hunt.required_kills = 400;
  hunt.reward_text = "gold lootbox";
  state.tasks = {hunt};
  // A loot icon has a box of 24: at half scale 3031 is drawn 12 wide, while 3035 fills it. A `box`
  // of 0 marks the reward, whose size is measured from its widget instead.
  for (const Case& c : {Case{CyclopediaTab::Bestiary, 3031, 12, 24}, Case{CyclopediaTab::Bestiary, 3035, 24, 24},
                        Case{CyclopediaTab::Tasks, 5223, 0, 0}}) {
    state.tab = c.tab;
    driver.frame(2);
    const std::vector<ImVec4> squares = drawn_squares(item_texture(c.item_id));
    // Each texture must appear exactly once, so the square measured is surely the icon under test.
    ASSERT_EQ(squares.size(), 1u) << c.item_id;
    const ImVec4 s = squares[0];
    EXPECT_FLOAT_EQ(s.z - s.x, s.w - s.y) << c.item_id;
    if (c.box > 0) {
      EXPECT_FLOAT_EQ(s.z - s.x, c.side) << c.item_id;
      continue;
    }
    // The reward's box is as wide as the card allows; its centre is the row's, the square half of it.
    const test::WidgetRect box = driver.widget("Gold lootbox (hard task): tiered loot of these creatures");
    EXPECT_FLOAT_EQ(s.z - s.x, (box.max.x - box.min.x) / 2) << c.item_id;
    EXPECT_FLOAT_EQ((s.x + s.z) / 2, box.centre().x);
    EXPECT_FLOAT_EQ((s.y + s.w) / 2, box.centre().y);
  }
}

TEST_F(CyclopediaWindowTest, TheCloseButtonClosesIt) {
  driver.frame(2);
  driver.click("x");
  EXPECT_FALSE(state.open);
  // The click only clears `open`; a further frame is drawn to see the window gone.
  driver.frame();
  EXPECT_TRUE(driver.widgets().empty());
}

}  // namespace
}  // namespace kavra::app
