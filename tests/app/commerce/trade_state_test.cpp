/*
 * Checks the trade's state apart from its window: storing an offer, applying server events and
 * carrying out the player's answers. The state is an optional that an offer fills and that a
 * closed trade, a disconnect, the death text or the player's own Close empties. The accepted flag
 * lives beside the two offers and must survive changes to them. Answers are judged by the bytes
 * handed to a recording client.
 */
#include "app/commerce/trade_state.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/app/commerce/trade_sent.hpp"

namespace kavra::app {
namespace {

// No count at all, unlike the coins below, which carry a count of 40.
const net::SlotItem kSword{3264, std::nullopt, 0};
const net::SlotItem kCoins{3031, std::uint8_t{40}, 0};

TEST(SetTradeOffer, ReplacesOnlyItsSideAndKeepsAccepted) {
  TradeState state;
  state.accepted = true;
  set_trade_offer(state, TradeSide::Own, "Arel", {kSword});
  set_trade_offer(state, TradeSide::Partner, "Brisa", {kCoins});
  // The second offer for the same side replaces the first; appending would leave three items.
  set_trade_offer(state, TradeSide::Partner, "Brisa", {kCoins, kSword});
  ASSERT_TRUE(state.own_offer.has_value());
  EXPECT_EQ(*state.own_offer, (TradeOffer{"Arel", {kSword}}));
  EXPECT_EQ(*state.partner_offer, (TradeOffer{"Brisa", {kCoins, kSword}}));
  EXPECT_TRUE(state.accepted);
}

TEST(ApplyTradeEvent, AnOfferCreatesTheStateAndTheEndsDropIt) {
  std::optional<TradeState> trade;
  EXPECT_TRUE(apply_trade_event(trade, net::ev::TradeOffered{"Brisa", {kCoins}, false}));
  ASSERT_TRUE(trade.has_value());
  EXPECT_FALSE(trade->own_offer.has_value());
  EXPECT_EQ(trade->partner_offer, (TradeOffer{"Brisa", {kCoins}}));
  EXPECT_FALSE(trade->accepted);

  // Set by hand so that the next offer shows it does not clear the flag.
  trade->accepted = true;
  EXPECT_TRUE(apply_trade_event(trade, net::ev::TradeOffered{"Arel", {kSword}, true}));
  EXPECT_EQ(trade->own_offer, (TradeOffer{"Arel", {kSword}}));
  EXPECT_TRUE(trade->accepted);

  struct Case {
    const char* what;
    net::NetEventPayload event;
    // Dropping the trade and returning true are separate: a disconnect or the death text ends the
    // trade, yet the call returns false for it. The text must match exactly, so "You are dead"
    // without its full stop changes nothing.
    bool drops;
    bool trade_event;
  };
  const Case cases[] = {
      {"trade closed", net::ev::TradeClosed{}, true, true},
      {"session ended", net::ev::Disconnected{"Connection lost."}, true, false},
      {"death text", net::ev::TextMessage{"You are dead.", 20}, true, false},
      {"another text", net::ev::TextMessage{"You are dead", 20}, false, false},
      {"another event", net::ev::Latency{40}, false, false},
  };
  for (const Case& c : cases) {
    // A copy, so that one case's drop does not reach the next.
    std::optional<TradeState> running = *trade;
    EXPECT_EQ(apply_trade_event(running, c.event), c.trade_event) << c.what;
    EXPECT_EQ(running.has_value(), !c.drops) << c.what;
  }
}

// A look sends the side, 0 for own and 1 for partner, then the slot index in one byte, hence 255
// as the upper case.
TEST(ActOnTradeAction, EachAnswerSendsItsRequestAndCloseDropsTheStateAtOnce) {
  struct Case {
    TradeAction action;
    Messages sent;
    bool kept;
  };
  const Case cases[] = {
      {{TradeActionKind::LookOwn, 4}, {{0x7E, 0, 4}}, true},
      {{TradeActionKind::LookPartner, 255}, {{0x7E, 1, 255}}, true},
      {{TradeActionKind::Accept, 0}, {{0x7F}}, true},
      {{TradeActionKind::Close, 0}, {{0x80}}, false},
      {{TradeActionKind::None, 0}, {}, true},
  };
  for (const Case& c : cases) {
    test::RecordingNetClient net;
    std::optional<TradeState> trade = TradeState{};
    act_on_trade_action(c.action, trade, net.client());
    EXPECT_EQ(sent_messages(net), c.sent) << static_cast<int>(c.action.kind);
    EXPECT_EQ(trade.has_value(), c.kept) << static_cast<int>(c.action.kind);
  }
}

}  // namespace
}  // namespace kavra::app
