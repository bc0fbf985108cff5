// The market's two server events as the frame's drain applies them.

#include "app/commerce/market_events.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/app/commerce/market_fixtures.hpp"

namespace kavra::app {
namespace {

namespace fx = market_fixture;

// The `words` callback counts how often it is asked, which pins down when the automation text is
// consulted. Both data events and the offers that find no market leave the count alone, so it
// reaches 1 only with the offers applied to an open market.
TEST(MarketEvents, DataOpensOrRefreshesAndOffersNeedAnOpenMarket) {
  int asked = 0;
  const MarketAutoopenText words = [&] {
    ++asked;
    return std::optional<std::string>("select");
  };
  std::optional<MarketState> market;
  // True here means the event was the market's, not that it changed something: with no market open
  // the offers are dropped.
  EXPECT_TRUE(apply_market_event(market, net::ev::MarketOffers{{fx::item_offer(1, "Rope", 1, 1)}}, words));
  EXPECT_FALSE(market);
  EXPECT_EQ(asked, 0);

  EXPECT_TRUE(apply_market_event(market, net::ev::MarketData{fx::data(100)}, words));
  ASSERT_TRUE(market);
  EXPECT_EQ(market->tab, MarketTab::Buy);
  // The tab is moved off Buy by hand so a refresh can be told from a reopening: the second data
  // event replaces the balance and keeps Sell.
  market->tab = MarketTab::Sell;
  EXPECT_TRUE(apply_market_event(market, net::ev::MarketData{fx::data(70)}, words));
  EXPECT_EQ(market->tab, MarketTab::Sell);
  EXPECT_EQ(market->data.bank_balance, 70u);

  EXPECT_TRUE(apply_market_event(market, net::ev::MarketOffers{{fx::item_offer(1, "Rope", 1, 1)}}, words));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(market->offers.size(), 1u);
  EXPECT_EQ(market->selected_offer, 1u);
}

TEST(MarketEvents, UnsetWordsChangeNothingAndOtherEventsAreNotTheMarkets) {
  std::optional<MarketState> market = new_market_state(fx::data(100));
  EXPECT_TRUE(apply_market_event(market, net::ev::MarketOffers{{fx::item_offer(1, "Rope", 1, 1)}},
                                 [] { return std::optional<std::string>(); }));
  EXPECT_FALSE(market->selected_offer);
  // False tells the caller that the event is not one of the market's.
  EXPECT_FALSE(apply_market_event(market, net::ev::CoinBalance{}, {}));
}

}  // namespace
}  // namespace kavra::app
