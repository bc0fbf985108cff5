#include "app/commerce/store_state.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <utility>

#include "app/hud/hud_texts.hpp"

namespace kavra::app {

namespace {

bool selected_tab_is_buy_coins(const StoreState& state) {
  std::vector<std::string_view> tabs;
  store_tab_names(state, tabs);
  return state.selected_tab < tabs.size() && tabs[state.selected_tab] == k_buy_coins_tab;
}

// The digits of `value` with `separator` before every group of three counted from the right.
std::string grouped_digits(std::uint64_t value, char separator) {
  std::string text = hud::format_thousands(value);
  if (separator != ',') std::ranges::replace(text, ',', separator);
  return text;
}

}  // namespace

StoreState new_store_state(std::chrono::steady_clock::time_point now) {
  StoreState state;
  state.opened_at = now;
  return state;
}

void apply_store_offers(StoreState& state, std::vector<net::StoreOffer> offers, std::uint32_t vip_until) {
  const bool on_buy_coins = selected_tab_is_buy_coins(state);
  state.offers = std::move(offers);
  state.vip_until = vip_until;
  state.buy_pending = false;
  // New categories may move "Buy coins"; the player stays on it. Any other tab keeps its number.
  if (on_buy_coins) select_buy_coins_tab(state);
}

void set_store_status(StoreState& state, bool ok, std::string text) {
  if (ok) state.new_name.clear();
  state.status = StoreStatusLine{ok, std::move(text)};
  state.armed_offer.reset();
  state.buy_pending = false;
}

void apply_send_coins_result(StoreState& state, bool ok, std::string text) {
  // A dialog that is not sending was opened after the player left the one that sent: the answer
  // belongs to the status line, not to the new dialog.
  if (!state.send_form || !state.send_form->sending) {
    state.status = StoreStatusLine{ok, std::move(text)};
  } else if (ok) {
    state.send_form.reset();
    state.status = StoreStatusLine{true, std::move(text)};
  } else {
    state.send_form->sending = false;
    state.send_form->confirmed_name.reset();
    state.send_form->error = std::move(text);
  }
}

void apply_store_packages(StoreState& state, std::vector<net::CoinPackage> packages) {
  state.packages = std::move(packages);
}

void apply_pix_payment(StoreState& state, net::PixPayment payment, std::chrono::steady_clock::time_point now) {
  state.cancel_armed = false;
  state.pix_busy = false;
  state.armed_package.reset();
  if (payment.state == net::PixState::Closed) {
    // An outcome on screen stays until the player leaves it.
    const bool outcome_shown = state.payment && state.payment->state >= net::PixState::Confirmed;
    if (!outcome_shown) clear_payment(state);
    return;
  }
  const bool starting = payment.state == net::PixState::Generating || payment.state == net::PixState::AwaitingPayment;
  const bool same_payment = state.payment && state.payment->payment_id == payment.payment_id;
  const bool bring_to_tab = same_payment ? starting && payment.state != state.payment->state : starting;
  if (bring_to_tab) select_buy_coins_tab(state);
  // The QR cache and the copied code stay: they compare themselves with the code every frame.
  state.payment = std::move(payment);
  state.payment_received_at = now;
}

void store_tab_names(const StoreState& state, std::vector<std::string_view>& tabs) {
  tabs.clear();
  if (state.offers) {
    for (const net::StoreOffer& offer : *state.offers) {
      if (std::ranges::find(tabs, offer.category) == tabs.end()) tabs.emplace_back(offer.category);
    }
  }
  if (std::ranges::find(tabs, k_outfits_tab) == tabs.end()) tabs.push_back(k_outfits_tab);
  std::erase(tabs, k_buy_coins_tab);
  tabs.push_back(k_buy_coins_tab);
}

void select_buy_coins_tab(StoreState& state) {
  std::vector<std::string_view> tabs;
  store_tab_names(state, tabs);
  const auto found = std::ranges::find(tabs, k_buy_coins_tab);
  state.selected_tab = found == tabs.end() ? 0 : static_cast<std::size_t>(found - tabs.begin());
}

void clear_payment(StoreState& state) {
  state.payment.reset();
  state.cancel_armed = false;
  state.copied_code.reset();
  state.qr_cache.clear();
}

void select_store_tab(StoreState& state, std::size_t index) {
  if (index == state.selected_tab) return;
  state.selected_tab = index;
  state.armed_offer.reset();
  state.armed_package.reset();
  state.cancel_armed = false;
}

std::string format_coin_amount(std::uint32_t coins) { return hud::format_thousands(coins); }

std::string format_brl(std::uint32_t centavos) {
  return fmt::format("R$ {},{:02}", grouped_digits(centavos / 100, '.'), centavos % 100);
}

std::string pix_payment_summary(std::uint32_t coins, std::uint32_t price_cents) {
  return fmt::format("{} for {} Pelmora Coins", format_brl(price_cents), format_coin_amount(coins));
}

}  // namespace kavra::app
