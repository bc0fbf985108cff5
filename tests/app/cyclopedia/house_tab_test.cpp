// The Houses tab's rows and detail pane: time left, the bid amount, the reasons that block a bid,
// the label under the box and the preview floor without the toolkit; then the pane frame by frame
// (rows, bid, floor buttons, "Map", the preview).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/cyclopedia/house_bids.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Checks the house helpers as plain functions, then checks the same rules through the drawn
// window. The builders supply the data: one gives a two-floor house with a minimum bid of 1000,
// the other a list of three houses with 5000 gold in the bank. In the second part a fixture draws
// the window in each driver frame and keeps the requests that the draws return. A test clicks,
// then reads the shared state, the labels on screen or those requests.
net::HouseEntry house(std::uint32_t id, std::string name, net::HouseStatus status) {
  net::HouseEntry h;
  h.id = id;
  h.name = std::move(name);
  h.status = status;
  h.minimum_bid = 1000;
  h.seconds_left = 7200;
  // Smaller numbers are higher up: "^" goes from 7 to 6. The pane counts from 6, so floor 7 is
  // "Floor 2 of 2".
  h.lowest_floor = 6;
  h.highest_floor = 7;
  h.start_floor = 7;
  h.x1 = 100;
  h.y1 = 200;
  h.x2 = 104;
  h.y2 = 203;
  return h;
}

net::HouseList houses_list() {
  net::HouseList list;
  list.bank_balance = 5000;
  list.towns = {{1, "Harbour", 3, 0}};
  list.town = 1;
  net::HouseEntry owned = house(12, "Corner Loft", net::HouseStatus::Owned);
  owned.owner = "Maren";
  // The order matters: OneFloorHasNoFloorButtons edits the entry at index 1 and then clicks
  // "Cottage".
  list.houses = {house(10, "Harbour Flat", net::HouseStatus::Auction), house(11, "Cottage", net::HouseStatus::Free),
                 owned};
  return list;
}

// [SECTION] Without the toolkit

TEST(HouseBids, TimeLeftByTheLargestUnit) {
  struct Case {
    std::uint64_t seconds;
    std::string text;
  };
  // Units are tried on both sides of their limits, such as 3599 and 3600. Smaller parts are cut,
  // not rounded: 90061 seconds is 1 day, 1 hour, 1 minute and 1 second and gives "1d 1h".
  for (const Case& c : std::vector<Case>{{0, "Ended"},
                                         {59, "59s"},
                                         {60, "1m"},
                                         {3599, "59m"},
                                         {3600, "1h 0m"},
                                         {86399, "23h 59m"},
                                         {86400, "1d 0h"},
                                         {90061, "1d 1h"}}) {
    EXPECT_EQ(houses::format_time_left(c.seconds), c.text) << c.seconds;
  }
}

TEST(HouseBids, TheAmountIsTheDigitsOfTheText) {
  // The "k" is skipped and does not mean thousand: 1 and 500 join to 1500.
  EXPECT_EQ(houses::bid_amount("1k500"), 1500u);
  EXPECT_EQ(houses::bid_amount("gold"), std::nullopt);
  EXPECT_EQ(houses::bid_amount(""), std::nullopt);
  EXPECT_EQ(houses::bid_amount("18446744073709551615"), 18446744073709551615u);
  // One more than the largest 64-bit value gives no amount instead of wrapping round to 0.
  EXPECT_EQ(houses::bid_amount("18446744073709551616"), std::nullopt);
}

TEST(HouseBids, TheButtonTakesMinimumToBankAndTheLabelSaysWhy) {
  struct Case {
    std::optional<std::uint64_t> amount;
    bool allowed;
    houses::BidLabel label;
  };
  // Both limits, 1000 and 5000, are allowed. 999 and a missing amount give the same text, but only
  // the typed 999 changes the colour.
  for (const Case& c : std::vector<Case>{{1000, true, {"Bank: 5,000 gold.", 0xff8a8a8a}},
                                         {5000, true, {"Bank: 5,000 gold.", 0xff8a8a8a}},
                                         {999, false, {"At least 1,000 gold.", 0xff7a9ad9}},
                                         {5001, false, {"Your bank has 5,000 gold.", 0xff7a9ad9}},
                                         {std::nullopt, false, {"At least 1,000 gold.", 0xff8a8a8a}}}) {
    EXPECT_EQ(houses::bid_allowed(std::nullopt, c.amount, 1000, 5000), c.allowed);
    EXPECT_EQ(houses::bid_label(c.amount, 1000, 5000), c.label);
  }
  // 2000 lies between 1000 and 5000, so only the blocking reason can refuse it.
  EXPECT_FALSE(houses::bid_allowed("You hold the leading bid.", 2000, 1000, 5000));
}

