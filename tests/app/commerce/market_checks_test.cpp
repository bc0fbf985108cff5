// The Sell form's check, the Buy tab's search and the buy confirmation's amount.

#include "app/commerce/market_checks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/commerce/market_columns.hpp"
#include "tests/app/commerce/market_fixtures.hpp"

namespace kavra::app {
namespace {

namespace fx = market_fixture;

// One state of the Sell form and what its check must return. The numbers are compared for refused
// offers too, and no error means that the offer may be made.
struct SellCase {
  const char* name;
  SellSource source;
  std::uint32_t coins;
  std::uint64_t bank;
  std::uint8_t active;
  std::uint8_t limit;
  std::string amount;
  std::string price;
  std::optional<std::string> error;
  std::uint64_t expect_amount;
  std::uint64_t expect_price;
  std::uint64_t expect_fee;
};

TEST(MarketSellCheck, NumbersFeesAndRefusalsInOrder) {
  using sell_source::Coins;
  using sell_source::DepotItem;
  using sell_source::None;
  // The fee is 1% of amount × price, rounded down, but at least 20: 1999 gives 19 and so 20, 2100
  // gives 21, and 999,999,999 gives 9,999,999. A refusal over the source, amount or price leaves
  // the fee at 0, while one over the offer limit or the bank still reports it. Where several
  // things are wrong the earlier check answers, as with an empty amount and an empty price.
  const SellCase cases[] = {
      {"fee of 1999", DepotItem{0}, 0, 10'000, 0, 0, "1", "1999", std::nullopt, 1, 1999, 20},
      {"fee of 2100", DepotItem{0}, 0, 10'000, 0, 0, "3", "700", std::nullopt, 3, 700, 21},
      {"thirteen digits cap the price", DepotItem{0}, 0, 1'000'000'000, 0, 0, "1", "1234567890123", std::nullopt, 1,
       999'999'999, 9'999'999},
      {"plus sign", DepotItem{0}, 0, 100, 0, 0, "1", "+5", std::nullopt, 1, 5, 20},
      {"minus sign", DepotItem{0}, 0, 100, 0, 0, "1", "-5", "Choose a price.", 1, 0, 0},
      {"letter", DepotItem{0}, 0, 100, 0, 0, "1", "a", "Choose a price.", 1, 0, 0},
      {"lone plus", DepotItem{0}, 0, 100, 0, 0, "1", "+", "Choose a price.", 1, 0, 0},
      {"amount capped", DepotItem{0}, 0, 100, 0, 0, "99", "1", std::nullopt, 5, 1, 20},
      {"no source", None{}, 0, 100, 0, 0, "1", "5", "Pick an item from your depot.", 0, 5, 0},
      {"depot index outside", DepotItem{7}, 0, 100, 0, 0, "1", "5", "Pick an item from your depot.", 0, 5, 0},
      {"coins with balance 0", Coins{}, 0, 100, 0, 0, "1", "5", "You have no Pelmora Coins to sell.", 0, 5, 0},
      {"coin amount 0", Coins{}, 50, 100, 0, 0, "0", "5", "Choose how many coins to sell.", 0, 5, 0},
      {"item amount 0 before price 0", DepotItem{0}, 0, 100, 0, 0, "", "", "Choose how many to sell.", 0, 0, 0},
      {"at the limit", DepotItem{0}, 0, 100, 3, 3, "1", "5", "You already have 3 active offers (the limit).", 1, 5, 20},
      {"no limit with 0", DepotItem{0}, 0, 100, 200, 0, "1", "5", std::nullopt, 1, 5, 20},
      {"bank below the fee", Coins{}, 50, 19, 0, 0, "1", "5", "Not enough gold in your bank for the fee.", 1, 5, 20},
  };
  for (const SellCase& c : cases) {
    // The depot holds a single stack of five, so an amount of 99 is capped to 5 and index 7 points
    // outside it.
    MarketState state = new_market_state(fx::data(c.bank, {fx::item("Sword", 5)}));
    state.data.coin_balance = c.coins;
    state.data.active_offers = c.active;
    // A limit of 0 means no limit, which is why 200 active offers pass in one row while 3 of 3 are
    // refused in another.
    state.data.offer_limit = c.limit;
    state.sell_source = c.source;
    state.amount_text = c.amount;
    state.price_text = c.price;
    const SellOfferCheck check = check_sell_offer(state);
    EXPECT_EQ(check.error, c.error) << c.name;
    EXPECT_EQ(check.amount, c.expect_amount) << c.name;
    EXPECT_EQ(check.price, c.expect_price) << c.name;
    // The total follows from the two checked numbers even when the offer is refused, so it is 0
    // whenever either of them is.
    EXPECT_EQ(check.total, c.expect_amount * c.expect_price) << c.name;
    EXPECT_EQ(check.fee, c.expect_fee) << c.name;
  }
}

TEST(MarketSellCheck, DepotEntryOfCountZeroOffersOne) {
  MarketState state = new_market_state(fx::data(100, {fx::item("Torch", 0)}));
  // Choosing the source through this function also fills in the amount text. The table above sets
  // the source directly and writes the text itself.
  select_sell_source(state, sell_source::DepotItem{0});
  EXPECT_EQ(state.amount_text, "1");
  state.price_text = "5";
  const SellOfferCheck check = check_sell_offer(state);
  EXPECT_EQ(check.available, 1u);
  EXPECT_EQ(check.amount, 1u);
  EXPECT_FALSE(check.error);
}

TEST(MarketSearch, NeedleMatchesNamesAndCategoryNames) {
  // The needle is trimmed and put in lower case once; the names are then compared without regard
  // to case, as "SWORDFISH" shows.
  const std::string needle = market_search_needle("  SWORD ");
  EXPECT_EQ(needle, "sword");
  EXPECT_TRUE(market_item_matches(needle, fx::item_offer(1, "Club of Might", 1, 1, 6)));  // the "Swords" category
  EXPECT_TRUE(market_item_matches(needle, fx::item_offer(2, "Broadsword", 1, 1, 0)));
  EXPECT_TRUE(market_item_matches(needle, fx::item_offer(3, "SWORDFISH", 1, 1, 0)));
  EXPECT_FALSE(market_item_matches(needle, fx::item_offer(4, "Axe", 1, 1, 7)));
  EXPECT_FALSE(market_item_matches(needle, fx::coin_offer(5, 10, 1)));
  EXPECT_TRUE(market_item_matches(market_search_needle("coins"), fx::coin_offer(5, 10, 1)));
  // An empty needle filters nothing out.
  EXPECT_TRUE(market_item_matches(market_search_needle(""), fx::item_offer(4, "Axe", 1, 1, 7)));
  // A category beyond the table reads as "Others".
  EXPECT_TRUE(market_item_matches(market_search_needle("others"), fx::item_offer(6, "Thing", 1, 1, 40)));
}

TEST(MarketBuyAmount, ReadCappedAndChecked) {
  const net::MarketOffer offer = fx::item_offer(1, "Rope", 500, 10);
  struct Case {
    std::string text;
    std::uint64_t bank;
    std::uint64_t amount;
    std::optional<std::string> error;
  };
  // The offer has 500 pieces at 10 gold. An amount of 600 is capped to 500 and costs 5,000, while
  // 11 pieces cost 110 against 100 in the bank. The twenty nines do not fit into 64 bits and read
  // as 0, not as the capped amount.
  const Case cases[] = {
      {"3", 100, 3, std::nullopt},
      {"+3", 100, 3, std::nullopt},
      {"600", 100'000, 500, std::nullopt},
      {"11", 100, 11, "Not enough gold in your bank."},
      {"", 100, 0, "Choose how many to buy."},
      {"0", 100, 0, "Choose how many to buy."},
      {"+", 100, 0, "Choose how many to buy."},
      {"99999999999999999999", 100, 0, "Choose how many to buy."},
  };
  for (const Case& c : cases) {
    const BuyAmountCheck check = check_buy_amount(c.text, offer, c.bank);
    EXPECT_EQ(check.amount, c.amount) << c.text;
    EXPECT_EQ(check.error, c.error) << c.text;
  }
  // A total beyond 64 bits stands as the largest value and is never affordable.
  const BuyAmountCheck huge = check_buy_amount("2", fx::coin_offer(2, 5, 1ull << 63), ~0ull - 1);
  EXPECT_EQ(huge.total, ~0ull);
  EXPECT_EQ(huge.error, "Not enough gold in your bank.");
}

TEST(MarketBuyAmount, FieldSettlesOnDigitsWithinTheOffer) {
  const struct {
    std::string typed;
    // A value above the offer is replaced by the offer's amount, and the letter is dropped.
    // Leading zeros stay because their value, 12, is within the offer, and an empty field stays
    // empty so that it can be typed into.
    std::string settled;
  } cases[] = {{"9999", "500"}, {"1234567890123", "500"}, {"12a", "12"}, {"000000000012", "000000000012"}, {"", ""}};
  for (const auto& c : cases) {
    std::string text = c.typed;
    settle_buy_amount_text(text, 500);
    EXPECT_EQ(text, c.settled) << c.typed;
  }
}

TEST(MarketColumns, FlexibleWidthSplitsBetweenItemAndSeller) {
  // The arguments are the left edge and the width. The fixed columns take 48 + 92 + 92 + 44 = 276,
  // and the 280 left for item and seller are split 5 to 3 into 175 and 105.
  const auto buy = buy_table_columns(100, 580);
  EXPECT_FLOAT_EQ(buy[0].x0, 100);
  EXPECT_FLOAT_EQ(buy[0].x1 - buy[0].x0, 175);
  EXPECT_FLOAT_EQ(buy[4].x1 - buy[4].x0, 105);
  EXPECT_FLOAT_EQ(buy[5].x1, 100 + 175 + 48 + 92 + 92 + 105 + 44);
  // A table too narrow for its fixed columns gives the item column a width of 0 instead of a
  // negative one.
  EXPECT_FLOAT_EQ(buy_table_columns(0, 100)[0].x1, 0);
  const auto mine = my_offers_columns(16, 980);
  EXPECT_FLOAT_EQ(mine[0].x1 - mine[0].x0, 464);
  // The last column ends 32 short of the full width: 980 - 32 = 948.
  EXPECT_FLOAT_EQ(mine[5].x1, 16 + 948);
}

}  // namespace
}  // namespace kavra::app
