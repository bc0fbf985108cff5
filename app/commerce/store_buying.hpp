#pragma once
// The store's buttons as steps on its state, so that the window only draws and forwards clicks:
// the two-click purchase of an offer and of a coin package, the two-click cancel of a payment,
// leaving a payment's outcome, and the send-coins dialog (its checks and its answer).

#include <cstdint>
#include <optional>
#include <string>

#include "app/commerce/store_state.hpp"

namespace kavra::app {

// The coins the store counts with: the balance's coins, 0 while the balance is unknown.
std::uint32_t store_coins(const StoreState& state);

bool can_afford(const StoreState& state, const net::StoreOffer& offer);

// A name-change offer needs a new name of at least two bytes after trimming.
bool offer_buy_enabled(const StoreState& state, const net::StoreOffer& offer);

// The first click arms the offer (disarming any other); a click on the armed offer buys it: the
// purchase (with the trimmed new name for a name-change offer) is returned and waits for the
// server's answer.
std::optional<StoreAction> click_offer_buy(StoreState& state, const net::StoreOffer& offer);

// The same two clicks for a coin package; the second asks the server for a payment.
std::optional<StoreAction> click_package_buy(StoreState& state, std::uint16_t package_id);

// "Cancel payment" arms, "Confirm cancel" asks the server to cancel the payment.
std::optional<StoreAction> click_cancel_payment(StoreState& state);

// "Send coins" needs a known, non-zero balance and no dialog already open.
bool send_coins_enabled(const StoreState& state);
void open_send_coins(StoreState& state);

// [SECTION] The send-coins dialog

enum class SendCoinsAnswer : std::uint8_t { None, Cancel, Go };

// Removes every character that is not an ASCII digit: the amount field holds only digits.
void keep_amount_digits(std::string& amount_text);

// Carries out the dialog's answer for this frame. `close_asked` is the toolkit's wish to close the
// modal (backdrop click, Escape), which counts as Cancel unless the dialog answered or is sending.
// Cancel steps back from the confirmation, or closes the dialog; Go checks the fields and asks for
// confirmation, or, when confirmed, returns the transfer.
std::optional<StoreAction> answer_send_coins(StoreState& state, SendCoinsAnswer answer, bool close_asked);

}  // namespace kavra::app
