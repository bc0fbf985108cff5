#pragma once
// The trade window: the two offers side by side as grids of item slots, Accept and Reject. It
// sends nothing itself: it returns what the player did, which act_on_trade_action carries out.

#include "app/commerce/trade_state.hpp"
#include "app/hud/item_slot.hpp"

namespace kavra::app {

// The window's fixed id source; its title is "Trade".
inline constexpr const char* k_trade_window_name = "Trade###trade_window";

// Draws the window for one frame in the current toolkit context (call once per frame while the
// state is present, inside the UI pass) and returns the player's answer: a look at an offered item
// (left or right click; the partner's panel wins when both report one), Accept (which also sets
// `accepted`), Close (Reject or the title bar's close button), or None. Item pictures come from the
// same two look-ups as every item slot.
TradeAction show_trade_window(TradeState& state, const hud::ItemPictures& pictures);

}  // namespace kavra::app
