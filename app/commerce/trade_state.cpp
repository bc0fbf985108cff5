/*
 * Keeps one optional trade in step with both ends: server events fill or clear it, and the
 * player's answers go out through the client. Presence of the optional is what marks a running
 * trade.
 */
#include "app/commerce/trade_state.hpp"

#include <utility>

#include "core/log.hpp"
#include "net/client.hpp"

namespace kavra::app {

void set_trade_offer(TradeState& state, TradeSide side, std::string name, std::vector<net::SlotItem> items) {
  std::optional<TradeOffer>& offer = side == TradeSide::Own ? state.own_offer : state.partner_offer;
  offer = TradeOffer{std::move(name), std::move(items)};
}

bool apply_trade_event(std::optional<TradeState>& trade, const net::NetEventPayload& event) {
  if (const auto* offered = std::get_if<net::ev::TradeOffered>(&event)) {
    log::debug("kavra_app", "trade offer from {}: {} items", offered->name, offered->items.size());
    // A later offer joins the existing state, so the other side's items and `accepted` survive it.
    if (!trade) trade.emplace();
    set_trade_offer(*trade, offered->own ? TradeSide::Own : TradeSide::Partner, offered->name, offered->items);
    return true;
  }
  if (std::holds_alternative<net::ev::TradeClosed>(event)) {
    trade.reset();
    return true;
  }
  // These endings still return false, so false doesn't mean the trade is unchanged.
  if (std::holds_alternative<net::ev::Disconnected>(event)) {
    trade.reset();
  } else if (const auto* message = std::get_if<net::ev::TextMessage>(&event)) {
    // The whole text must match; a longer message containing it drops nothing.
    if (message->text == k_death_text) trade.reset();
  }
  return false;
}

void act_on_trade_action(const TradeAction& action, std::optional<TradeState>& trade, net::NetClient& client) {
  switch (action.kind) {
    case TradeActionKind::LookOwn:
    case TradeActionKind::LookPartner:
      // Sends 0 for LookOwn and 1 for LookPartner, so renumbering the enum would change the
      // request.
      client.look_in_trade(static_cast<std::uint8_t>(action.kind), action.index);
      break;
    case TradeActionKind::Accept:
      client.accept_trade();
      break;
    case TradeActionKind::Close:
      client.close_trade();
      trade.reset();
      break;
    case TradeActionKind::None:
      break;
  }
}

}  // namespace kavra::app
