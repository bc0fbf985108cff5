/*
 * Holds the rules by which the market's state changes, apart from any drawing. Server messages
 * replace the data and the offer list, and before each replacement the old and new values are
 * compared to settle a sent offer or purchase. A purchase may need both messages: the offer list
 * shows that the offer shrank or vanished, and the bank balance shows whether the player paid. The
 * remaining functions read offers and prepare the Sell form, the buy confirmation and the notice.
 */
#include "app/commerce/market_state.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/frame/frame_collections.hpp"

namespace kavra::app {

namespace {

// Indexed by category number, so the order matters: coins must stay at k_coin_category, 16, and
// entry 0 doubles as the name for unknown numbers.
constexpr std::array<std::string_view, 17> k_category_names = {
    "Others",   "Armors",     "Helmets", "Legs",  "Boots",   "Shields", "Swords",     "Axes",     "Clubs",
    "Distance", "Ammunition", "Wands",   "Runes", "Amulets", "Rings",   "Containers", k_coin_name};

// The bank shows the purchase: lower than at sending by at least one unit's price.
bool bank_shows_purchase(const PendingBuy& pending, std::uint64_t bank_now) {
  // The first test keeps the unsigned subtraction from wrapping. With 1000 in the bank and a unit
  // price of 300, a balance of 700 or less counts as paid and 701 does not.
  return pending.bank_at_send >= pending.unit_price && bank_now <= pending.bank_at_send - pending.unit_price;
}

void post_bought(MarketState& state, const PendingBuy& pending) {
  set_market_notice(state, pending.coins ? "Bought! The coins were added to your account."
                                         : "Bought! The item was delivered to your depot.");
}

}  // namespace

std::uint64_t offer_available(const net::MarketOffer& offer) { return offer.item ? offer.item->amount : offer.coins; }

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  // A wrapped product would show a huge offer as a cheap one, so overflow gives the largest value
  // instead.
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

std::uint64_t offer_total(const net::MarketOffer& offer) {
  return saturating_product(offer_available(offer), offer.price);
}

std::uint8_t offer_category(const net::MarketOffer& offer) {
  if (!offer.item) return k_coin_category;
  // An item that claims category 16 or more is filed under 0, so 16 is left to coin offers.
  return offer.item->category < k_coin_category ? offer.item->category : 0;
}

std::string_view offer_display_name(const net::MarketOffer& offer) {
  return offer.item ? std::string_view(offer.item->name) : k_coin_name;
}

std::string_view market_category_name(std::uint8_t category) {
  return category < k_category_names.size() ? k_category_names[category] : k_category_names[0];
}

// The pointer goes into `offers` and dies with that list, so the state keeps offer ids instead.
const net::MarketOffer* find_offer(const std::vector<net::MarketOffer>& offers, std::uint32_t offer_id) {
  const auto found = std::find_if(offers.begin(), offers.end(),
                                  [&](const net::MarketOffer& offer) { return offer.offer_id == offer_id; });
  return found == offers.end() ? nullptr : &*found;
}

MarketState new_market_state(net::MarketData data) {
  MarketState state;
  state.data = std::move(data);
  return state;
}

void apply_market_data(MarketState& state, net::MarketData data) {
  // The selection is an index, which could name another item in a changed list, so any difference
  // drops it. A coins selection stays.
  if (std::holds_alternative<sell_source::DepotItem>(state.sell_source) && data.depot_items != state.data.depot_items) {
    state.sell_source = sell_source::None{};
  }
  // The first data message after sending ends the wait either way. Going from 3 own offers to 4
  // brings the notice and clears the price; an unchanged count says nothing here.
  if (state.awaiting_offer) {
    state.awaiting_offer = false;
    if (data.offers.size() > state.offers_before) {
      set_market_notice(state, "Offer created! See it in My offers.");
      state.price_text.clear();
    }
  }
  // A purchase is judged here only once the offer list has shown a change; until then data
  // messages leave it pending.
  if (state.pending_buy && state.pending_buy->offer_changed) {
    const PendingBuy pending = *std::exchange(state.pending_buy, std::nullopt);
    if (bank_shows_purchase(pending, data.bank_balance)) {
      post_bought(state, pending);
    } else {
      set_market_notice(state, "The purchase did not go through.");
    }
  }
  // Last, because the comparisons above need the old depot list still in place.
  state.data = std::move(data);
}

void apply_market_offers(MarketState& state, std::vector<net::MarketOffer> offers) {
  // Taken out first and put back only if still undecided. If 10 were available at sending and the
  // list still shows 10, the purchase is dropped without a notice; 7, or no such offer, goes on to
  // the bank test.
  if (std::optional<PendingBuy> pending = std::exchange(state.pending_buy, std::nullopt)) {
    const net::MarketOffer* listed = find_offer(offers, pending->offer_id);
    // The balance held now may already be the lowered one if the data message came first.
    // Otherwise the purchase waits, marked, for apply_market_data.
    if (listed == nullptr || offer_available(*listed) < pending->available) {
      // The offer list alone cannot tell a purchase from an offer that vanished for another reason.
      if (bank_shows_purchase(*pending, state.data.bank_balance)) {
        post_bought(state, *pending);
      } else {
        pending->offer_changed = true;
        state.pending_buy = pending;
      }
    }
  }
  if (state.selected_offer && find_offer(offers, *state.selected_offer) == nullptr) state.selected_offer.reset();
  state.offers = std::move(offers);
}

void market_autoopen(MarketState& state, std::string_view words) {
  const auto has = [&](std::string_view word) { return words.find(word) != std::string_view::npos; };
  const bool no_source = std::holds_alternative<sell_source::None>(state.sell_source);
  // "sell" wins over "mine" when both are given. The source is filled in only while none is
  // chosen, so a repeated call does not overwrite the form.
  if (has("sell")) {
    state.tab = MarketTab::Sell;
    if (has("coins") && no_source) {
      select_sell_source(state, sell_source::Coins{});
      state.price_text = "500";
    } else if (no_source && !state.data.depot_items.empty()) {
      select_sell_source(state, sell_source::DepotItem{0});
      state.price_text = "1500";
    }
  } else if (has("mine")) {
    state.tab = MarketTab::MyOffers;
  }
  // Runs before "confirm", so both words in one call select the first offer and open its
  // confirmation.
  if (has("select") && !state.selected_offer && !state.offers.empty()) {
    state.selected_offer = state.offers.front().offer_id;
  }
  if (has("confirm") && !state.confirm_offer && state.selected_offer) {
    open_buy_confirmation(state, *state.selected_offer);
  }
}

void select_sell_source(MarketState& state, SellSource source) {
  state.sell_source = source;
  std::uint64_t available = 0;
  if (std::holds_alternative<sell_source::Coins>(source)) {
    available = state.data.coin_balance;
  } else if (const auto* depot = std::get_if<sell_source::DepotItem>(&source)) {
    available = depot->index < state.data.depot_items.size() ? state.data.depot_items[depot->index].amount : 1;
  }
  // Proposes the whole stock, but at least 1: a balance of 0 or an index outside the list gives
  // "1". The price is left as it was.
  state.amount_text = std::to_string(std::max<std::uint64_t>(available, 1));
}

void open_buy_confirmation(MarketState& state, std::uint32_t offer_id) {
  state.confirm_offer = offer_id;
  const net::MarketOffer* offer = find_offer(state.offers, offer_id);
  // An id that is not listed still becomes confirm_offer, with "1" as the amount.
  state.buy_amount_text = offer != nullptr ? std::to_string(offer_available(*offer)) : "1";
}

// A new MarketNotice starts with shown_at at NaN, so a notice that replaces a visible one gets its
// full display time.
void set_market_notice(MarketState& state, std::string text) { state.status = MarketNotice{std::move(text)}; }

void keep_digits(std::string& text) { text = digits_only(text); }

}  // namespace kavra::app
