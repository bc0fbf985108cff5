/*
 * Covers both directions of the store's traffic: server events applied to an optional StoreState,
 * and window actions turned into bytes for the server. An empty optional stands for a closed
 * store. Events go through apply_store_event and are read back from the state; a StoreWindowOutput
 * goes through act_on_store_output and is compared with what a recording client caught.
 */
#include "app/commerce/store_events.hpp"

#include <gtest/gtest.h>

#include "tests/app/commerce/trade_sent.hpp"

namespace kavra::app {
namespace {

const auto events_t0 = std::chrono::steady_clock::time_point{};

net::NetEventPayload offers_event() {
  net::ev::StoreOffers event;
  event.offers.offers.push_back(net::StoreOffer{"Outfits", "Cape", "", 10, 1, 0, 0});
  event.offers.vip_until = 77;
  return event;
}

TEST(StoreEvents, AppliedOnlyWhileAStoreIsOpen) {
  std::optional<StoreState> store;
  // True means the event belongs to the store, not that it changed anything: while closed, the
  // offers are taken but open no store.
  EXPECT_TRUE(apply_store_event(store, offers_event(), events_t0));
  EXPECT_FALSE(store);

  store = new_store_state(events_t0);
  EXPECT_TRUE(apply_store_event(store, offers_event(), events_t0));
  EXPECT_TRUE(apply_store_event(store, net::ev::StoreStatus{{"Bought", true}}, events_t0));
  EXPECT_TRUE(apply_store_event(store, net::ev::CoinPackages{{net::CoinPackage{100, 990, 4}}}, events_t0));
  net::ev::PixPayment pix;
  pix.payment.payment_id = 9;
  EXPECT_TRUE(apply_store_event(store, pix, events_t0));
  EXPECT_TRUE(apply_store_event(store, net::ev::SendCoinsResult{{"Sent", true}}, events_t0));
  // A coin balance is not taken here: the call returns false and balances stays empty.
  EXPECT_FALSE(apply_store_event(store, net::ev::CoinBalance{5, 0}, events_t0));

  ASSERT_TRUE(store->offers);
  EXPECT_EQ(store->vip_until, 77u);
  EXPECT_EQ(store->packages->size(), 1u);
  EXPECT_EQ(store->payment->payment_id, 9u);
  EXPECT_EQ(store->status, (StoreStatusLine{true, "Sent"}));
  EXPECT_FALSE(store->balances);
}

TEST(StoreEvents, ActionsGoOutInOrderAndClosingSendsNothing) {
  test::RecordingNetClient net;
  std::optional<StoreState> store = new_store_state(events_t0);
  StoreWindowOutput output;
  output.actions = {store_action::Buy{0x0102, "Ab"}, store_action::Pix{false, 0x0304}, store_action::Pix{true, 9},
                    store_action::SendCoins{50, "Bob"}};
  act_on_store_output(output, store, net.client());
  const Messages sent = sent_messages(net);
  ASSERT_EQ(sent.size(), 4u);
  // Numbers go out low byte first: offer 0x0102 becomes 02 01, and the two-letter name follows its
  // length 02 00.
  EXPECT_EQ(sent[0], (std::vector<std::uint8_t>{0xF8, 0x02, 0x01, 0x02, 0x00, 'A', 'b'}));
  EXPECT_EQ(sent[1], (std::vector<std::uint8_t>{0xF1, 0x01, 0x04, 0x03}));
  // With true as its first member, Pix sends two bytes and leaves out the 9.
  EXPECT_EQ(sent[2], (std::vector<std::uint8_t>{0xF1, 0x02}));
  EXPECT_EQ(sent[3], (std::vector<std::uint8_t>{0xF7, 0x03, 0x00, 'B', 'o', 'b', 50, 0, 0, 0}));
  EXPECT_TRUE(store);

  // The false closes the store. Nothing is listed afterwards although four messages went out
  // earlier, so sent_messages gives only those since its last call.
  act_on_store_output(StoreWindowOutput{false, {}}, store, net.client());
  EXPECT_FALSE(store);
  EXPECT_TRUE(sent_messages(net).empty());
}

}  // namespace
}  // namespace kavra::app
