#pragma once
// The two plain pieces around the market window that the frame and the game-view layer call:
// applying the server's market events, and sending the window's asks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/market_state.hpp"
#include "net/events.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// The development words' source (PELMORA_AUTOOPEN), asked only when an offer list is applied.
using MarketAutoopenText = std::function<std::optional<std::string>()>;

// Market data opens the market on the Buy tab or refreshes it; an offer list refreshes an open
// market (and is dropped otherwise), then applies the development words when there are any.
// Returns true when the event was one of the market's.
bool apply_market_event(std::optional<MarketState>& market, const net::NetEventPayload& event,
                        const MarketAutoopenText& autoopen);

// Sends the asks in their order; after a Close the market is dropped, which closes the window.
void act_on_market_actions(const std::vector<MarketAction>& actions, std::optional<MarketState>& market,
                           net::NetClient& client);

}  // namespace kavra::app
