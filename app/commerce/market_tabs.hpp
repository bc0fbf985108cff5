#pragma once
// The pieces of the market window, each drawn by market_window for its part of the content area.
// Internal to the market's window files.

#include <vector>

#include "app/commerce/market_state.hpp"
#include "app/commerce/offer_labels.hpp"
#include "app/windows/modal_standing.hpp"
#include "ui/widgets.hpp"

namespace kavra::app {

// The content area of the market window (980 × 660 points) and what its pieces share.
struct MarketBody {
  MarketState& state;
  const ItemIconLookup& icons;
  std::vector<MarketAction>& actions;
  ui::WidgetRect area;
};

void market_buy_tab(MarketBody& body);
void market_sell_tab(MarketBody& body);
void market_mine_tab(MarketBody& body);

// The buy confirmation, shown while `confirm_offer` names a listed offer; returns the purchase
// when the player confirmed one this frame. Under a logout or quit question it decides nothing.
std::optional<MarketAction> market_buy_confirmation(MarketState& state, windows::ModalStanding standing);

}  // namespace kavra::app