TEST(HouseBids, TheFirstBlockingReasonApplies) {
  const net::HouseEntry auction = house(10, "a", net::HouseStatus::Auction);
  net::HouseList list;
  EXPECT_EQ(houses::bid_block_reason(list, auction, 60), std::nullopt);
  EXPECT_EQ(houses::bid_block_reason(list, auction, 0), "This auction has ended.");
  list.leading_auction = 10;
  EXPECT_EQ(houses::bid_block_reason(list, auction, 60), std::nullopt);
  // Leading this very auction, 10, did not block a bid; leading another one, 11, does.
  list.leading_auction = 11;
  EXPECT_EQ(houses::bid_block_reason(list, auction, 60), "You already lead another auction.");
  net::HouseEntry mine = auction;
  // leading_auction is still 11, so two reasons hold at once and the lead on this house must win.
  mine.you_lead = true;
  EXPECT_EQ(houses::bid_block_reason(list, mine, 60), "You hold the leading bid.");
  // Now three reasons hold, and owning a house comes before the other two.
  list.owned_house = 3;
  EXPECT_EQ(houses::bid_block_reason(list, mine, 60), "You already own a house.");
}

TEST(HouseBids, ThePreviewFloorIsTheChoiceForThatHouseOnly) {
  CyclopediaState state;
  net::HouseEntry h = house(10, "a", net::HouseStatus::Free);
  EXPECT_EQ(houses::preview_floor_of(state, h), 7);
  // 9 lies outside floors 6 to 7, so the preview falls back to lowest_floor, 6. Clamping to the
  // nearest floor would give 7 and fail here.
  h.start_floor = 9;
  EXPECT_EQ(houses::preview_floor_of(state, h), 6);
  // A choice carries its house id. This one belongs to house 11, so house 10 keeps its fallback of
  // 6.
  state.preview_floor = std::pair<std::uint32_t, std::uint8_t>{11, 7};
  EXPECT_EQ(houses::preview_floor_of(state, h), 6);
  state.preview_floor = std::pair<std::uint32_t, std::uint8_t>{10, 7};
  EXPECT_EQ(houses::preview_floor_of(state, h), 7);
}

// [SECTION] The pane, frame by frame

class HouseTabTest : public ::testing::Test {
 protected:
  HouseTabTest() {
    state.open = true;
    state.tab = CyclopediaTab::Houses;
    driver.set_body([this] {
      for (CyclopediaRequest& r : draw_cyclopedia_window(state, pictures, received)) sent.push_back(std::move(r));
    });
    set_house_list(state, houses_list(), received);
  }

  // Runs one more frame after the click, so that the labels a test looks for come from the pane of
  // the new selection.
  void click_row(std::string_view name) {
    driver.click(name);
    driver.frame();
  }

  test::UiDriver driver;
  CyclopediaState state;
  CyclopediaPictures pictures = no_cyclopedia_pictures();
  // The list's arrival and each draw get this same time point, so no time runs off the auction:
  // 7200 seconds stay "2h 0m", where 7199 would be "1h 59m".
  CyclopediaClock::time_point received = CyclopediaClock::now();
  // Nothing empties this during a test, so its size counts the requests since the start.
  std::vector<CyclopediaRequest> sent;
};

TEST_F(HouseTabTest, RowsShowStatusAndAClickSelects) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Select a house to see it and bid."));
  EXPECT_TRUE(driver.has_widget("Free"));
  EXPECT_TRUE(driver.has_widget("min 1,000"));
  EXPECT_TRUE(driver.has_widget("2h 0m"));
  EXPECT_TRUE(driver.has_widget("Maren"));
  click_row("Cottage");
  EXPECT_EQ(state.selected_house, 11u);
  EXPECT_TRUE(driver.has_widget("Open auction"));
  EXPECT_TRUE(driver.has_widget("Free, no bids yet"));
}

