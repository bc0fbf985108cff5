/*
 * Drives the store's purchase and coin transfer rules directly on a StoreState, without a window
 * or a server. Each click or answer changes the state and may return an action to send; the first
 * step only arms or confirms, and the second returns the action. From then on a pending flag in
 * the state holds back repeats. Time enters as an argument, so waiting is tested by adding seconds
 * to a fixed start.
 */
#include "app/commerce/store_buying.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

// A fixed start keeps the tests independent of the real clock.
const auto buy_t0 = std::chrono::steady_clock::time_point{};

net::StoreOffer buy_offer(std::uint16_t id, std::uint32_t price, std::uint8_t kind = 0) {
  net::StoreOffer o;
  o.category = "Outfits";
  o.offer_id = id;
  o.price = price;
  o.kind = kind;
  return o;
}

// Passing no value leaves the balances as a new state has them, which is a different case from a
// known balance of zero.
StoreState store_with_coins(std::optional<std::uint32_t> coins) {
  StoreState state = new_store_state(buy_t0);
  if (coins) state.balances = CoinBalances{*coins, 0};
  return state;
}

// Arming belongs to one offer at a time: clicking 11 and then 12 moves it to 12, and only the next
// click on 12 buys. Afterwards offer 11 is disabled too, although 500 coins would cover its price
// of 100, because a purchase is pending.
TEST(StoreBuying, SecondClickOnTheSameOfferBuys) {
  StoreState state = store_with_coins(500);
  const net::StoreOffer a = buy_offer(11, 100);
  const net::StoreOffer b = buy_offer(12, 100);
  EXPECT_FALSE(click_offer_buy(state, a));
  EXPECT_FALSE(click_offer_buy(state, b));
  EXPECT_EQ(state.armed_offer, 12);
  // An old status is planted to show that buying clears it.
  state.status = StoreStatusLine{false, "old"};
  const auto action = click_offer_buy(state, b);
  ASSERT_TRUE(action);
  EXPECT_EQ(*action, StoreAction(store_action::Buy{12, ""}));
  EXPECT_TRUE(state.buy_pending);
  EXPECT_FALSE(state.armed_offer);
  EXPECT_FALSE(state.status);
  EXPECT_FALSE(offer_buy_enabled(state, a));
}

// The length is taken after trimming: "  a  " has five bytes but counts as one, so the offer stays
// disabled. Kind 2 is what makes the offer depend on the typed name.
TEST(StoreBuying, NameChangeNeedsTwoBytesAndSendsTheTrimmedName) {
  StoreState state = store_with_coins(500);
  const net::StoreOffer rename = buy_offer(5, 100, 2);
  state.new_name = "  a  ";
  EXPECT_FALSE(offer_buy_enabled(state, rename));
  state.new_name = "  Ab Cd  ";
  EXPECT_TRUE(offer_buy_enabled(state, rename));
  click_offer_buy(state, rename);
  EXPECT_EQ(click_offer_buy(state, rename), StoreAction(store_action::Buy{5, "Ab Cd"}));
}

// An unknown balance buys nothing that has a price, just like zero, but a free offer stays
// affordable. Sending needs at least one coin, so 99 coins enable it while still falling short of
// the price of 100.
TEST(StoreBuying, AffordabilityAndSendCoinsFollowTheBalance) {
  struct Case {
    std::optional<std::uint32_t> coins;
    bool priced_affordable;
    bool free_affordable;
    bool send_enabled;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, true, false},
      {0, false, true, false},
      {99, false, true, true},
      {100, true, true, true},
  };
  for (const Case& c : cases) {
    const StoreState state = store_with_coins(c.coins);
    EXPECT_EQ(can_afford(state, buy_offer(1, 100)), c.priced_affordable);
    EXPECT_EQ(offer_buy_enabled(state, buy_offer(1, 100)), c.priced_affordable);
    EXPECT_EQ(can_afford(state, buy_offer(2, 0)), c.free_affordable);
    EXPECT_EQ(send_coins_enabled(state), c.send_enabled);
  }
}

// A balance of zero does not stop a package purchase, since these clicks don't spend coins. Both
// actions are the same type: the purchase carries false and the package number, the cancellation
// true and 0.
TEST(StoreBuying, PackageAndCancelAreTwoClicks) {
  StoreState state = store_with_coins(0);
  EXPECT_FALSE(click_package_buy(state, 3));
  EXPECT_EQ(state.armed_package, 3);
  EXPECT_EQ(click_package_buy(state, 3), StoreAction(store_action::Pix{false, 3}));
  EXPECT_TRUE(state.pix_busy);
  EXPECT_FALSE(state.armed_package);

  // Reset by hand, so that the final check can only pass if the cancellation sets the flag itself.
  state.pix_busy = false;
  EXPECT_FALSE(click_cancel_payment(state));
  EXPECT_TRUE(state.cancel_armed);
  EXPECT_EQ(click_cancel_payment(state), StoreAction(store_action::Pix{true, 0}));
  EXPECT_FALSE(state.cancel_armed);
  EXPECT_TRUE(state.pix_busy);
}

