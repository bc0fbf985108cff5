/*
 * Moves the store's state on by one click at a time and returns an action only when the click has
 * to reach the server. Purchases and the payment cancel share one pattern: the first click sets an
 * armed mark and returns nothing, the second clears it, raises a busy flag and returns the action.
 * The send-coins dialog instead passes from its fields to a confirmation and then to sending, all
 * within answer_send_coins. The store_state functions that apply the server's answers lower the
 * flags again.
 */
#include "app/commerce/store_buying.hpp"

#include <algorithm>
#include <string_view>

#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr std::uint8_t k_name_change_kind = 2;

std::optional<std::string> check_send_form(SendCoinsForm& form, std::uint32_t coins) {
  const std::string_view name = core::trim(form.name);
  if (name.empty()) return std::string("Type the character's name.");
  const std::optional<std::uint64_t> amount = core::parse_u64(form.amount_text);
  if (!amount || *amount == 0) return std::string("Choose how many coins to send.");
  if (*amount > coins) return std::string("You do not have that many Pelmora Coins.");
  // Written only once every check has passed, so a refused form never reaches the confirmation.
  // The amount is at most `coins` here and therefore fits 32 bits: the cast loses nothing.
  form.confirmed_name = std::string(name);
  form.confirmed_amount = static_cast<std::uint32_t>(*amount);
  return std::nullopt;
}

}  // namespace

std::uint32_t store_coins(const StoreState& state) { return state.balances ? state.balances->coins : 0; }

bool can_afford(const StoreState& state, const net::StoreOffer& offer) { return store_coins(state) >= offer.price; }

bool offer_buy_enabled(const StoreState& state, const net::StoreOffer& offer) {
  if (!can_afford(state, offer) || state.buy_pending) return false;
  return offer.kind != k_name_change_kind || core::trim(state.new_name).size() >= 2;
}

std::optional<StoreAction> click_offer_buy(StoreState& state, const net::StoreOffer& offer) {
  // An empty optional equals no id, so with nothing armed the first click always lands here, even
  // for offer 0.
  if (state.armed_offer != offer.offer_id) {
    state.armed_offer = offer.offer_id;
    return std::nullopt;
  }
  state.buy_pending = true;
  state.armed_offer.reset();
  state.status.reset();
  std::string text = offer.kind == k_name_change_kind ? std::string(core::trim(state.new_name)) : std::string();
  return store_action::Buy{offer.offer_id, std::move(text)};
}

std::optional<StoreAction> click_package_buy(StoreState& state, std::uint16_t package_id) {
  if (state.armed_package != package_id) {
    state.armed_package = package_id;
    return std::nullopt;
  }
  state.pix_busy = true;
  state.armed_package.reset();
  state.status.reset();
  return store_action::Pix{false, package_id};
}

std::optional<StoreAction> click_cancel_payment(StoreState& state) {
  if (!state.cancel_armed) {
    state.cancel_armed = true;
    return std::nullopt;
  }
  state.cancel_armed = false;
  state.pix_busy = true;
  return store_action::Pix{true, 0};
}

bool send_coins_enabled(const StoreState& state) {
  return state.balances && state.balances->coins != 0 && !state.send_form;
}

void open_send_coins(StoreState& state) { state.send_form = SendCoinsForm{}; }

void keep_amount_digits(std::string& amount_text) {
  std::erase_if(amount_text, [](char c) { return c < '0' || c > '9'; });
}

bool send_coins_overdue(const SendCoinsForm& form, std::chrono::steady_clock::time_point now) {
  // The limit itself counts: with a wait of 10 seconds, a transfer sent at 100 s is overdue from
  // 110 s on.
  return form.sending && now - form.sent_at >= k_send_coins_answer_wait;
}

bool send_coins_cancel_enabled(const SendCoinsForm& form, std::chrono::steady_clock::time_point now) {
  return !form.sending || send_coins_overdue(form, now);
}

std::optional<StoreAction> answer_send_coins(StoreState& state, SendCoinsAnswer answer, bool close_asked,
                                             std::chrono::steady_clock::time_point now) {
  if (!state.send_form) return std::nullopt;
  SendCoinsForm& form = *state.send_form;
  const bool cancel_enabled = send_coins_cancel_enabled(form, now);
  if (answer == SendCoinsAnswer::None && close_asked && cancel_enabled) answer = SendCoinsAnswer::Cancel;
  switch (answer) {
    case SendCoinsAnswer::None:
      return std::nullopt;
    case SendCoinsAnswer::Cancel:
      if (!cancel_enabled) return std::nullopt;
      // Going back from the confirmation keeps the typed name and amount, since only the confirmed
      // name is dropped.
      if (form.confirmed_name && !form.sending) {
        form.confirmed_name.reset();
      } else {
        state.send_form.reset();
      }
      return std::nullopt;
    case SendCoinsAnswer::Go:
      break;
  }
  // Holds for an overdue transfer too: Go cannot send the same coins twice while the first answer
  // is still open.
  if (form.sending) return std::nullopt;
  if (!form.confirmed_name) {
    // A passed check returns nullopt, which also wipes the previous error; the confirmed name it
    // stored makes the next Go send.
    form.error = check_send_form(form, store_coins(state));
    return std::nullopt;
  }
  // Moving the string out leaves the optional engaged, so the reset below is what ends the
  // confirmation.
  std::string recipient = std::move(*form.confirmed_name);
  form.confirmed_name.reset();
  form.sending = true;
  form.sent_at = now;
  form.error.reset();
  state.status.reset();
  return store_action::SendCoins{form.confirmed_amount, std::move(recipient)};
}

}  // namespace kavra::app
