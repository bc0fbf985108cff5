// The market state's refreshes from the server, its purchase settling and the development words.

#include "app/commerce/market_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/commerce/market_fixtures.hpp"

namespace kavra::app {
namespace {

namespace fx = market_fixture;

// Flattens the status to one optional text, so a test compares it directly with a string or with
// `nullopt` for no notice.
std::optional<std::string> notice(const MarketState& state) {
  if (!state.status) return std::nullopt;
  return state.status->text;
}

TEST(MarketData, DepotSourceKeptOnlyWhileTheDepotListIsEqual) {
  const std::vector<net::MarketItem> depot{fx::item("Sword", 2), fx::item("Shield", 1)};
  MarketState state = new_market_state(fx::data(100, depot));
  // A depot source is an index into the depot list, here 1 for the Shield. It therefore means
  // something only as long as that list stays the same.
  select_sell_source(state, sell_source::DepotItem{1});
  apply_market_data(state, fx::data(50, depot));
  EXPECT_EQ(state.sell_source, SellSource{sell_source::DepotItem{1}});
  EXPECT_EQ(state.data.bank_balance, 50u);

  std::vector<net::MarketItem> changed = depot;
  // The changed item is the Sword at index 0, not the selected Shield. The selection is dropped
  // all the same, since the lists are compared as a whole.
  changed[0].rarity = 2;
  apply_market_data(state, fx::data(50, changed));
  EXPECT_EQ(state.sell_source, SellSource{sell_source::None{}});

  // The coins source holds no index, so even an empty depot leaves it selected.
  select_sell_source(state, sell_source::Coins{});
  apply_market_data(state, fx::data(50, {}));
  EXPECT_EQ(state.sell_source, SellSource{sell_source::Coins{}});
}

TEST(MarketData, OfferCreationAnnouncedOnlyWhenTheOwnOffersGrew) {
  MarketState state = new_market_state(fx::data(100, {}, {fx::coin_offer(1, 5, 5)}));
  state.price_text = "40";
  state.awaiting_offer = true;
  // One own offer before and one after: nothing was created. The wait still ends, without a
  // notice, and the typed price stays for another try.
  state.offers_before = 1;
  apply_market_data(state, fx::data(100, {}, {fx::coin_offer(1, 5, 5)}));
  EXPECT_FALSE(state.awaiting_offer);
  EXPECT_FALSE(notice(state));
  EXPECT_EQ(state.price_text, "40");

  state.awaiting_offer = true;
  // Two own offers against the one counted before, so the creation is announced and the price
  // field is emptied.
  apply_market_data(state, fx::data(100, {}, {fx::coin_offer(1, 5, 5), fx::coin_offer(2, 5, 5)}));
  EXPECT_FALSE(state.awaiting_offer);
  EXPECT_EQ(notice(state), "Offer created! See it in My offers.");
  EXPECT_EQ(state.price_text, "");
}

TEST(MarketOffers, SelectionThatLeftTheListIsCleared) {
  MarketState state = new_market_state(fx::data(100));
  apply_market_offers(state, {fx::item_offer(1, "Rope", 1, 1), fx::item_offer(2, "Torch", 1, 1)});
  state.selected_offer = 2;
  // The selection is an offer id, not a row: offer 2 moves from the second place to the first and
  // stays selected.
  apply_market_offers(state, {fx::item_offer(2, "Torch", 1, 1)});
  EXPECT_EQ(state.selected_offer, 2u);
  apply_market_offers(state, {fx::item_offer(1, "Rope", 1, 1)});
  EXPECT_FALSE(state.selected_offer);
  EXPECT_EQ(state.offers.size(), 1u);
}

// A purchase is settled by the offer list together with the bank balance: an offer can vanish for
// other reasons than the player's purchase.
TEST(MarketOffers, PurchaseSettledByTheOfferListAndTheBank) {
  struct Case {
    const char* name;
    bool coins;
    std::vector<net::MarketOffer> list_after;
    std::uint64_t bank_before_list;               // the data already in when the list comes
    std::optional<std::uint64_t> bank_next_data;  // the next data's balance, if one comes
    std::optional<std::string> expected;
  };
  // The pending purchase starts from 10 units at 10 gold with 1000 in the bank. In the first case
  // 6 units are left and 960 is at least one unit's price below 1000, so the list settles it at
  // once. A vanished offer with the bank still at 1000 waits for the next data: 990 is a full unit
  // less and counts as bought, 995 is not. An offer still listed with all 10 units ends the wait
  // silently, and the later fall to 900 announces nothing.
  const Case cases[] = {
      {"shrank, bank already lower",
       false,
       {fx::item_offer(7, "Rope", 6, 10)},
       960,
       std::nullopt,
       "Bought! The item was delivered to your depot."},
      {"gone, then data lower", true, {}, 1000, 990, "Bought! The coins were added to your account."},
      {"gone, then data unchanged", false, {}, 1000, 1000, "The purchase did not go through."},
      {"gone, then lower by less than a unit", false, {}, 1000, 995, "The purchase did not go through."},
      {"still listed in full", false, {fx::item_offer(7, "Rope", 10, 10)}, 1000, 900, std::nullopt},
  };
  for (const Case& c : cases) {
    MarketState state = new_market_state(fx::data(1000));
    state.pending_buy = PendingBuy{7, c.coins, 10, 1000, 10};
    // Set before the list is applied, to stand for bank data that arrived ahead of it.
    state.data.bank_balance = c.bank_before_list;
    apply_market_offers(state, c.list_after);
    if (c.bank_next_data) apply_market_data(state, fx::data(*c.bank_next_data));
    EXPECT_EQ(notice(state), c.expected) << c.name;
    EXPECT_FALSE(state.pending_buy) << c.name;
  }
}

TEST(MarketAutoopen, WordsPresetTheWindow) {
  // Each check starts from its own state, because the words change the tab, source, selection and
  // texts that the next check would otherwise inherit.
  const auto fresh = [] {
    MarketState state = new_market_state(fx::data(100, {fx::item("Sword", 3)}));
    state.data.coin_balance = 1200;
    apply_market_offers(state, {fx::item_offer(4, "Rope", 8, 2), fx::item_offer(5, "Torch", 1, 1)});
    return state;
  };
  MarketState sell = fresh();
  market_autoopen(sell, "sell");
  EXPECT_EQ(sell.tab, MarketTab::Sell);
  // With no source chosen, "sell" takes the first depot item, its whole count of 3 as the amount,
  // and a preset price.
  EXPECT_EQ(sell.sell_source, SellSource{sell_source::DepotItem{0}});
  EXPECT_EQ(sell.amount_text, "3");
  EXPECT_EQ(sell.price_text, "1500");

  MarketState coins = fresh();
  market_autoopen(coins, "sell coins");
  EXPECT_EQ(coins.sell_source, SellSource{sell_source::Coins{}});
  // For coins the amount is the whole coin balance, 1200 here, and the preset price differs from
  // that of an item.
  EXPECT_EQ(coins.amount_text, "1200");
  EXPECT_EQ(coins.price_text, "500");

  // A source and a price already set are the player's and survive the word.
  MarketState kept = fresh();
  select_sell_source(kept, sell_source::Coins{});
  kept.price_text = "7";
  market_autoopen(kept, "sell");
  EXPECT_EQ(kept.sell_source, SellSource{sell_source::Coins{}});
  EXPECT_EQ(kept.price_text, "7");

  MarketState mine = fresh();
  market_autoopen(mine, "mine");
  EXPECT_EQ(mine.tab, MarketTab::MyOffers);

  MarketState upper = fresh();
  // Words are matched by case: neither "SELL" nor "Select" is recognised, so the window stays on
  // Buy with nothing selected.
  market_autoopen(upper, "SELL Select");
  EXPECT_EQ(upper.tab, MarketTab::Buy);
  EXPECT_FALSE(upper.selected_offer);

  MarketState confirm = fresh();
  // "select" picks the first listed offer, number 4, and "confirm" then opens its confirmation
  // with all 8 units. Without a selection, as in the last check below, "confirm" does nothing.
  market_autoopen(confirm, "select,confirm");
  EXPECT_EQ(confirm.selected_offer, 4u);
  EXPECT_EQ(confirm.confirm_offer, 4u);
  EXPECT_EQ(confirm.buy_amount_text, "8");

  MarketState no_selection = fresh();
  market_autoopen(no_selection, "confirm");
  EXPECT_FALSE(no_selection.confirm_offer);
}

TEST(MarketConfirmation, OpeningPresetsTheWholeAmount) {
  MarketState state = new_market_state(fx::data(100));
  apply_market_offers(state, {fx::coin_offer(3, 1234, 2)});
  open_buy_confirmation(state, 3);
  EXPECT_EQ(state.confirm_offer, 3u);
  EXPECT_EQ(state.buy_amount_text, "1234");
  // Offer 99 is not in the list, so there is no amount to preset and the text falls back to "1"
  // instead of keeping "1234".
  open_buy_confirmation(state, 99);
  EXPECT_EQ(state.buy_amount_text, "1");
}

}  // namespace
}  // namespace kavra::app
