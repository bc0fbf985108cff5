#pragma once
// The store window's state: everything the window shows, the operations that apply the server's
// store events to it, the two-click purchase steps the window runs on it, and what the window asks
// of the game-view layer. No drawing and no network code: the window (store_window) reads and
// changes this state, store_events applies the frame's events and carries out the window's asks.
//
// The App holds the state as std::optional<StoreState>: the store window is shown exactly while it
// is present. UI thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/commerce.hpp"
#include "ui/payment_qr.hpp"
#include "ui/window_chrome.hpp"

namespace kavra::app {

// The two balances of a CoinBalance event: the coins the account can spend, and the further coins
// held by the player's bids in the character auction.
struct CoinBalances {
  std::uint32_t coins = 0;
  std::uint32_t transferable = 0;  // the reserved coins of the event
  friend bool operator==(const CoinBalances&, const CoinBalances&) = default;
};

// The line at the foot of the store: the server's answer to the last purchase or transfer.
struct StoreStatusLine {
  bool ok = false;
  std::string text;
  friend bool operator==(const StoreStatusLine&, const StoreStatusLine&) = default;
};

// The send-coins dialog, open exactly while the store's `send_form` is present.
struct SendCoinsForm {
  std::string name;
  std::string amount_text;                    // digits only
  std::optional<std::string> confirmed_name;  // present while the dialog asks for confirmation
  std::uint32_t confirmed_amount = 0;
  std::optional<std::string> error;
  bool sending = false;                             // handed to the game-view layer, no result yet
  std::chrono::steady_clock::time_point sent_at{};  // when `sending` began
  friend bool operator==(const SendCoinsForm&, const SendCoinsForm&) = default;
};

// How long the send-coins dialog waits for the server's answer before the player may leave it. A
// silent or slow server must never hold the player in the dialog; an answer that comes later still
// reaches the status line.
inline constexpr std::chrono::seconds k_send_coins_answer_wait{10};

struct StoreState {
  std::optional<std::vector<net::StoreOffer>> offers;  // absent until the first offer list
  std::uint32_t vip_until = 0;                         // Unix seconds, 0 for none; read only with `offers`
  std::optional<CoinBalances> balances;
  std::size_t selected_tab = 0;  // index into the store's tab names (store_tab_names)
  std::optional<StoreStatusLine> status;
  std::optional<SendCoinsForm> send_form;
  std::optional<std::vector<net::CoinPackage>> packages;  // absent until the first package list
  std::optional<net::PixPayment> payment;
  std::chrono::steady_clock::time_point payment_received_at{};
  ui::PixQrCache qr_cache;  // the QR texture of the payment code last shown
  std::optional<std::string> copied_code;
  std::string new_name;  // the "New name" field shared by the name-change offers
  std::chrono::steady_clock::time_point opened_at{};
  std::optional<std::uint16_t> armed_offer;
  std::optional<std::uint16_t> armed_package;
  bool buy_pending = false;
  bool cancel_armed = false;
  bool pix_busy = false;

  // Working storage of the window's frames, kept so that a frame allocates nothing once the lists
  // have grown: each is filled anew in every frame and read only within it.
  struct FrameLists {
    std::vector<std::string_view> tab_names;
    std::vector<ui::TabSpec> tabs;
    std::vector<const net::StoreOffer*> offers;  // the selected tab's
    std::vector<std::string_view> benefits;      // the lines of the VIP benefits card
  } frame_lists;
};

// What the store window asks of the game-view layer.
namespace store_action {
// Sent as a store purchase; `text` is the trimmed new name for a name-change offer, else empty.
struct Buy {
  std::uint16_t offer_id = 0;
  std::string text;
  friend bool operator==(const Buy&, const Buy&) = default;
};
struct SendCoins {
  std::uint32_t amount = 0;
  std::string recipient;
  friend bool operator==(const SendCoins&, const SendCoins&) = default;
};
// Create a payment for `package_id`, or cancel the current one (no id goes out then).
struct Pix {
  bool cancel = false;
  std::uint16_t package_id = 0;
  friend bool operator==(const Pix&, const Pix&) = default;
};
}  // namespace store_action

using StoreAction = std::variant<store_action::Buy, store_action::SendCoins, store_action::Pix>;

// One frame of the store window: whether it stays open, and its asks in the order made.
struct StoreWindowOutput {
  bool open = true;
  std::vector<StoreAction> actions;
};

inline constexpr std::string_view k_buy_coins_tab = "Buy coins";
inline constexpr std::string_view k_outfits_tab = "Outfits";

// A store with empty lists and no payment in progress, opened now.
StoreState new_store_state(std::chrono::steady_clock::time_point now);

// [SECTION] The server's events

void apply_store_offers(StoreState& state, std::vector<net::StoreOffer> offers, std::uint32_t vip_until);
void set_store_status(StoreState& state, bool ok, std::string text);
void apply_send_coins_result(StoreState& state, bool ok, std::string text);
void apply_store_packages(StoreState& state, std::vector<net::CoinPackage> packages);
void apply_pix_payment(StoreState& state, net::PixPayment payment, std::chrono::steady_clock::time_point now);

// [SECTION] Tabs and the payment

// The offers' categories in first-seen order, "Outfits" when no category has that name, and
// "Buy coins" always last; into `tabs`, which is emptied first and keeps its storage. The names
// are views of the state's offers and of the two constants: they hold while the offers do.
void store_tab_names(const StoreState& state, std::vector<std::string_view>& tabs);
void select_buy_coins_tab(StoreState& state);
void clear_payment(StoreState& state);
// A click on tab `index` (other than the selected one) selects it and disarms every button.
void select_store_tab(StoreState& state, std::size_t index);

// [SECTION] Texts

std::string format_coin_amount(std::uint32_t coins);
std::string format_brl(std::uint32_t centavos);
std::string pix_payment_summary(std::uint32_t coins, std::uint32_t price_cents);

}  // namespace kavra::app
