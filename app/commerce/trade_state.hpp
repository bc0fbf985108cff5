#pragma once
// The state of a running trade between two players, what the trade window answers, and the two
// plain pieces around the window that the frame and the game-view layer call: applying the
// server's events to the state and carrying out the window's answer on the network client.
//
// The App holds the state as std::optional<TradeState>: the trade window is shown exactly while
// it is present.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/events.hpp"
#include "net/model.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// One side's offer as the server last sent it; an item's position is its index in the trade.
struct TradeOffer {
  std::string name;  // the player who offers these items
  std::vector<net::SlotItem> items;
  friend bool operator==(const TradeOffer&, const TradeOffer&) = default;
};

struct TradeState {
  std::optional<TradeOffer> own_offer;      // shown on the left
  std::optional<TradeOffer> partner_offer;  // shown on the right
  bool accepted = false;                    // the player pressed Accept; stays set while the trade lasts
  friend bool operator==(const TradeState&, const TradeState&) = default;
};

// Which side of the trade an offer is.
enum class TradeSide : std::uint8_t { Own = 0, Partner = 1 };

// Replaces the offer of one side (own when `side` is Own) and leaves the other side and
// `accepted` as they are.
void set_trade_offer(TradeState& state, TradeSide side, std::string name, std::vector<net::SlotItem> items);

// What the player did in one frame of the trade window. The look kinds' values are the look
// request's counter-offer flag.
enum class TradeActionKind : std::uint8_t {
  LookOwn = 0,      // look at item `index` of the own offer
  LookPartner = 1,  // look at item `index` of the partner's offer
  None = 2,
  Accept = 3,
  Close = 4,  // Reject, or the window's close button
};

struct TradeAction {
  TradeActionKind kind = TradeActionKind::None;
  std::uint8_t index = 0;
  friend bool operator==(const TradeAction&, const TradeAction&) = default;
};

// The server text that ends a trade with the player's death.
inline constexpr std::string_view k_death_text = "You are dead.";

// Applies one event to the trade: an offer creates the state when there is none (the window
// appears in the next frame) and sets that side; the trade's end, the session's end and the
// death text drop it. Other events change nothing. Returns true when the event was a trade
// event (offer or end), for which the forge re-checks its items.
bool apply_trade_event(std::optional<TradeState>& trade, const net::NetEventPayload& event);

// Carries out the window's answer: a look sends the look request, Accept the accept request,
// Close the close request and drops the state at once, without waiting for the server.
void act_on_trade_action(const TradeAction& action, std::optional<TradeState>& trade, net::NetClient& client);

}  // namespace kavra::app
