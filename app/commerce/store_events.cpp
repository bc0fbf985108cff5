/*
 * Links the store's state with the network in both directions. Incoming events are told apart by
 * type and handed to the store_state function that applies them; the window's asks become client
 * calls. The optional alone says whether a store is open: events leave it as it is, and only a
 * closing window empties it.
 */
#include "app/commerce/store_events.hpp"

#include <type_traits>
#include <utility>

#include "core/log.hpp"
#include "net/client.hpp"

namespace kavra::app {

bool apply_store_event(std::optional<StoreState>& store, const net::NetEventPayload& event,
                       std::chrono::steady_clock::time_point now) {
  return std::visit(
      [&](const auto& payload) {
        using Event = std::decay_t<decltype(payload)>;
        // The branch is picked at compile time for each event type, so payloads without these
        // fields still compile: the branches that would read them are discarded.
        if constexpr (std::is_same_v<Event, net::ev::StoreOffers>) {
          if (store) {
            log::debug("kavra_app", "store offers: {}", payload.offers.offers.size());
            apply_store_offers(*store, payload.offers.offers, payload.offers.vip_until);
          }
        } else if constexpr (std::is_same_v<Event, net::ev::StoreStatus>) {
          if (store) set_store_status(*store, payload.status.success, payload.status.text);
        } else if constexpr (std::is_same_v<Event, net::ev::SendCoinsResult>) {
          if (store) apply_send_coins_result(*store, payload.status.success, payload.status.text);
        } else if constexpr (std::is_same_v<Event, net::ev::CoinPackages>) {
          if (store) apply_store_packages(*store, payload.packages);
        } else if constexpr (std::is_same_v<Event, net::ev::PixPayment>) {
          // Only a payment needs `now`, which is kept as its time of receipt.
          if (store) apply_pix_payment(*store, payload.payment, now);
        } else {
          return false;
        }
        return true;
      },
      event);
}

void act_on_store_output(StoreWindowOutput output, std::optional<StoreState>& store, net::NetClient& client) {
  for (StoreAction& action : output.actions) {
    if (auto* buy = std::get_if<store_action::Buy>(&action)) {
      client.store_buy(buy->offer_id, std::move(buy->text));
    } else if (auto* send = std::get_if<store_action::SendCoins>(&action)) {
      client.send_coins(std::move(send->recipient), send->amount);
    } else if (const auto* pix = std::get_if<store_action::Pix>(&action)) {
      if (pix->cancel) {
        client.pix_request(k_pix_cancel, 0);
      } else {
        client.pix_request(k_pix_create, pix->package_id);
      }
    }
  }
  // Comes after the loop so that asks made in the closing frame still go out.
  if (!output.open) store.reset();
}

}  // namespace kavra::app
