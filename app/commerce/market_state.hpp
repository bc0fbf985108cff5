#pragma once
// The market window's state: the server's market data and offer list, the tab, the Buy tab's
// search, category and selection, the Sell form's fields, the open buy confirmation and the notice,
// with the operations that apply the server's two market events and the development words. No
// drawing and no network code: the windows (market_window, market_confirm, market_sell_tab) read
// and change this state, market_events applies the frame's events and sends the windows' asks.
//
// The App holds the state as std::optional<MarketState>: the market window is shown exactly while
// it is present. UI thread only.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/commerce.hpp"

namespace kavra::app {

// What the market window asks the game-view layer to send, one client message each.
using MarketAction = net::MarketRequest;

enum class MarketTab : std::uint8_t { Buy = 0, Sell = 1, MyOffers = 2 };

// What the Sell tab would put on sale.
namespace sell_source {
struct None {
  friend bool operator==(const None&, const None&) = default;
};
struct Coins {
  friend bool operator==(const Coins&, const Coins&) = default;
};
struct DepotItem {
  std::size_t index = 0;  // into the data's depot_items
  friend bool operator==(const DepotItem&, const DepotItem&) = default;
};
}  // namespace sell_source
using SellSource = std::variant<sell_source::None, sell_source::Coins, sell_source::DepotItem>;

// A notice over the window's foot; `shown_at` (seconds on the toolkit's input clock) stays NaN
// until the first frame that shows it.
struct MarketNotice {
  std::string text;
  double shown_at = std::numeric_limits<double>::quiet_NaN();
};

// A purchase that was sent and is not yet settled. The bank balance and unit price at sending let
// a later data message tell a purchase that went through from an offer that vanished for another
// reason (taken by someone else, expired, refused).
struct PendingBuy {
  std::uint32_t offer_id = 0;
  bool coins = false;
  std::uint64_t available = 0;  // the offer's amount when the purchase was sent
  std::uint64_t bank_at_send = 0;
  std::uint64_t unit_price = 0;
  bool offer_changed = false;  // the offer list showed it gone or shrunk; the bank has the last word
  friend bool operator==(const PendingBuy&, const PendingBuy&) = default;
};

struct MarketState {
  bool awaiting_offer = false;
  std::size_t offers_before = 0;  // the number of own offers when a creation was sent
  SellSource sell_source;
  net::MarketData data;
  std::vector<net::MarketOffer> offers;  // the browse list, in the server's order
  std::string search;
  std::string buy_amount_text;
  std::string amount_text = "1";
  std::string price_text;
  std::optional<MarketNotice> status;
  std::optional<std::uint32_t> selected_offer;
  std::optional<std::uint32_t> confirm_offer;
  std::optional<PendingBuy> pending_buy;
  std::optional<std::uint8_t> category_filter;  // none: "All"
  bool hide_name = false;
  MarketTab tab = MarketTab::Buy;
  std::uint8_t duration_days = 7;
};

// The Sell form's offer as checked: the first refusal, if any, and the numbers it would send.
struct SellOfferCheck {
  std::optional<std::string> error;
  std::uint64_t available = 0;
  std::uint64_t amount = 0;
  std::uint64_t price = 0;
  std::uint64_t total = 0;
  std::uint64_t fee = 0;
};

inline constexpr std::uint8_t k_coin_category = 16;
inline constexpr std::uint64_t k_max_offer_price = 999'999'999;
inline constexpr std::string_view k_coin_name = "Pelmora Coins";

// [SECTION] Offers

// The amount on sale: the coins of a coin offer, the item count of an item offer.
std::uint64_t offer_available(const net::MarketOffer& offer);
// a × b, or the largest 64-bit value when the product does not fit.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);
// The available amount times the unit price, saturated.
std::uint64_t offer_total(const net::MarketOffer& offer);
// 16 for coins, the item's category when below 16, else 0.
std::uint8_t offer_category(const net::MarketOffer& offer);
// "Pelmora Coins" or the item's name.
std::string_view offer_display_name(const net::MarketOffer& offer);
// The category's name, 0 to 16; anything else reads as "Others".
std::string_view market_category_name(std::uint8_t category);
const net::MarketOffer* find_offer(const std::vector<net::MarketOffer>& offers, std::uint32_t offer_id);

// [SECTION] The server's events

MarketState new_market_state(net::MarketData data);
void apply_market_data(MarketState& state, net::MarketData data);
void apply_market_offers(MarketState& state, std::vector<net::MarketOffer> offers);
// The development words of PELMORA_AUTOOPEN ("sell", "coins", "mine", "select", "confirm"),
// each a case-sensitive part of `words`.
void market_autoopen(MarketState& state, std::string_view words);

// [SECTION] The windows' steps

void select_sell_source(MarketState& state, SellSource source);
void open_buy_confirmation(MarketState& state, std::uint32_t offer_id);
// Sets a notice, shown from the next frame that draws it.
void set_market_notice(MarketState& state, std::string text);

// Removes every character that is not an ASCII digit.
void keep_digits(std::string& text);

}  // namespace kavra::app