// The first Go stores the checked name and amount beside the typed text, so "0050" becomes 50 and
// "  Bob  " becomes "Bob" while the field keeps its spaces. The second Go sends the stored pair
// and clears the confirmation.
TEST(SendCoins, ConfirmThenAcceptSendsTheTrimmedNameAndAmount) {
  StoreState state = store_with_coins(100);
  open_send_coins(state);
  state.send_form->name = "  Bob  ";
  state.send_form->amount_text = "0050";
  state.status = StoreStatusLine{true, "old"};
  EXPECT_FALSE(answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0));
  ASSERT_TRUE(state.send_form->confirmed_name);
  EXPECT_EQ(*state.send_form->confirmed_name, "Bob");
  EXPECT_EQ(state.send_form->confirmed_amount, 50u);
  EXPECT_EQ(state.send_form->name, "  Bob  ");

  EXPECT_EQ(answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0),
            StoreAction(store_action::SendCoins{50, "Bob"}));
  EXPECT_TRUE(state.send_form->sending);
  EXPECT_FALSE(state.send_form->confirmed_name);
  EXPECT_FALSE(state.status);
  // While sending, Escape and further clicks change nothing.
  EXPECT_FALSE(answer_send_coins(state, SendCoinsAnswer::None, true, buy_t0));
  EXPECT_FALSE(answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0));
  ASSERT_TRUE(state.send_form);
  EXPECT_TRUE(state.send_form->sending);
}

TEST(SendCoins, ChecksStopAtTheFirstFailure) {
  struct Case {
    std::string name;
    std::string amount;
    std::optional<std::string> error;
  };
  // The first row fails on both fields and reports only the name. A long run of zeros still counts
  // as zero, and a number too large for 64 bits gets the same message as a missing amount, not the
  // one about the balance. Sending the whole balance of 100 is allowed.
  const std::vector<Case> cases = {
      {"   ", "", "Type the character's name."},
      {"Bob", "", "Choose how many coins to send."},
      {"Bob", "0", "Choose how many coins to send."},
      {"Bob", "000000000000000000000", "Choose how many coins to send."},
      {"Bob", "100000000000000000000", "Choose how many coins to send."},
      {"Bob", "101", "You do not have that many Pelmora Coins."},
      {"Bob", "100", std::nullopt},
  };
  for (const Case& c : cases) {
    StoreState state = store_with_coins(100);
    open_send_coins(state);
    state.send_form->name = c.name;
    state.send_form->amount_text = c.amount;
    // An earlier error is planted, so the last row also proves that a successful check removes it.
    state.send_form->error = "earlier";
    answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0);
    EXPECT_EQ(state.send_form->error, c.error) << c.name << " " << c.amount;
    EXPECT_EQ(state.send_form->confirmed_name.has_value(), !c.error);
  }
}

// Close requests undo one step at a time: the first drops the confirmation and keeps the typed
// amount, the second removes the form.
TEST(SendCoins, EscapeStepsBackThenCloses) {
  StoreState state = store_with_coins(100);
  open_send_coins(state);
  state.send_form->name = "Bob";
  state.send_form->amount_text = "5";
  answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0);
  ASSERT_TRUE(state.send_form->confirmed_name);
  answer_send_coins(state, SendCoinsAnswer::None, true, buy_t0);
  ASSERT_TRUE(state.send_form);
  EXPECT_FALSE(state.send_form->confirmed_name);
  EXPECT_EQ(state.send_form->amount_text, "5");
  answer_send_coins(state, SendCoinsAnswer::None, true, buy_t0);
  EXPECT_FALSE(state.send_form);
}

// A transfer that the server never answers: "Cancel", Escape and the backdrop do nothing until
// the answer is overdue, then any of them leaves the dialog; "Send"/"Accept" never comes back.
TEST(SendCoins, AnOverdueAnswerLetsThePlayerLeave) {
  using std::chrono::seconds;
  struct Case {
    const char* name;
    seconds waited;
    SendCoinsAnswer answer;
    bool close_asked;
    bool form_after;
  };
  // The limit itself counts as overdue: one second less keeps the form, exactly the wait lets
  // Cancel close it.
  const std::vector<Case> cases = {
      {"cancel at once", seconds(0), SendCoinsAnswer::Cancel, false, true},
      {"escape before the wait is over", k_send_coins_answer_wait - seconds(1), SendCoinsAnswer::None, true, true},
      {"cancel before the wait is over", k_send_coins_answer_wait - seconds(1), SendCoinsAnswer::Cancel, false, true},
      {"cancel once overdue", k_send_coins_answer_wait, SendCoinsAnswer::Cancel, false, false},
      {"escape once overdue", k_send_coins_answer_wait + seconds(5), SendCoinsAnswer::None, true, false},
      {"accept once overdue", k_send_coins_answer_wait + seconds(5), SendCoinsAnswer::Go, false, true},
  };
  for (const Case& c : cases) {
    StoreState state = store_with_coins(100);
    open_send_coins(state);
    state.send_form->name = "Bob";
    state.send_form->amount_text = "50";
    answer_send_coins(state, SendCoinsAnswer::Go, false, buy_t0);
    // Sending happens three seconds after confirming, so a wait wrongly counted from the
    // confirmation would already be over in the rows that stop one second short.
    const auto sent_at = buy_t0 + seconds(3);
    ASSERT_TRUE(answer_send_coins(state, SendCoinsAnswer::Go, false, sent_at)) << c.name;
    const auto now = sent_at + c.waited;
    // Whether Cancel is enabled depends on the elapsed time alone, so this is checked in every
    // row, whichever answer follows.
    EXPECT_EQ(send_coins_cancel_enabled(*state.send_form, now), c.waited >= k_send_coins_answer_wait) << c.name;
    EXPECT_FALSE(answer_send_coins(state, c.answer, c.close_asked, now)) << c.name << ": nothing is sent again";
    ASSERT_EQ(state.send_form.has_value(), c.form_after) << c.name;
    if (state.send_form) {
      EXPECT_TRUE(state.send_form->sending) << c.name;
    }
  }
}

// The text is edited in place, and a pasted thousands separator disappears without changing the
// number.
TEST(SendCoins, AmountKeepsOnlyDigits) {
  std::string amount = "1,000";
  keep_amount_digits(amount);
  EXPECT_EQ(amount, "1000");
}

}  // namespace
}  // namespace kavra::app
