#pragma once
// The market's checks that draw nothing: the Sell form's offer with its fee and refusals, the Buy
// tab's search, and the buy confirmation's amount. Pure functions of the state, UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/commerce/market_state.hpp"

namespace kavra::app {

// The Sell form as it stands: the source's available amount, the amount (capped at it), the price
// (capped at 999,999,999), the total, the fee (1 %, at least 20 gp, none on a total of 0) and the
// first refusal.
SellOfferCheck check_sell_offer(const MarketState& state);

// The search text made ready for matching: trimmed and lower-cased. Prepared once per frame.
std::string market_search_needle(std::string_view search);

// Whether the offer passes the Buy tab's search: an empty needle passes everything; otherwise the
// offer's lower-cased name, or else its category's lower-cased name, contains the needle.
bool market_item_matches(std::string_view needle, const net::MarketOffer& offer);

// The buy confirmation's amount: the units to buy (0 with an error) and what they cost.
struct BuyAmountCheck {
  std::uint64_t amount = 0;
  std::uint64_t total = 0;
  std::optional<std::string> error;
};

// Reads the amount text (digits, one leading "+" allowed), caps it at the offer's amount and
// checks the total against the bank.
BuyAmountCheck check_buy_amount(std::string_view amount_text, const net::MarketOffer& offer, std::uint64_t bank_gold);

// The amount field after an edit: digits only, and the offer's amount in place of anything longer
// than 12 characters or above it.
void settle_buy_amount_text(std::string& amount_text, std::uint64_t available);

}  // namespace kavra::app
