#pragma once
// The market window: title bar with the balances, the Buy, Sell and My offers tabs, the notice, and
// the buy confirmation over the screen. It sends nothing itself: it changes the state and returns
// its asks, which act_on_market_actions sends.

#include <vector>

#include "app/commerce/market_state.hpp"
#include "app/commerce/offer_labels.hpp"
#include "app/windows/modal_standing.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

// Draws the window and, while one is open, the buy confirmation, for one frame inside the UI pass.
// `now` is the toolkit's input clock in seconds (it times the notice). Returns the asks in order:
// the body's in drawing order, then a purchase, then Close when the title bar's close button was
// pressed. Under a logout or quit question the confirmation is drawn beneath it and decides nothing.
std::vector<MarketAction> show_market_window(MarketState& state, const ItemIconLookup& icons, double now,
                                             windows::ModalStanding confirm_standing = windows::ModalStanding::OnTop);

// An item's first sprite from the HUD's index; the index must outlive the look-up.
ItemIconLookup item_sprite_lookup(const ui::ItemSpriteIndex& sprites);

}  // namespace kavra::app
