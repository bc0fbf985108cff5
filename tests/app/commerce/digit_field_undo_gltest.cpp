// Undo and redo in the fields that keep digits only: the Store's send-coins amount, the Market's buy
// confirmation amount (capped at what the offer holds) and the Sell tab's price. Whole frames of an
// application state in the game at 1280 × 720, the keys going in as SDL events; after every stroke
// the field's text is read back from what the frame drew and compared with the text the dialog
// uses, and at the end the dialog sends what the field showed.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/commerce/store_state.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "core/text.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_field.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {
namespace digit_undo {

using testing::ctrl;
using testing::k_ctrl;
using testing::k_redo;
using testing::k_undo;
using testing::key;
using testing::pasted;
using testing::Stroke;
using testing::typed;

struct Sequence {
  const char* name;
  std::vector<Stroke> strokes;
};

// The same sequences for every field: the steps that ended the client, and a few neighbours.
std::vector<Sequence> sequences() {
  const std::string long_digits(300, '7');
  return {
      {"letter_between_digits_then_undo_and_redo", {typed("1a2"), k_undo, k_undo, k_redo, k_redo, k_redo, typed("7")}},
      {"letter_between_digits_undo_then_a_digit", {typed("1a2"), k_undo, typed("5")}},
      {"a_letter_alone_then_undo_and_redo", {typed("x"), k_undo, k_redo, typed("4")}},
      {"a_large_number_then_undo_and_redo", {typed("9999"), k_undo, k_undo, k_redo, k_redo, typed("1")}},
      {"a_paste_past_the_byte_limit_then_undo",
       {typed("12"), key(SDL_SCANCODE_HOME), pasted(long_digits), k_undo, k_undo, k_redo, ctrl(SDL_SCANCODE_A),
        key(SDL_SCANCODE_BACKSPACE), k_undo, k_redo, typed("2")}},
      {"select_all_and_erase_then_undo_and_redo",
       {typed("3b4"), ctrl(SDL_SCANCODE_A), key(SDL_SCANCODE_BACKSPACE), k_undo, k_redo, k_undo, typed("8")}},
  };
}

const std::string& send_amount(App& app) { return app.store->send_form->amount_text; }
const std::string& buy_amount(App& app) { return app.market->buy_amount_text; }
const std::string& sell_price(App& app) { return app.market->price_text; }

}  // namespace digit_undo

using namespace digit_undo;

class DigitFieldUndo : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  const test::ClipboardTurn clipboard_;

  // The player does `stroke` in the field that holds the keyboard; then a few frames.
  void play(const Stroke& stroke) { testing::play_stroke(driver(), stroke, 3); }

  // The text the last frame drew inside the field whose hint is `hint`, in the window named
  // `window_name`.
  std::string shown_in(std::string_view window_name, std::string_view hint) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const test::WidgetRect field = driver().widget(hint);
    return testing::drawn_field_line(window_name, ImRect(field.min, field.max));
  }

  // Plays the sequence in the field whose hint is `hint`, which holds the keyboard and is empty.
  // After every stroke the field still holds the keyboard, and what it shows (cut to the part the
  // field's width shows, for a long text) is the dialog's text. Returns the text at the end.
  std::string play_checked(const Sequence& sequence, std::string_view window_name, std::string_view hint,
                           const std::string& (*dialog_text)(App&)) {
    int step = 0;
    for (const Stroke& stroke : sequence.strokes) {
      SCOPED_TRACE("stroke " + std::to_string(step++));
      play(stroke);
      EXPECT_TRUE(active(hint)) << "the field still holds the keyboard";
      const std::string& held = dialog_text(app());
      const std::string shown = shown_in(window_name, hint);
      if (held.empty()) {
        EXPECT_EQ(shown, hint) << "an empty field shows its hint";
      } else if (held.size() <= 20) {
        EXPECT_EQ(shown, held);
      } else {
        // A long number scrolls in the field: what shows is a part of it.
        EXPECT_NE(held.find(shown), std::string::npos) << shown << " in " << held;
      }
      EXPECT_EQ(held.find_first_not_of("0123456789"), std::string::npos) << held;
      EXPECT_LE(held.size(), std::size_t{255});
    }
    return dialog_text(app());
  }
};

