#pragma once
// What the store window shows, worked out from its state without drawing: the header's values,
// the footer's status line, the grid of offer cards, and the texts of the coin purchase panel.
// Clocks are passed in (Unix seconds of the wall clock, instants of the monotonic clock).

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commerce/store_state.hpp"

namespace kavra::app {

// A text and its ARGB colour (0xAARRGGBB).
struct StoreText {
  std::string text;
  std::uint32_t argb = 0;
  friend bool operator==(const StoreText&, const StoreText&) = default;
};

// A text of the state or a constant, and its colour: a line drawn in every frame that needs no
// storage of its own.
struct StoreLine {
  std::string_view text;
  std::uint32_t argb = 0;
  friend bool operator==(const StoreLine&, const StoreLine&) = default;
};

// [SECTION] Header and footer

// "-" while the balance is unknown, else the coins with thousands separators.
std::string store_coin_value(const StoreState& state);

// The VIP value, or nothing when the header shows no VIP pair (offers not known yet, or neither
// VIP time nor a VIP offer).
std::optional<std::string> store_vip_value(const StoreState& state, std::int64_t unix_now);

// The footer's status line: a pending purchase or payment, the server's answer, or the hint.
StoreLine store_footer_status(const StoreState& state);

// [SECTION] Offer cards

// The offers listed under a tab, in message order, into `offers`, which is emptied first and keeps
// its storage.
void offers_of_tab(const StoreState& state, std::string_view tab, std::vector<const net::StoreOffer*>& offers);

struct StoreOfferGrid {
  bool vip = false;  // every offer of the tab is a VIP offer: the benefits card comes first
  int columns = 1;
  float card_width = 0;
  float card_height = 0;
  int benefit_columns = 0;  // columns of the benefits card (VIP layout only)
};

// The grid of a tab's cards in a content area `content_width` wide (cards start 12 points in).
StoreOfferGrid store_offer_grid(float content_width, std::span<const net::StoreOffer* const> offers);

// The package grid of the coin panel: one or two columns of 96-point cards.
StoreOfferGrid store_package_grid(float content_width);

// [SECTION] The coin purchase panel

// The panel's centred text while there is no payment and no package to show: "Loading..." for
// the first five whole seconds, then the note that coins cannot be bought here; the empty-list
// note. Nothing when packages are there to show.
std::optional<StoreLine> pix_packages_text(const StoreState& state, std::chrono::steady_clock::time_point now);

// "Expires in MM:SS" (minutes can pass two digits) until `expires_at`, then "Expired".
StoreText pix_expiry_text(std::uint32_t expires_at, std::int64_t unix_now);

// An outcome of a payment (states 2 to 5): its text and colour, and the button that leaves it.
struct PixOutcome {
  StoreText text;
  std::string button;
  bool selected_look = false;
};
std::optional<PixOutcome> pix_outcome(const net::PixPayment& payment);

// "Copied" while the copied text is the current code, else "Copy code".
std::string pix_copy_label(const StoreState& state);

}  // namespace kavra::app
