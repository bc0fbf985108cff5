// The store window driven through the headless toolkit driver the way a frame runs it: the window
// and its asks carried out during the UI pass, the server's store events applied after it.

#include "app/commerce/store_window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/store_events.hpp"
#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// Hands out texture ids and counts what is alive.
class CountingTextures final : public ui::UiTextureHost {
 public:
  // Ids are the running load count, so the first texture gets 1, no id is null and a released id
  // is not handed out again. The image itself is ignored.
  std::optional<ImTextureID> load_texture(std::string_view, const ui::RgbaImage&) override {
    ++loaded;
    ++alive;
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(loaded));
  }
  // The id is not checked, so alive is simply loads minus releases.
  void release_texture(ImTextureID) override { --alive; }
  // Grows with each load and does not go down, so an unchanged value over several frames shows
  // that a texture was kept and not loaded again.
  int loaded = 0;
  int alive = 0;
};

net::StoreOffer window_offer(std::uint16_t id, std::uint32_t price, std::uint8_t kind = 0) {
  return net::StoreOffer{"Outfits", "Offer", "A fine offer.", price, id, 0, kind};
}

class StoreWindow : public ::testing::Test {
 protected:
  // The body runs once per frame. An empty store skips the window, while the events are still
  // applied.
  void SetUp() override {
    driver.set_body([this] {
      // Carrying out the output may empty the store, as the last Escape does, so nothing here may
      // use the old state after this call.
      if (store) act_on_store_output(show_store_window(*store, {}, clock, textures), store, net.client());
      for (const net::NetEventPayload& event : pending) apply_store_event(store, event, clock.now);
      // Without this the second frame of a frame(2) would apply the same events again.
      pending.clear();
    });
    store = new_store_state(clock.now);
    // The 100 coins cover the offers at 10 and 20 and the transfer of 50.
    store->balances = CoinBalances{100, 0};
  }
  // The lock lives outside the fixture, so a locked case would otherwise carry over into the next
  // test.
  void TearDown() override { ui::set_windows_locked(false); }

  // Needs two frames: the first draws the window and then applies the event, the second draws the
  // offers.
  void offers(std::vector<net::StoreOffer> list) {
    pending.push_back(net::ev::StoreOffers{{std::move(list), 0}});
    driver.frame(2);
  }

  // Finds the field by the text it shows while empty, here "Name" or "0". The click gives it the
  // focus, and the last frame lets the window take in what was typed.
  void type_into(std::string_view hint, std::string_view text) {
    driver.click(hint);
    driver.type_text(text);
    driver.frame();
  }

  CountingTextures textures;
  test::UiDriver driver;
  test::RecordingNetClient net;
  // No test moves this clock, so a countdown is exact: the second value is the wall time in
  // seconds that payment expiry times are compared with.
  StoreClock clock{std::chrono::steady_clock::time_point{} + 1h, 1'800'000'000};
  // Empty means the store is closed.
  std::optional<StoreState> store;
  std::vector<net::NetEventPayload> pending;
};

// The first click arms an offer and a click on another moves the arming there, so offer 1 is not
// bought. Reading the sent messages also takes them out of the client, so each check sees just
// what was sent since the one before.
TEST_F(StoreWindow, SecondClickOnTheArmedOfferBuysIt) {
  offers({window_offer(1, 10), window_offer(2, 20)});
  driver.click("buy 1");
  driver.click("buy 2");
  EXPECT_EQ(store->armed_offer, 2);
  EXPECT_TRUE(driver.has_widget("click again to buy"));
  EXPECT_TRUE(sent_messages(net).empty());
  driver.click("buy 2");
  // The offer id 2 follows the opcode, low byte first.
  EXPECT_EQ(sent_messages(net), (Messages{{0xF8, 0x02, 0x00, 0x00, 0x00}}));
  EXPECT_TRUE(driver.has_widget("Buying..."));
  pending.push_back(net::ev::StoreStatus{{"Thank you.", true}});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Thank you."));
}

TEST_F(StoreWindow, SendCoinsConfirmsThenSends) {
  // Nothing is pending here; the frames draw the window so that the click can find its button.
  driver.frame(2);
  driver.click("Send coins");
  type_into("Name", "  Bob  ");
  // The amount field drops the comma but keeps the zeros: "0,050" is held as "0050" and read as
  // 50.
  type_into("0", "0,050");
  driver.click("Send");
  // The sentence is noted as separate runs. The blank in "Send " tells the first run from the
  // "Send" button, and the name is already trimmed.
  for (const std::string_view run : {"Send ", "50 Pelmora Coins", " to ", "Bob", "? This cannot be undone."}) {
    EXPECT_TRUE(driver.has_widget(run)) << run;
  }
  driver.click("Accept");
  // The name goes out with its length, 3, in two bytes, then the amount in four, low byte first.
  EXPECT_EQ(sent_messages(net), (Messages{{0xF7, 0x03, 0x00, 'B', 'o', 'b', 50, 0, 0, 0}}));
  EXPECT_TRUE(driver.has_widget("Sending..."));
  pending.push_back(net::ev::SendCoinsResult{{"No such character.", false}});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("No such character."));
  // A refusal leaves the form open with the text as typed, blanks included, so the player can
  // correct it.
  EXPECT_EQ(store->send_form->name, "  Bob  ");
  EXPECT_EQ(store->send_form->amount_text, "0050");
}

