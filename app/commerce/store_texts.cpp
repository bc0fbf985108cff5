/*
 * Works out what the store paints from a StoreState: short texts with their colours, the measures
 * of the card grids and the offers under a tab. The functions keep nothing between calls and leave
 * the state as it is. Offer pointers and some returned lines refer into the state passed in, so
 * they hold while it stays unchanged; the window asks again in the next frame.
 */
#include "app/commerce/store_texts.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t k_grey = 0xff8a8a8a;
constexpr std::uint32_t k_dim = 0xff777777;
constexpr std::uint32_t k_good = 0xff9ec49a;
constexpr std::uint32_t k_bad = 0xffd99a7a;
constexpr std::uint32_t k_text = 0xffd6d6d6;
constexpr std::uint8_t k_vip_kind = 1;
constexpr std::int64_t k_day = 86400;

}  // namespace

std::string store_coin_value(const StoreState& state) {
  return state.balances ? format_coin_amount(state.balances->coins) : std::string("-");
}

std::optional<std::string> store_vip_value(const StoreState& state, std::int64_t unix_now) {
  if (!state.offers) return std::nullopt;
  const bool vip_offer =
      std::ranges::any_of(*state.offers, [](const net::StoreOffer& offer) { return offer.kind == k_vip_kind; });
  if (state.vip_until == 0 && !vip_offer) return std::nullopt;
  // A clock before 1970 counts as 0, so a vip_until of 0 still gives "none" when a VIP offer is on
  // sale.
  const std::int64_t now = std::max<std::int64_t>(unix_now, 0);
  if (now >= state.vip_until) return std::string("none");
  // Whole days, rounded down: 172799 seconds left give "1 day", 86399 give "less than a day".
  const std::int64_t days = (state.vip_until - now) / k_day;
  if (days == 0) return std::string("less than a day");
  if (days == 1) return std::string("1 day");
  return fmt::format("{} days", days);
}

StoreLine store_footer_status(const StoreState& state) {
  if (state.buy_pending) return {"Buying...", k_grey};
  if (state.pix_busy) return {"Waiting for the server...", k_grey};
  if (!state.status) return {"Pelmora Coins belong to your account: every character of it shares them.", k_dim};
  // The view points at the text held in the state, so the line must be used before the status is
  // replaced.
  return {state.status->text, state.status->ok ? k_good : k_bad};
}

void offers_of_tab(const StoreState& state, std::string_view tab, std::vector<const net::StoreOffer*>& offers) {
  offers.clear();
  if (!state.offers) return;
  for (const net::StoreOffer& offer : *state.offers) {
    // The category must match in full; the pointer stays good until the offers of the state are
    // replaced.
    if (offer.category == tab) offers.push_back(&offer);
  }
}

StoreOfferGrid store_offer_grid(float content_width, std::span<const net::StoreOffer* const> offers) {
  const float usable = content_width - 24;
  StoreOfferGrid grid;
  // all_of is true for an empty list; the first test keeps such a list out of the VIP branch,
  // where std::clamp would get an upper bound of 0 below its lower bound of 1.
  grid.vip = !offers.empty() &&
             std::ranges::all_of(offers, [](const net::StoreOffer* offer) { return offer->kind == k_vip_kind; });
  if (grid.vip) {
    // Cards are at least 230 wide where one fits, with gaps of 12, so n of them need 242n - 12. A
    // content width of 820 leaves 796 usable: 808 / 242 gives 3 columns of about 257. Two offers
    // would give 2 columns of 392.
    const int fit = static_cast<int>(std::floor((usable + 12) / 242));
    grid.columns = std::clamp(fit, 1, static_cast<int>(offers.size()));
    grid.card_height = 96;
    grid.benefit_columns = usable >= 600 ? 2 : 1;
  } else {
    grid.columns = usable >= 672 ? 2 : 1;
    grid.card_height = 118;
  }
  grid.card_width = (usable - 12 * static_cast<float>(grid.columns - 1)) / static_cast<float>(grid.columns);
  return grid;
}

StoreOfferGrid store_package_grid(float content_width) {
  const float usable = content_width - 24;
  StoreOfferGrid grid;
  grid.columns = usable >= 672 ? 2 : 1;
  grid.card_height = 96;
  grid.card_width = (usable - 12 * static_cast<float>(grid.columns - 1)) / static_cast<float>(grid.columns);
  return grid;
}

std::optional<StoreLine> pix_packages_text(const StoreState& state, std::chrono::steady_clock::time_point now) {
  if (!state.packages) {
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - state.opened_at);
    // The cast drops the fraction, so 5.9 seconds still count as 5 and the note comes from the
    // sixth second on.
    if (waited.count() > 5) return StoreLine{"Buying coins is not available on this server yet.", k_dim};
    return StoreLine{"Loading...", k_dim};
  }
  if (state.packages->empty()) return StoreLine{"No coin packages are on sale right now.", k_dim};
  return std::nullopt;
}

StoreText pix_expiry_text(std::uint32_t expires_at, std::int64_t unix_now) {
  if (unix_now >= static_cast<std::int64_t>(expires_at)) return {"Expired", k_bad};
  // At least 1 here; 3725 seconds print as 62:05.
  const std::int64_t left = expires_at - unix_now;
  return {fmt::format("Expires in {:02}:{:02}", left / 60, left % 60), k_grey};
}

std::optional<PixOutcome> pix_outcome(const net::PixPayment& payment) {
  switch (payment.state) {
    case net::PixState::Confirmed:
      return PixOutcome{{"Payment confirmed!", k_good}, "Buy more", true};
    case net::PixState::Expired:
      return PixOutcome{{"This Pix code expired. No money was taken.", k_text}, "Back", false};
    case net::PixState::Cancelled:
      return PixOutcome{{"Payment cancelled.", k_text}, "Back", false};
    case net::PixState::Failed: {
      // A message of blanks counts as none and gets the stock sentence; another message is shown
      // untrimmed.
      std::string text = core::trim(payment.message).empty()
                             ? std::string("The payment could not be made. Try again later.")
                             : payment.message;
      return PixOutcome{{std::move(text), k_bad}, "Back", false};
    }
    default:
      return std::nullopt;
  }
}

std::string pix_copy_label(const StoreState& state) {
  // A payment with a new code brings "Copy code" back without a reset of copied_code.
  const bool copied = state.payment && state.copied_code == state.payment->code;
  return copied ? "Copied" : "Copy code";
}

}  // namespace kavra::app
