/*
 * Applies the server's market events to the optional market state and passes the window's requests
 * on to the client. The market exists only while that optional is filled: market data fills it,
 * and a sent Close empties it.
 */
#include "app/commerce/market_events.hpp"

#include <type_traits>
#include <utility>

#include "core/log.hpp"
#include "net/client.hpp"

namespace kavra::app {

bool apply_market_event(std::optional<MarketState>& market, const net::NetEventPayload& event,
                        const MarketAutoopenText& autoopen) {
  if (const auto* data = std::get_if<net::ev::MarketData>(&event)) {
    log::debug("kavra_app", "market data: {} offers", data->data.offers.size());
    if (market) {
      apply_market_data(*market, data->data);
    } else {
      market = new_market_state(data->data);
    }
    return true;
  }
  if (const auto* offers = std::get_if<net::ev::MarketOffers>(&event)) {
    // The event still counts as handled, so the caller need not try it elsewhere.
    if (!market) return true;
    log::debug("kavra_app", "market offers: {}", offers->offers.size());
    apply_market_offers(*market, offers->offers);
    if (autoopen) {
      // Runs after the new offers are in place, so the words act on the fresh list.
      if (const std::optional<std::string> words = autoopen()) market_autoopen(*market, *words);
    }
    return true;
  }
  return false;
}

void act_on_market_actions(const std::vector<MarketAction>& actions, std::optional<MarketState>& market,
                           net::NetClient& client) {
  bool closed = false;
  for (const MarketAction& action : actions) {
    client.market_request(action);
    if (std::holds_alternative<net::market_request::Close>(action)) closed = true;
  }
  // Done after the loop, so requests queued behind a Close are still sent.
  if (closed) market.reset();
}

}  // namespace kavra::app
