/*
 * Feeds hand-built message bodies to the market, store, coin package and Pix parsers and compares
 * the decoded events with expected values. Bodies come from shared test builders, or from an
 * inline WireBuilder when a case needs particular bytes. read_payload gives the typed event, which
 * is asserted before it is dereferenced, while run_reader serves the cases where parsing must
 * yield nothing. Tests that inspect warnings create their CaptureLog before parsing, so that it
 * sees what the parser logs.
 */
#include "net/market_reader.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "net/events.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

using test::read_payload;
using test::run_reader;
using test::WireBuilder;

// Only the id varies. The other values must match the items in the shared market bodies, because
// offers and depot entries are compared as whole items.
MarketItem sample_item(std::uint16_t item_id) { return MarketItem{"sword", "second", "third", item_id, 5, 3, 2}; }

// ---- Market ----------------------------------------------------------------------------------

TEST(MarketOffers, CountZeroIsAnEmptyList) {
  auto offers = read_payload<ev::MarketOffers>(parse_market_offers, WireBuilder().u16(0));
  ASSERT_TRUE(offers);
  EXPECT_TRUE(offers->offers.empty());
}

TEST(MarketOffers, AnItemOfferCarriesItsItemAndACoinOfferItsCoins) {
  auto offers = read_payload<ev::MarketOffers>(parse_market_offers, test::market_offers_body());
  ASSERT_TRUE(offers);
  ASSERT_EQ(offers->offers.size(), 2u);
  // The 0 after the item is the coin amount, which an item offer leaves at zero.
  EXPECT_EQ(offers->offers[0], (MarketOffer{901, sample_item(3264), 0, 400, "Ada", 1'700'000'000, true}));
  // The coin offer holds 4 bytes of coins where the item would be, and no item.
  EXPECT_EQ(offers->offers[1], (MarketOffer{902, std::nullopt, 250, 35, "Bo", 1'700'000'500, false}));
}

TEST(MarketOffers, AnUnknownKindWarnsWithTheOfferIdAndYieldsNoEvent) {
  log::CaptureLog capture;
  WireBuilder w;
  // The first offer is valid, so the missing event shows that one bad kind discards the whole list
  // and not just its own entry.
  w.u16(2);
  w.u32(902).u8(1).u32(250).u64(35).str("Bo").u32(1'700'000'500).u8(0);  // a complete coin offer
  w.u32(903).u8(2).u32(250).u64(35).str("Cy").u32(1'700'000'500).u8(0);  // kind 2
  EXPECT_FALSE(run_reader(parse_market_offers, w).has_value());
  const auto records = capture.records();
  // Exactly one record also shows that the valid offer 902 logs nothing.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_net::cyclopedia");
  EXPECT_EQ(records[0].message, "market offer 903: unknown kind 2");
}

TEST(MarketData, ReadsBalancesDepotAndOffers) {
  auto data = read_payload<ev::MarketData>(parse_market_data, test::market_data_body());
  ASSERT_TRUE(data);
  const MarketData& d = data->data;
  EXPECT_EQ(d.bank_balance, 123'456u);
  EXPECT_EQ(d.coin_balance, 250u);
  EXPECT_EQ(d.active_offers, 2);
  EXPECT_EQ(d.offer_limit, 10);
  EXPECT_EQ(d.depot_town, "Vessa");
  EXPECT_EQ(d.depot_items, std::vector<MarketItem>{sample_item(3264)});
  EXPECT_EQ(d.offers.size(), 2u);
}

TEST(MarketData, AnOfferLimitOfZeroIsDeliveredAsIs) {
  WireBuilder w;
  // The last two u16 zeros are the depot count and the offer count, so the body is complete and
  // holds no entries.
  w.u64(1).u32(2).u8(0).u8(0).str("Vessa").u16(0).u16(0);
  auto data = read_payload<ev::MarketData>(parse_market_data, w);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data.offer_limit, 0);
}

TEST(MarketData, FailsWhenItsOffersFail) {
  const auto whole = test::market_data_body();
  // Dropping the final byte cuts the last offer short. The balances and depot read before it are
  // not delivered on their own.
  EXPECT_FALSE(run_reader(parse_market_data, test::ByteVec(whole.begin(), whole.end() - 1)).has_value());

  log::CaptureLog capture;
  WireBuilder w;
  w.u64(1).u32(2).u8(0).u8(0).str("Vessa").u16(0);
  // One offer, id 5, kind 9, and then the body ends. The warning can therefore only appear if the
  // kind is judged before the later fields are read.
  w.u16(1).u32(5).u8(9);
  EXPECT_FALSE(run_reader(parse_market_data, w).has_value());
  EXPECT_TRUE(capture.contains("market offer 5: unknown kind 9"));
}

// ---- Store -----------------------------------------------------------------------------------

TEST(StoreOffers, KindsAboveThreeReadAsZero) {
  // Unlike an unknown market kind, an out-of-range store kind costs neither the message nor the
  // offer: both entries arrive.
  auto store = read_payload<ev::StoreOffers>(parse_store_offers, test::store_offers_body());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->offers.vip_until, 1'800'000'000u);
  ASSERT_EQ(store->offers.offers.size(), 2u);
  EXPECT_EQ(store->offers.offers[0], (StoreOffer{"Services", "Name change", "A new name.", 250, 5, 3043, 2}));
  EXPECT_EQ(store->offers.offers[1].kind, 0);  // sent as 7
}

TEST(StoreOffers, CountZeroStillCarriesTheVipTime) {
  auto store = read_payload<ev::StoreOffers>(parse_store_offers, WireBuilder().u32(99).u8(0));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->offers.vip_until, 99u);
  EXPECT_TRUE(store->offers.offers.empty());
}

TEST(StoreStatusAndSendCoins, AnyNonZeroSuccessByteIsSuccess) {
  struct Case {
    std::uint8_t byte;
    bool success;
  };
  // The two messages share one body layout, so each byte goes through both parsers. The values 2
  // and 255 would expose a parser that compares with 1.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{255, true}}) {
    auto status = read_payload<ev::StoreStatus>(parse_store_status, test::store_status_body(c.byte));
    ASSERT_TRUE(status);
    // The cast makes a failure print the byte as a number instead of a character.
    EXPECT_EQ(status->status, (StoreStatus{"Thank you!", c.success})) << int(c.byte);
    auto coins = read_payload<ev::SendCoinsResult>(parse_send_coins_result, test::store_status_body(c.byte));
    ASSERT_TRUE(coins);
    EXPECT_EQ(coins->status, (StoreStatus{"Thank you!", c.success})) << int(c.byte);
  }
}

// ---- Coin packages and Pix -------------------------------------------------------------------

TEST(CoinPackages, ReadsEachPackage) {
  auto packages = read_payload<ev::CoinPackages>(parse_coin_packages, test::coin_packages_body());
  ASSERT_TRUE(packages);
  EXPECT_EQ(packages->packages, (std::vector<CoinPackage>{{250, 1990, 1}, {750, 4990, 2}}));
}

TEST(PixPayment, KnownStatesAreDeliveredUnchanged) {
  for (std::uint8_t state = 0; state <= 6; ++state) {
    // A fresh capture per pass ties any warning to the state being tried.
    log::CaptureLog capture;
    auto pix = read_payload<ev::PixPayment>(parse_pix_payment, test::pix_payment_body(state, "bank said no"));
    ASSERT_TRUE(pix);
    EXPECT_EQ(pix->payment,
              (PixPayment{"PIXCODE", "bank said no", 77, 250, 1990, 1'700'000'900, static_cast<PixState>(state)}));
    EXPECT_TRUE(capture.records().empty());
  }
}

TEST(PixPayment, AnUnknownStateBecomesFailedWithAnEmptyMessageAndAWarning) {
  log::CaptureLog capture;
  // State 9 lies outside the known 0 to 6. The body still carries a message, so the empty one
  // expected below shows that the parser drops it, while the code is kept.
  auto pix = read_payload<ev::PixPayment>(parse_pix_payment, test::pix_payment_body(9, "bank said no"));
  ASSERT_TRUE(pix);
  EXPECT_EQ(pix->payment.state, PixState::Failed);
  EXPECT_EQ(pix->payment.message, "");
  EXPECT_EQ(pix->payment.code, "PIXCODE");
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_net::cyclopedia");
  EXPECT_EQ(records[0].message, "pix payment 77: unknown state 9");
}

}  // namespace
}  // namespace kavra::net