TEST_F(DigitFieldUndo, the_send_coins_amount_shows_what_is_sent_through_undo_and_redo) {
  session_->events.send(net::ev::CoinBalance{100'000, 0});
  driver().frame(2);
  driver().click("Store");
  driver().frame(3);
  ASSERT_TRUE(app().store.has_value());
  for (const Sequence& sequence : sequences()) {
    SCOPED_TRACE(sequence.name);
    driver().click("Send coins");
    driver().frame(2);
    ASSERT_TRUE(app().store->send_form.has_value());
    driver().click("Name");
    driver().type_text("Bo");
    driver().frame();
    driver().click("0");
    driver().frame();
    const std::string amount = play_checked(sequence, "###store_send_coins_dialog", "0", send_amount);
    const std::optional<std::uint32_t> coins = core::parse_u32(amount);
    if (!coins || *coins == 0 || *coins > 100'000) {
      driver().press_key(SDL_SCANCODE_ESCAPE);
      driver().frame(3);
      continue;
    }
    driver().click_in_row("Send", "Cancel");
    driver().frame();
    driver().click("Accept");
    driver().frame(2);
    std::optional<std::uint32_t> sent_amount;
    for (const net::ClientCommand& command : sent()) {
      if (const auto* send = std::get_if<net::cmd::SendCoins>(&command)) sent_amount = send->amount;
    }
    EXPECT_EQ(sent_amount, coins) << "the coins sent are what the field showed";
    session_->events.send(net::ev::SendCoinsResult{net::StoreStatus{"Sent.", true}});
    driver().frame(3);
    if (app().store->send_form) {
      driver().press_key(SDL_SCANCODE_ESCAPE);
      driver().frame(3);
    }
  }
}

class MarketDigitFieldUndo : public DigitFieldUndo {
 protected:
  void SetUp() override {
    DigitFieldUndo::SetUp();
    if (HasFatalFailure()) return;
    session_->events.send(net::ev::MarketData{market_fixture::data(1'000'000, {market_fixture::item("Sword", 3)})});
    session_->events.send(net::ev::MarketOffers{{market_fixture::item_offer(1, "Rope", 3, 10)}});
    driver().frame(3);
    ASSERT_TRUE(app().market.has_value());
  }

  // Buy on the offer of three ropes: its confirmation, with the amount field emptied and holding the
  // keyboard.
  void open_buy_confirmation() {
    driver().click("offer 1");
    driver().click("market_buy");
    driver().frame(2);
    ASSERT_TRUE(app().market->confirm_offer.has_value());
    driver().click("1");
    driver().press_key(SDL_SCANCODE_BACKSPACE);
    driver().frame(2);
  }

  template <class Request>
  std::optional<Request> sent_market_request() {
    std::optional<Request> out;
    for (const net::ClientCommand& command : sent()) {
      if (const auto* market = std::get_if<net::cmd::MarketRequest>(&command)) {
        if (const auto* request = std::get_if<Request>(&market->request)) out = *request;
      }
    }
    return out;
  }
};

TEST_F(MarketDigitFieldUndo, the_buy_amount_shows_what_is_bought_through_undo_and_redo) {
  for (const Sequence& sequence : sequences()) {
    SCOPED_TRACE(sequence.name);
    ASSERT_NO_FATAL_FAILURE(open_buy_confirmation());
    const std::string amount = play_checked(sequence, "###market_confirm", "1", buy_amount);
    const std::optional<std::uint32_t> items = core::parse_u32(amount);
    if (!items || *items == 0) {
      driver().press_key(SDL_SCANCODE_ESCAPE);
      driver().frame(3);
      continue;
    }
    EXPECT_LE(*items, 3u) << "the offer holds three";
    driver().click("Yes");
    driver().frame(2);
    const std::optional<net::market_request::Buy> buy = sent_market_request<net::market_request::Buy>();
    ASSERT_TRUE(buy.has_value());
    EXPECT_EQ(buy->amount, *items) << "the amount bought is what the field showed";
    if (app().market->confirm_offer) {
      driver().press_key(SDL_SCANCODE_ESCAPE);
      driver().frame(3);
    }
  }
}

TEST_F(MarketDigitFieldUndo, undo_after_max_leaves_the_amount_the_button_put_in) {
  ASSERT_NO_FATAL_FAILURE(open_buy_confirmation());
  driver().type_text("2");
  driver().frame(2);
  ASSERT_EQ(app().market->buy_amount_text, "2");
  driver().click("Max");
  driver().frame(2);
  ASSERT_EQ(app().market->buy_amount_text, "3");
  // Back in the field, undo and redo find nothing of what was typed before "Max" put its text in.
  driver().click("1");
  for (const Stroke& stroke : {k_undo, k_undo, k_redo}) {
    play(stroke);
    EXPECT_TRUE(active("1"));
    EXPECT_EQ(app().market->buy_amount_text, "3");
    EXPECT_EQ(shown_in("###market_confirm", "1"), "3");
  }
}

TEST_F(MarketDigitFieldUndo, an_offer_that_shrinks_while_its_amount_is_typed_caps_the_shown_amount) {
  ASSERT_NO_FATAL_FAILURE(open_buy_confirmation());
  driver().type_text("3");
  driver().frame(2);
  ASSERT_EQ(shown_in("###market_confirm", "1"), "3");
  // Someone else bought one meanwhile.
  session_->events.send(net::ev::MarketOffers{{market_fixture::item_offer(1, "Rope", 2, 10)}});
  driver().frame(3);
  ASSERT_TRUE(active("1")) << "the field still holds the keyboard";
  EXPECT_EQ(app().market->buy_amount_text, "2");
  EXPECT_EQ(shown_in("###market_confirm", "1"), "2");
  for (const Stroke& stroke : {k_undo, k_redo, typed("9")}) {
    play(stroke);
    EXPECT_EQ(shown_in("###market_confirm", "1"), app().market->buy_amount_text);
  }
  EXPECT_EQ(app().market->buy_amount_text, "2");
}

// The offer shrinks while its amount is typed without a pause: the amount is capped before the next
// key acts, and the key acts on the capped amount.
TEST_F(MarketDigitFieldUndo, an_offer_that_shrinks_in_the_frame_a_key_is_typed_caps_the_amount_before_the_key) {
  struct Row {
    const char* name;
    Stroke stroke;
    std::string amount;
  };
  for (const Row& row : {Row{"a_digit", typed("7"), "12"}, Row{"backspace", key(SDL_SCANCODE_BACKSPACE), "1"}}) {
    SCOPED_TRACE(row.name);
    session_->events.send(net::ev::MarketOffers{{market_fixture::item_offer(1, "Rope", 50, 10)}});
    driver().frame(3);
    ASSERT_NO_FATAL_FAILURE(open_buy_confirmation());
    driver().press_key(SDL_SCANCODE_A, k_ctrl);
    driver().press_key(SDL_SCANCODE_BACKSPACE);
    driver().type_text("45");
    driver().frame(3);
    ASSERT_EQ(app().market->buy_amount_text, "45");
    // Someone else bought 38 meanwhile. The frame takes the message in after its windows were drawn;
    // the key reaches the next one.
    session_->events.send(net::ev::MarketOffers{{market_fixture::item_offer(1, "Rope", 12, 10)}});
    driver().frame(1);
    play(row.stroke);
    ASSERT_TRUE(active("1")) << "the field still holds the keyboard";
    EXPECT_EQ(app().market->buy_amount_text, row.amount);
    EXPECT_EQ(shown_in("###market_confirm", "1"), row.amount);
    for (const Stroke& stroke : {k_undo, k_redo, typed("9")}) {
      play(stroke);
      EXPECT_EQ(shown_in("###market_confirm", "1"), app().market->buy_amount_text);
    }
    driver().press_key(SDL_SCANCODE_ESCAPE);
    driver().frame(3);
    ASSERT_FALSE(app().market->confirm_offer.has_value());
  }
}

TEST_F(MarketDigitFieldUndo, the_sell_price_shows_what_is_offered_through_undo_and_redo) {
  driver().click("Sell");
  driver().click("depot 0");
  for (const Sequence& sequence : sequences()) {
    SCOPED_TRACE(sequence.name);
    driver().click("0");
    driver().press_key(SDL_SCANCODE_A, k_ctrl);
    driver().press_key(SDL_SCANCODE_BACKSPACE);
    driver().frame(2);
    ASSERT_TRUE(app().market->price_text.empty());
    const std::string price = play_checked(sequence, "Market###market_window", "0", sell_price);
    EXPECT_EQ(app().market->price_text, price);
  }
}

}  // namespace
}  // namespace kavra::app
