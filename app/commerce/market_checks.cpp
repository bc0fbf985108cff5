/*
 * Turns the typed amounts and prices of the market's forms, together with the current market data,
 * into capped figures and at most one refusal text. Both checks read their text through
 * read_number and cap the amount before multiplying, so a total is for what can really be traded.
 * A refusal travels beside the figures, and the caller decides what to show.
 * settle_buy_amount_text rewrites the field's own text, which check_buy_amount then reads.
 */
#include "app/commerce/market_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "core/text.hpp"

namespace kavra::app {

namespace {

// An unsigned decimal (one leading "+" allowed); empty, signs alone, other characters and values
// beyond 64 bits read as nothing.
std::optional<std::uint64_t> read_number(std::string_view text) { return core::parse_u64(text); }

}  // namespace

SellOfferCheck check_sell_offer(const MarketState& state) {
  SellOfferCheck check;
  const net::MarketData& data = state.data;
  const bool coins = std::holds_alternative<sell_source::Coins>(state.sell_source);
  bool has_source = coins;
  if (coins) {
    check.available = data.coin_balance;
  } else if (const auto* depot = std::get_if<sell_source::DepotItem>(&state.sell_source)) {
    // An index past the end of the depot list leaves has_source false, so the form asks for an
    // item again instead of reading out of range.
    if (depot->index < data.depot_items.size()) {
      has_source = true;
      // An entry listed with amount 0 counts as one unit.
      check.available = std::max<std::uint64_t>(data.depot_items[depot->index].amount, 1);
    }
  }
  // Unreadable or empty text becomes 0, which the chain below refuses.
  check.amount = std::min(read_number(state.amount_text).value_or(0), check.available);
  check.price = std::min(read_number(state.price_text).value_or(0), k_max_offer_price);
  check.total = saturating_product(check.amount, check.price);
  // A total of 5,000 costs 50; a total of 1,500 would give 15 and is raised to 20.
  check.fee = check.total == 0 ? 0 : std::max<std::uint64_t>(check.total / 100, 20);

  // The order decides which refusal the player sees, from the source down to the bank balance.
  if (!has_source) {
    check.error = "Pick an item from your depot.";
  } else if (coins && check.available == 0) {
    check.error = "You have no Pelmora Coins to sell.";
  } else if (check.amount == 0) {
    check.error = coins ? "Choose how many coins to sell." : "Choose how many to sell.";
  } else if (check.price == 0) {
    check.error = "Choose a price.";
  } else if (data.offer_limit != 0 && data.active_offers >= data.offer_limit) {
    check.error = fmt::format("You already have {} active offers (the limit).", data.active_offers);
  } else if (data.bank_balance < check.fee) {
    check.error = "Not enough gold in your bank for the fee.";
  }
  return check;
}

std::string market_search_needle(std::string_view search) { return core::to_lower(core::trim(search)); }

bool market_item_matches(std::string_view needle, const net::MarketOffer& offer) {
  if (needle.empty()) return true;
  if (core::to_lower(offer_display_name(offer)).find(needle) != std::string::npos) return true;
  return core::to_lower(market_category_name(offer_category(offer))).find(needle) != std::string::npos;
}

BuyAmountCheck check_buy_amount(std::string_view amount_text, const net::MarketOffer& offer, std::uint64_t bank_gold) {
  BuyAmountCheck check;
  const std::optional<std::uint64_t> typed = read_number(amount_text);
  if (!typed || *typed == 0) {
    check.error = "Choose how many to buy.";
    return check;
  }
  check.amount = std::min(*typed, offer_available(offer));
  check.total = saturating_product(check.amount, offer.price);
  // Amount and total stay filled in, so the price that is too high can still be shown.
  if (check.total > bank_gold) check.error = "Not enough gold in your bank.";
  return check;
}

void settle_buy_amount_text(std::string& amount_text, std::uint64_t available) {
  keep_digits(amount_text);
  const std::optional<std::uint64_t> value = read_number(amount_text);
  // The length test also catches numbers too long for 64 bits, which read as nothing. With 50
  // available "75" becomes "50"; empty text stays empty.
  if (amount_text.size() > 12 || (value && *value > available)) amount_text = std::to_string(available);
}

}  // namespace kavra::app
