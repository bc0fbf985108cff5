// The Market's digits-only fields show what they hold while they hold the keyboard: whole frames of
// an application state in the game at 1280 × 720, the keys typed as the program receives them, the
// field's text read back from what the frame drew.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_field.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

class MarketDigitFields : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    session_->events.send(net::ev::MarketData{market_fixture::data(1'000'000, {market_fixture::item("Sword", 3)})});
    session_->events.send(net::ev::MarketOffers{{market_fixture::item_offer(1, "Rope", 3, 10)}});
    driver().frame(3);
    ASSERT_TRUE(app().market.has_value());
  }

  // The player clicks into the field whose hint is `hint`, takes its text back with Backspace and
  // types `typed`.
  void retype(std::string_view hint, std::string_view typed) {
    driver().click(hint);
    driver().press_key(SDL_SCANCODE_BACKSPACE);
    driver().frame(2);
    driver().type_text(typed);
    driver().frame(4);
  }

  // The text the last frame drew inside the field whose hint is `hint`, read back from the draw
  // lists of the window named `window_name`.
  std::string shown_in(std::string_view window_name, std::string_view hint) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const test::WidgetRect field = driver().widget(hint);
    return testing::drawn_field_line(window_name, ImRect(field.min, field.max));
  }
};

TEST_F(MarketDigitFields, the_buy_confirmations_amount_shows_the_settled_number_while_typed) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"a0", "0"}, Case{"9999", "3"}}) {
    SCOPED_TRACE(c.typed);
    driver().click("offer 1");
    driver().click("market_buy");
    driver().frame(2);
    ASSERT_TRUE(app().market->confirm_offer.has_value());
    retype("1", c.typed);
    ASSERT_TRUE(active("1")) << "the field still holds the keyboard";
    EXPECT_EQ(shown_in("###market_confirm", "1"), c.shown);
    EXPECT_EQ(app().market->buy_amount_text, c.shown);
    driver().press_key(SDL_SCANCODE_ESCAPE);
    driver().frame(3);
    ASSERT_FALSE(app().market->confirm_offer.has_value());
  }
}

TEST_F(MarketDigitFields, the_sell_amount_keeps_the_typed_digits_without_the_letter) {
  driver().click("Sell");
  driver().click("depot 0");
  retype("1", "1x2");
  ASSERT_TRUE(active("1")) << "the field still holds the keyboard";
  EXPECT_EQ(shown_in("Market###market_window", "1"), "12");
  EXPECT_EQ(app().market->amount_text, "12");
}

}  // namespace
}  // namespace kavra::app