TEST_F(HouseTabTest, BidSendsTheTypedAmount) {
  driver.frame(2);
  click_row("Harbour Flat");
  EXPECT_EQ(state.bid_text, "1000");
  EXPECT_TRUE(driver.has_widget("Bank: 5,000 gold."));
  driver.click("Gold");
  // The typing lands after the 1000 that selecting the house put in the box. "1000k5" reads as
  // 10005, more than the bank's 5000, so the next click on "Bid" must send nothing.
  driver.type_text("k5");
  driver.frame(2);
  EXPECT_EQ(state.bid_text, "1000k5");
  EXPECT_TRUE(driver.has_widget("Your bank has 5,000 gold."));
  driver.click("Bid");
  EXPECT_TRUE(sent.empty());
  state.bid_text = "2k000";
  driver.frame(2);
  driver.click("Bid");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 5);
  const auto& bid = std::get<net::cyclopedia_query::BidOnHouse>(sent[0].query);
  EXPECT_EQ(bid.house_id, 10u);
  EXPECT_EQ(bid.amount, 2000u);
}

TEST_F(HouseTabTest, AnOwnedHouseHasNoForm) {
  driver.frame(2);
  click_row("Corner Loft");
  EXPECT_TRUE(driver.has_widget("This house has an owner. Only houses without one are auctioned."));
  EXPECT_FALSE(driver.has_widget("YOUR BID"));
}

TEST_F(HouseTabTest, FloorButtonsStopAtTheEndsAndMapSendsNothing) {
  driver.frame(2);
  click_row("Cottage");
  EXPECT_TRUE(driver.has_widget("Floor 2 of 2"));
  EXPECT_TRUE(driver.has_widget("Drawing..."));
  // Floor 7 is already the last one, so "v" does not even store a choice.
  driver.click("v");
  EXPECT_FALSE(state.preview_floor);
  driver.click("^");
  EXPECT_EQ(state.preview_floor, (std::pair<std::uint32_t, std::uint8_t>{11, 6}));
  EXPECT_TRUE(driver.has_widget("Floor 1 of 2"));
  driver.click("^");
  EXPECT_EQ(state.preview_floor->second, 6);
  driver.click("Map");
  // One entry in all: the three floor clicks before "Map" added none. The area carries the chosen
  // floor 6, not the start floor 7.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, 9);
  EXPECT_EQ(sent[0].map_area, (CyclopediaMapArea{100, 200, 104, 203, 6}));

  // The picture of this house and floor replaces "Drawing...".
  pictures.house_preview = HousePreviewImage{reinterpret_cast<ImTextureID>(std::uintptr_t{1}), 11, 6, 160, 128};
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("Drawing..."));
  // The choice is still floor 6, so a picture of floor 7 no longer matches, although the house
  // does.
  pictures.house_preview->floor = 7;
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Drawing..."));
}

TEST_F(HouseTabTest, OverThePictureTheFloorButtonsAndMapStillTakeTheClick) {
  driver.frame(2);
  click_row("Cottage");
  pictures.house_preview = HousePreviewImage{reinterpret_cast<ImTextureID>(std::uintptr_t{1}), 11, 7, 160, 128};
  driver.frame(2);
  ASSERT_FALSE(driver.has_widget("Drawing..."));
  driver.click("^");
  EXPECT_EQ(state.preview_floor, (std::pair<std::uint32_t, std::uint8_t>{11, 6}));
  // The picture has to follow the chosen floor, or "Drawing..." would come back and the next click
  // would not be over a picture.
  pictures.house_preview->floor = 6;
  driver.frame(2);
  driver.click("v");
  EXPECT_EQ(state.preview_floor, (std::pair<std::uint32_t, std::uint8_t>{11, 7}));
  pictures.house_preview->floor = 7;
  driver.frame(2);
  driver.click("Map");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].map_area, (CyclopediaMapArea{100, 200, 104, 203, 7}));
}

TEST_F(HouseTabTest, OneFloorHasNoFloorButtons) {
  // With lowest_floor at 6 this leaves a single floor. start_floor moves too, to stay within the
  // range.
  state.houses->houses[1].highest_floor = 6;
  state.houses->houses[1].start_floor = 6;
  driver.frame(2);
  click_row("Cottage");
  EXPECT_FALSE(driver.has_widget("^"));
  EXPECT_FALSE(driver.has_widget("Floor 1 of 1"));
  EXPECT_TRUE(driver.has_widget("Map"));
}

}  // namespace
}  // namespace kavra::app
