#pragma once
// The store's buttons as steps on its state, so that the window only draws and forwards clicks:
// the two-click purchase of an offer and of a coin package, the two-click cancel of a payment,
// leaving a payment's outcome, and the send-coins dialog (its checks and its answer).

#include <chrono>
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

// A transfer whose answer has not come within k_send_coins_answer_wait of sending: the player may
// leave the dialog ("Cancel" is enabled again), while "Sending..." stays.
bool send_coins_overdue(const SendCoinsForm& form, std::chrono::steady_clock::time_point now);

// "Cancel" takes clicks unless the transfer waits for an answer that is not yet overdue.
bool send_coins_cancel_enabled(const SendCoinsForm& form, std::chrono::steady_clock::time_point now);

// Carries out the dialog's answer for this frame at `now`. `close_asked` is the toolkit's wish to
// close the modal (backdrop click, Escape), which counts as Cancel unless the dialog answered or
// "Cancel" is disabled. Cancel steps back from the confirmation, or closes the dialog (also one
// whose answer is overdue: a later answer goes to the status line); Go checks the fields and asks
// for confirmation, or, when confirmed, returns the transfer.
std::optional<StoreAction> answer_send_coins(StoreState& state, SendCoinsAnswer answer, bool close_asked,
                                             std::chrono::steady_clock::time_point now);

}  // namespace kavra::app