TEST_F(StoreWindow, ALongConfirmationWrapsAsOneParagraphInsideTheDialog) {
  driver.frame(2);
  driver.click("Send coins");
  type_into("Name", "Bartholomew Quillfeather");
  type_into("0", "50");
  driver.click("Send");
  // "Send 50 Pelmora Coins to Bartholomew Quillfeather? This cannot be undone." is wider than the
  // dialog's 340 points: it breaks between words, the name's two words included, never past the box.
  const std::string sentence = "Send 50 Pelmora Coins to Bartholomew Quillfeather? This cannot be undone.";
  // The dialog's title marks its left edge; the half point of slack below allows for rounding.
  const float left = driver.widget("Send Pelmora Coins").min.x;
  // Seeded the wrong way round so that the first piece sets both. If no piece matches, bottom
  // stays below top and the last check fails.
  float top = FLT_MAX;
  float bottom = -FLT_MAX;
  std::string drawn;
  bool after_title = false;
  for (const test::WidgetRect& piece : driver.widgets()) {
    if (piece.label == "Send Pelmora Coins") after_title = true;
    // Pieces noted before the title belong to the window behind and could match too, such as a
    // plain "Send". An empty label is found in every string, so it is passed over. The title is no
    // part of the sentence, which has "50" after "Send", so it is not measured.
    if (!after_title || piece.label.empty() || sentence.find(piece.label) == std::string::npos) continue;
    SCOPED_TRACE(piece.label);
    EXPECT_GE(piece.min.x, left - 0.5f);
    EXPECT_LE(piece.max.x, left + 340.0f + 0.5f);
    top = std::min(top, piece.min.y);
    // Both bounds follow the pieces' upper edges, so bottom exceeds top just when pieces start at
    // different heights.
    bottom = std::max(bottom, piece.min.y);
    drawn += piece.label;
  }
  // Every word drawn, blanks at line ends left out.
  for (const std::string_view word : {"Send", "50", "Pelmora", "Coins", "Bartholomew", "Quillfeather?", "undone."}) {
    // The pieces are joined without separators, so finding "Quillfeather?" also shows that the
    // question mark directly follows the name.
    EXPECT_NE(drawn.find(word), std::string::npos) << word << " in " << drawn;
  }
  EXPECT_GT(bottom, top) << "two lines or more";
}

