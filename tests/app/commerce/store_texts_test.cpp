/*
 * Checks the words, colours and grid sizes the store window shows, each worked out from a
 * StoreState, a payment or a list of offers without drawing anything. Two clocks are involved: the
 * wait for coin packages runs on the steady clock from the store's opening, while VIP time and Pix
 * expiry are compared with Unix seconds. Optional results are empty when there is nothing to show.
 */
#include "app/commerce/store_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavra::app {
namespace {

using namespace std::chrono_literals;
const auto texts_t0 = std::chrono::steady_clock::time_point{} + 1h;
// Passed in as the current time in Unix seconds, so results do not depend on when the tests run.
constexpr std::int64_t k_now = 1'800'000'000;

// Kind 1 marks VIP time and 0 any other offer; the category is "VIP" for both and so decides
// nothing.
net::StoreOffer text_offer(std::uint8_t kind = 0) {
  net::StoreOffer o;
  o.category = "VIP";
  o.kind = kind;
  return o;
}

TEST(StoreHeader, CoinValueIsDashUntilKnown) {
  StoreState state = new_store_state(texts_t0);
  EXPECT_EQ(store_coin_value(state), "-");
  state.balances = CoinBalances{12345, 0};
  EXPECT_EQ(store_coin_value(state), "12,345");
}

TEST(StoreHeader, VipValue) {
  struct Case {
    bool offers;
    std::uint8_t kind;
    std::int64_t vip_left;  // seconds from now; 0 for no VIP time
    std::optional<std::string> value;
  };
  // Nothing is shown before offers arrive, nor when there is neither a VIP offer nor any VIP time.
  // Days are rounded down: 3 days and 2 hours reads "3 days". Time that ran out a minute ago reads
  // "none" even with no VIP offer on sale.
  const std::vector<Case> cases = {
      {false, 1, 3 * 86400, std::nullopt},
      {true, 0, 0, std::nullopt},
      {true, 1, 0, "none"},
      {true, 0, 3 * 86400 + 2 * 3600, "3 days"},
      {true, 0, 86400 + 5, "1 day"},
      {true, 0, 23 * 3600, "less than a day"},
      {true, 0, -60, "none"},
  };
  for (const Case& c : cases) {
    StoreState state = new_store_state(texts_t0);
    if (c.offers) {
      state.offers = std::vector{text_offer(c.kind)};
      // Zero must stay zero: adding it to k_now would give a VIP time ending this second instead
      // of none at all.
      state.vip_until = c.vip_left == 0 ? 0 : static_cast<std::uint32_t>(k_now + c.vip_left);
    }
    EXPECT_EQ(store_vip_value(state, k_now), c.value) << c.vip_left;
  }
}

TEST(StoreFooter, StatusTable) {
  StoreState state = new_store_state(texts_t0);
  EXPECT_EQ(store_footer_status(state),
            (StoreLine{"Pelmora Coins belong to your account: every character of it shares them.", 0xff777777}));
  state.status = StoreStatusLine{true, "Bought."};
  EXPECT_EQ(store_footer_status(state), (StoreLine{"Bought.", 0xff9ec49a}));
  state.status = StoreStatusLine{false, "No."};
  EXPECT_EQ(store_footer_status(state), (StoreLine{"No.", 0xffd99a7a}));
  // Nothing set earlier is cleared, so these steps show the precedence: a pending purchase hides
  // the Pix wait, which hides the last status line, which hides the standing hint.
  state.pix_busy = true;
  EXPECT_EQ(store_footer_status(state), (StoreLine{"Waiting for the server...", 0xff8a8a8a}));
  state.buy_pending = true;
  EXPECT_EQ(store_footer_status(state), (StoreLine{"Buying...", 0xff8a8a8a}));
}

TEST(StoreGrid, ColumnsByWidth) {
  const net::StoreOffer plain = text_offer(0);
  const net::StoreOffer vip = text_offer(1);
  const std::vector<const net::StoreOffer*> plain_offers{&plain, &plain};
  // Seven pointers to the same offer are enough, as only their number and kind matter here. The
  // lists do not own the offers, which must outlive them.
  const std::vector<const net::StoreOffer*> seven_vip(7, &vip);

  const StoreOfferGrid narrow = store_offer_grid(640, plain_offers);
  EXPECT_FALSE(narrow.vip);
  EXPECT_EQ(narrow.columns, 1);
  EXPECT_EQ(store_offer_grid(640, std::vector<const net::StoreOffer*>{&vip}).benefit_columns, 2);

  const StoreOfferGrid wide = store_offer_grid(700, plain_offers);
  EXPECT_EQ(wide.columns, 2);
  // Two cards of 332 take 664 of the 700, leaving 36 outside the cards.
  EXPECT_FLOAT_EQ(wide.card_width, 332);

  const StoreOfferGrid vip_grid = store_offer_grid(820, seven_vip);
  EXPECT_TRUE(vip_grid.vip);
  EXPECT_EQ(vip_grid.columns, 3);
  // A lone VIP offer gets one column at the width where seven get three.
  EXPECT_EQ(store_offer_grid(820, std::vector<const net::StoreOffer*>{&vip}).columns, 1);
}

TEST(PixPanel, PackagesText) {
  StoreState state = new_store_state(texts_t0);
  // An absent list means no answer yet. Waiting shows as loading until six seconds after opening,
  // and exactly six seconds already counts as unavailable.
  EXPECT_EQ(pix_packages_text(state, texts_t0 + 5999ms)->text, "Loading...");
  EXPECT_EQ(pix_packages_text(state, texts_t0 + 6s)->text, "Buying coins is not available on this server yet.");
  // An empty list is an answer, so the text changes at once whatever the time.
  state.packages.emplace();
  EXPECT_EQ(pix_packages_text(state, texts_t0)->text, "No coin packages are on sale right now.");
  state.packages->push_back(net::CoinPackage{100, 500, 1});
  EXPECT_FALSE(pix_packages_text(state, texts_t0));
}

TEST(PixPanel, ExpiryCountDown) {
  // 235 seconds are left, which is 3 minutes and 55 seconds.
  EXPECT_EQ(pix_expiry_text(k_now + 300 - 65, k_now), (StoreText{"Expires in 03:55", 0xff8a8a8a}));
  // Minutes are not carried into hours: 6000 seconds read as 100:00.
  EXPECT_EQ(pix_expiry_text(k_now + 6000, k_now).text, "Expires in 100:00");
  // The moment of expiry itself already counts as expired.
  EXPECT_EQ(pix_expiry_text(k_now, k_now), (StoreText{"Expired", 0xffd99a7a}));
  EXPECT_EQ(pix_expiry_text(k_now - 10, k_now).text, "Expired");
}

TEST(PixPanel, Outcomes) {
  struct Case {
    net::PixState state;
    std::string message;
    // Empty while the payment is still in progress and has no outcome.
    std::optional<std::string> text;
    std::string button;
  };
  // A failure shows the server's message unchanged, trailing blank included; a message of blanks
  // alone gives way to the standard text.
  const std::vector<Case> cases = {
      {net::PixState::Generating, "", std::nullopt, ""},
      {net::PixState::AwaitingPayment, "", std::nullopt, ""},
      {net::PixState::Confirmed, "", "Payment confirmed!", "Buy more"},
      {net::PixState::Expired, "", "This Pix code expired. No money was taken.", "Back"},
      {net::PixState::Cancelled, "", "Payment cancelled.", "Back"},
      {net::PixState::Failed, "Card refused ", "Card refused ", "Back"},
      {net::PixState::Failed, "   ", "The payment could not be made. Try again later.", "Back"},
  };
  for (const Case& c : cases) {
    net::PixPayment payment;
    payment.state = c.state;
    payment.message = c.message;
    const auto outcome = pix_outcome(payment);
    ASSERT_EQ(outcome.has_value(), c.text.has_value());
    if (!outcome) continue;
    EXPECT_EQ(outcome->text.text, *c.text);
    EXPECT_EQ(outcome->button, c.button);
    EXPECT_EQ(outcome->selected_look, c.button == "Buy more");
  }
}

TEST(PixPanel, CopiedOnlyForTheCurrentCode) {
  StoreState state = new_store_state(texts_t0);
  state.payment.emplace().code = "AAA";
  EXPECT_EQ(pix_copy_label(state), "Copy code");
  state.copied_code = "AAA";
  EXPECT_EQ(pix_copy_label(state), "Copied");
  // The label compares the copied code with the payment's present one, so a new code brings back
  // "Copy code" while copied_code still holds the old one.
  state.payment->code = "BBB";
  EXPECT_EQ(pix_copy_label(state), "Copy code");
}

}  // namespace
}  // namespace kavra::app
