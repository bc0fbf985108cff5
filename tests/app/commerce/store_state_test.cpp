/*
 * Pins down how StoreState changes as server answers and tab choices are applied to it, and how
 * coin and money amounts are written. The state tests start from new_store_state, set the fields
 * of interest by hand, call the function under test and read the fields back. The selected tab is
 * an index into the list that store_tab_names builds, so new offers can shift what it points to.
 * Flags for pending and armed actions are set beforehand so that their clearing can be seen.
 */
#include "app/commerce/store_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavra::app {
namespace {

using Clock = std::chrono::steady_clock;
// An hour past the clock's epoch, so that a default time point cannot be mistaken for it.
const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

net::StoreOffer offer(std::string category, std::uint16_t id = 1, std::uint32_t price = 10, std::uint8_t kind = 0) {
  net::StoreOffer o;
  o.category = std::move(category);
  o.name = "Offer";
  o.offer_id = id;
  o.price = price;
  o.kind = kind;
  return o;
}

net::PixPayment payment(std::uint32_t id, net::PixState state, std::string code = "PIXCODE") {
  net::PixPayment p;
  p.payment_id = id;
  p.state = state;
  p.coins = 1000;
  p.price = 990;
  p.code = std::move(code);
  return p;
}

TEST(StoreTabs, CategoriesOutfitsAndBuyCoinsLast) {
  struct Case {
    std::vector<std::string> categories;
    std::vector<std::string> tabs;
  };
  // Categories keep the order of their first appearance and are listed once. "Buy coins" goes last
  // wherever the server puts it, and "Outfits" is added just before it when no offer has that
  // category: the third case turns Buy coins, X, X, Services into X, Services, Outfits, Buy coins.
  const std::vector<Case> cases = {
      {{}, {"Outfits", "Buy coins"}},
      {{"Outfits", "X", "Buy coins"}, {"Outfits", "X", "Buy coins"}},
      {{"Buy coins", "X", "X", "Services"}, {"X", "Services", "Outfits", "Buy coins"}},
  };
  for (const Case& c : cases) {
    StoreState state = new_store_state(t0);
    std::vector<net::StoreOffer> offers;
    for (const std::string& category : c.categories) offers.push_back(offer(category));
    // Without categories nothing is applied, so the first case is a store whose offers have not
    // arrived.
    if (!c.categories.empty()) apply_store_offers(state, offers, 0);
    // Filled into a list that held names before: it is emptied first.
    std::vector<std::string_view> tabs{"Old"};
    store_tab_names(state, tabs);
    EXPECT_EQ(std::vector<std::string>(tabs.begin(), tabs.end()), c.tabs);
  }
}

TEST(StoreTabs, NewCategoryKeepsBuyCoinsSelectedOtherTabsKeepTheirNumber) {
  StoreState state = new_store_state(t0);
  apply_store_offers(state, {offer("Outfits")}, 0);
  select_buy_coins_tab(state);
  ASSERT_EQ(state.selected_tab, 1u);
  state.buy_pending = true;
  // One category puts "Buy coins" at index 1, and the added "Mounts" pushes it to 2. The selection
  // must follow, or the player would land on "Mounts". Fresh offers also end a pending purchase.
  apply_store_offers(state, {offer("Outfits"), offer("Mounts")}, 0);
  EXPECT_EQ(state.selected_tab, 2u);
  EXPECT_FALSE(state.buy_pending);

  state.selected_tab = 0;
  // Here the index stays and the tab under it changes: 0 was "Outfits" and is now "Mounts".
  apply_store_offers(state, {offer("Mounts"), offer("Outfits")}, 0);
  EXPECT_EQ(state.selected_tab, 0u);
}

TEST(StoreStatus, DisarmsAndEmptiesTheNewNameOnlyWhenOk) {
  for (const bool ok : {true, false}) {
    StoreState state = new_store_state(t0);
    state.new_name = "Newname";
    state.armed_offer = 4;
    state.buy_pending = true;
    // The pending purchase and the armed offer end with either answer, while the typed name
    // survives a refusal.
    set_store_status(state, ok, "done");
    EXPECT_EQ(state.new_name.empty(), ok);
    EXPECT_EQ(state.status, (StoreStatusLine{ok, "done"}));
    EXPECT_FALSE(state.armed_offer);
    EXPECT_FALSE(state.buy_pending);
  }
}

TEST(SendCoinsResult, FollowsTheDialogState) {
  struct Case {
    bool form_open;
    bool ok;
    bool form_after;
    std::optional<StoreStatusLine> status;
    std::optional<std::string> error;
    // Matters only with form_open: whether the open dialog is the one waiting for this answer.
    bool sending = true;
  };
  // Set before every case, so a status still equal to it shows that the answer went to the
  // dialog's error instead.
  const StoreStatusLine before{true, "before"};
  const std::vector<Case> cases = {
      {true, false, true, before, "answer"},
      {true, true, false, StoreStatusLine{true, "answer"}, std::nullopt},
      {false, false, false, StoreStatusLine{false, "answer"}, std::nullopt},
      {false, true, false, StoreStatusLine{true, "answer"}, std::nullopt},
      // A late answer to a transfer whose dialog the player left, while a new dialog is open: the
      // answer goes to the status line and the new dialog stays as it is.
      {true, false, true, StoreStatusLine{false, "answer"}, std::nullopt, false},
      {true, true, true, StoreStatusLine{true, "answer"}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    StoreState state = new_store_state(t0);
    state.status = before;
    if (c.form_open) {
      const std::optional<std::string> confirmed = c.sending ? std::optional<std::string>("Bob") : std::nullopt;
      state.send_form = SendCoinsForm{"Bob", "50", confirmed, 50, std::nullopt, c.sending};
    }
    apply_send_coins_result(state, c.ok, "answer");
    // The form is read below only if it is open, so a wrong presence stops the test here.
    ASSERT_EQ(state.send_form.has_value(), c.form_after);
    EXPECT_EQ(state.status, c.status);
    if (state.send_form) {
      EXPECT_FALSE(state.send_form->sending);
      // A refused transfer keeps the dialog and its typed name but drops the confirmed name and
      // the sending flag.
      EXPECT_FALSE(state.send_form->confirmed_name);
      EXPECT_EQ(state.send_form->error, c.error);
      EXPECT_EQ(state.send_form->name, "Bob");
    }
  }
}

TEST(PixPayment, NewPaymentBringsThePlayerToBuyCoins) {
  StoreState state = new_store_state(t0);
  apply_store_offers(state, {offer("Outfits"), offer("Mounts")}, 0);
  state.pix_busy = true;
  state.armed_package = 3;
  state.cancel_armed = true;
  apply_pix_payment(state, payment(7, net::PixState::Generating), t0 + std::chrono::seconds(2));
  // Two categories come first, so index 2 is "Buy coins".
  EXPECT_EQ(state.selected_tab, 2u);
  EXPECT_FALSE(state.pix_busy);
  EXPECT_FALSE(state.armed_package);
  EXPECT_FALSE(state.cancel_armed);
  EXPECT_EQ(state.payment_received_at, t0 + std::chrono::seconds(2));

  // The id is 7 again, so these messages update a known payment. The state moves on to Confirmed,
  // but a player who has gone to tab 0 is not pulled back.
  apply_pix_payment(state, payment(7, net::PixState::AwaitingPayment), t0);
  state.selected_tab = 0;
  apply_pix_payment(state, payment(7, net::PixState::Confirmed), t0);
  EXPECT_EQ(state.selected_tab, 0u);
  EXPECT_EQ(state.payment->state, net::PixState::Confirmed);
}

TEST(PixPayment, EndedKeepsAnOutcomeElseClears) {
  struct Case {
    std::optional<net::PixState> current;
    bool kept;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false},
      {net::PixState::Generating, false},
      {net::PixState::AwaitingPayment, false},
      {net::PixState::Confirmed, true},
      {net::PixState::Failed, true},
  };
  for (const Case& c : cases) {
    StoreState state = new_store_state(t0);
    // Set directly, because a new payment passed through apply_pix_payment would select "Buy
    // coins", index 1 here, and the tab check below would fail.
    if (c.current) state.payment = payment(3, *c.current);
    state.copied_code = "PIXCODE";
    state.pix_busy = true;
    // Closed does not replace a Confirmed or Failed payment, whose outcome stays along with the
    // copied code. A payment still in progress is removed with its copied code. The busy flag
    // falls in both cases.
    apply_pix_payment(state, payment(3, net::PixState::Closed), t0);
    EXPECT_EQ(state.payment.has_value(), c.kept);
    EXPECT_EQ(state.copied_code.has_value(), c.kept);
    EXPECT_FALSE(state.pix_busy);
    EXPECT_EQ(state.selected_tab, 0u);
  }
}

TEST(StoreTexts, CoinAmountsAndReais) {
  EXPECT_EQ(format_coin_amount(0), "0");
  EXPECT_EQ(format_coin_amount(950), "950");
  EXPECT_EQ(format_coin_amount(1000), "1,000");
  // The largest 32-bit amount, with a comma between groups of three digits.
  EXPECT_EQ(format_coin_amount(4294967295u), "4,294,967,295");
  // The price counts hundredths of a real, so 5 is 0,05 and 123456 is 1.234,56. Point and comma
  // swap their roles compared with coin amounts.
  EXPECT_EQ(format_brl(0), "R$ 0,00");
  EXPECT_EQ(format_brl(5), "R$ 0,05");
  EXPECT_EQ(format_brl(990), "R$ 9,90");
  EXPECT_EQ(format_brl(100000), "R$ 1.000,00");
  EXPECT_EQ(format_brl(123456), "R$ 1.234,56");
  EXPECT_EQ(pix_payment_summary(1000, 990), "R$ 9,90 for 1,000 Pelmora Coins");
}

TEST(StoreTabs, SwitchingTabsDisarmsEverything) {
  StoreState state = new_store_state(t0);
  state.armed_offer = 1;
  state.armed_package = 2;
  state.cancel_armed = true;
  // Tab 0 is already selected, so choosing it again leaves the armed offer alone. Only the real
  // change to tab 1 disarms.
  select_store_tab(state, 0);
  EXPECT_TRUE(state.armed_offer);
  select_store_tab(state, 1);
  EXPECT_EQ(state.selected_tab, 1u);
  EXPECT_FALSE(state.armed_offer);
  EXPECT_FALSE(state.armed_package);
  EXPECT_FALSE(state.cancel_armed);
}

}  // namespace
}  // namespace kavra::app