// Three presses undo three levels: the confirmation, the form, then the store itself.
TEST_F(StoreWindow, EscapeStepsTheDialogBackBeforeClosingTheStore) {
  driver.frame(2);
  driver.click("Send coins");
  type_into("Name", "Bob");
  type_into("0", "5");
  driver.click("Send");
  // A set confirmed_name is what puts the dialog in its confirming step; without it the first
  // Escape would already close the form.
  ASSERT_TRUE(store->send_form->confirmed_name);
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame(2);
  ASSERT_TRUE(store && store->send_form);
  EXPECT_FALSE(store->send_form->confirmed_name);
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame(2);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->send_form);
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame(2);
  EXPECT_FALSE(store);
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(StoreWindow, PackageThenPaymentCard) {
  pending.push_back(net::ev::CoinPackages{{net::CoinPackage{1000, 990, 7}}});
  driver.frame(2);
  // Sets the tab in the state directly; the next frame draws it.
  select_buy_coins_tab(*store);
  driver.frame();
  // Packages follow the same two-click rule as offers, so nothing is sent yet.
  driver.click("package 7");
  EXPECT_TRUE(sent_messages(net).empty());
  driver.click("package 7");
  EXPECT_EQ(sent_messages(net), (Messages{{0xF1, 0x01, 0x07, 0x00}}));
  EXPECT_TRUE(driver.has_widget("Waiting for the server..."));

  // Expires at 1'800'000'235, which is 235 seconds after the fixture's clock: 3 minutes 55.
  net::PixPayment payment{"00020126PIXCODE", "", 5, 1000, 990, 1'800'000'300 - 65, net::PixState::AwaitingPayment};
  pending.push_back(net::ev::PixPayment{payment});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Expires in 03:55"));
  EXPECT_EQ(textures.loaded, 1);
  driver.click("Copy code");
  EXPECT_EQ(driver.clipboard, "00020126PIXCODE");
  EXPECT_TRUE(driver.has_widget("Copied"));
  driver.click("Cancel payment");
  driver.click("Confirm cancel");
  EXPECT_EQ(sent_messages(net), (Messages{{0xF1, 0x02}}));
  // Still one load after the frames of three clicks: the card keeps its texture between frames.
  EXPECT_EQ(textures.loaded, 1);

  // Confirming only asked the server. The card changes once the server reports the same payment as
  // cancelled.
  payment.state = net::PixState::Cancelled;
  pending.push_back(net::ev::PixPayment{payment});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Payment cancelled."));
  driver.click("Back");
  EXPECT_TRUE(driver.has_widget("package 7"));
  // Leaving the card has released its texture, and going back sends no message.
  EXPECT_EQ(textures.alive, 0);
  EXPECT_TRUE(sent_messages(net).empty());
}

// A code longer than its box scrolls inside the box until its last line shows.
TEST_F(StoreWindow, ALongPaymentCodeScrollsToItsEnd) {
  std::string code;
  // Letters without a blank, so the code has no word ends to break at.
  for (int i = 0; i < 1200; ++i) code.push_back(static_cast<char>('A' + i % 26));
  pending.push_back(
      net::ev::PixPayment{net::PixPayment{code, "", 5, 1000, 990, 1'800'000'300, net::PixState::AwaitingPayment}});
  driver.frame(3);
  const test::WidgetRect box = driver.widget("store_pix_code");
  // Makes sure there is something to scroll; with a short code the loop below would not run and
  // the test would prove nothing.
  ASSERT_GT(driver.widget(code).max.y, box.max.y + 100);
  const ImVec2 inside = box.centre();
  // The code's rectangle moves up as the box scrolls. The limit of 60 turns ends the loop if
  // scrolling sticks, and the check after it then fails.
  for (int turn = 0; turn < 60 && driver.widget(code).max.y > box.max.y; ++turn) {
    driver.move_pointer(inside.x, inside.y);
    driver.io().MouseWheel = -5.0f;
    driver.frame();
  }
  EXPECT_LE(driver.widget(code).max.y, box.max.y + 1);
  EXPECT_EQ(driver.widget("Copy code").min.y, driver.widget("Cancel payment").min.y);
  EXPECT_TRUE(sent_messages(net).empty());
}

// The window follows a drag on its title bar unless the windows are locked.
TEST_F(StoreWindow, TheWindowLockKeepsItInPlace) {
  struct Case {
    bool locked;
    float moved_by;
  };
  // Each case starts with a new store state and measures its own starting place, since the first
  // drag has already moved the window.
  for (const Case c : {Case{false, 100.0f}, Case{true, 0.0f}}) {
    ui::set_windows_locked(c.locked);
    store = new_store_state(clock.now);
    driver.frame(2);
    const ImVec2 before = driver.widget("Pelmora Coins, training and services").min;
    driver.move_pointer(before.x + 2, before.y + 2);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    // Four steps of 25 points make the 100 that the unlocked case expects.
    for (int step = 1; step <= 4; ++step) {
      driver.move_pointer(before.x + 2 + 25.0f * static_cast<float>(step), before.y + 2);
      driver.frame();
    }
    driver.pointer_up();
    driver.frame(2);
    const ImVec2 after = driver.widget("Pelmora Coins, training and services").min;
    EXPECT_EQ(after.x - before.x, c.moved_by) << c.locked;
    EXPECT_EQ(after.y, before.y) << c.locked;
  }
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(StoreWindow, TheLastOfThirtyOffersIsBoughtAfterScrolling) {
  std::vector<net::StoreOffer> list;
  for (std::uint16_t id = 1; id <= 30; ++id) list.push_back(window_offer(id, 10));
  offers(list);
  const float footer_top = driver.widget("Send coins").min.y;
  // Widgets scrolled out of view are still noted with their place, which is how offer 30 can be
  // found below the footer.
  ASSERT_GT(driver.widget("buy 30").min.y, footer_top);
  // Taken before scrolling, so the pointer stays over the list while the offers move beneath it.
  const ImVec2 inside = driver.widget("buy 1").centre();
  for (int turn = 0; turn < 40 && driver.widget("buy 30").max.y > footer_top; ++turn) {
    driver.move_pointer(inside.x, inside.y);
    driver.io().MouseWheel = -5.0f;
    driver.frame();
  }
  // The button must clear the footer first, or the clicks could land on what is drawn there.
  ASSERT_LT(driver.widget("buy 30").max.y, footer_top);
  driver.click("buy 30");
  driver.click("buy 30");
  EXPECT_EQ(sent_messages(net), (Messages{{0xF8, 0x1e, 0x00, 0x00, 0x00}}));
}

}  // namespace
}  // namespace kavra::app
