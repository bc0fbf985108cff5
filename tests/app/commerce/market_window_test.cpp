// The market window driven through the headless toolkit driver the way a frame runs it: the window
// and its asks sent during the UI pass, the server's market events applied after it.

#include "app/commerce/market_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/market_columns.hpp"
#include "app/commerce/market_events.hpp"
#include "app/commerce/market_paint.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

namespace fx = market_fixture;

// Lowest byte first, as the messages carry their numbers: le(3300, 2) gives E4 0C. `bytes` must
// not exceed 8, the width of the value being shifted.
std::vector<std::uint8_t> le(std::uint64_t value, int bytes) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

// Joins the parts into one message. Tests compare it whole, so a field of the wrong width or in
// the wrong place fails as surely as a wrong value.
std::vector<std::uint8_t> message(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Runs one market window per frame against a recording client. Server events queued in `pending`
// are applied after the window has been drawn, so they show from the next frame on; a test that
// queues one runs at least two frames before looking.
class MarketWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      // The actions are handed the optional itself, not the state inside it, because closing the
      // window resets it. That has to wait until the window's drawing call has returned.
      if (market) act_on_market_actions(show_market_window(*market, {}, now), market, net.client());
      for (const net::NetEventPayload& event : pending) apply_market_event(market, event, {});
      // Emptied after the loop, so each event is applied once and not again on every later frame.
      pending.clear();
    });
  }

  // The data must be queued before the offers: offers that find no market open are dropped. The
  // first frame applies both, the following ones draw the window.
  void open(net::MarketData data, std::vector<net::MarketOffer> offers = {}) {
    pending.push_back(net::ev::MarketData{std::move(data)});
    pending.push_back(net::ev::MarketOffers{std::move(offers)});
    driver.frame(3);
  }

  // Finds the field by its hint and adds to whatever it holds; a test that wants only the new text
  // empties the field first.
  void type_into(std::string_view hint, std::string_view text) {
    driver.click(hint);
    driver.type_text(text);
    driver.frame();
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  // Empty while the window is closed; the body then draws nothing.
  std::optional<MarketState> market;
  std::vector<net::NetEventPayload> pending;
  // The clock handed to the window. It moves only when a test sets it, which makes the notice's
  // lifetime exact.
  double now = 100.0;
};

// [SECTION] Buy tab

TEST_F(MarketWindow, EmptyListsAndSearchTexts) {
  open(fx::data(100));
  EXPECT_TRUE(driver.has_widget("No offers in the Market yet."));
  EXPECT_TRUE(driver.has_widget("0 offers"));
  pending.push_back(net::ev::MarketOffers{
      {fx::item_offer(1, "Broadsword", 1, 5, 6), fx::coin_offer(2, 100, 3), fx::item_offer(3, "Sabre", 2, 5, 6)}});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("3 offers"));
  // No offer contains "zzz". An empty result has its own message, different from that of an empty
  // market.
  type_into("Search item... (e.g. sword, rune, coins)", "zzz");
  EXPECT_TRUE(driver.has_widget("No offers found for this search."));
  EXPECT_TRUE(driver.has_widget("0 offers"));
  // The category counts ignore the search.
  EXPECT_TRUE(driver.has_widget("All (3)"));
  EXPECT_TRUE(driver.has_widget("Swords (2)"));
  EXPECT_TRUE(driver.has_widget("Pelmora Coins (1)"));
}

TEST_F(MarketWindow, CategoryAndSearchBothFilterTheTable) {
  open(fx::data(100), {fx::item_offer(1, "Broadsword", 1, 5, 6), fx::coin_offer(2, 100, 3),
                       fx::item_offer(3, "Sabre", 2, 5, 6), fx::item_offer(4, "Rope", 1, 1, 0)});
  // The coin offer is selected first because the Swords category does not list it: a selection
  // must not outlive the row it points to.
  driver.click("offer 2");
  EXPECT_EQ(market->selected_offer, 2u);
  driver.click("Swords");
  EXPECT_FALSE(market->selected_offer);
  EXPECT_TRUE(driver.has_widget("2 offers"));
  // Upper case finds "Sabre", so the search ignores case. It narrows the category's two swords to
  // one, which shows that both filters apply together.
  type_into("Search item... (e.g. sword, rune, coins)", "SABRE");
  EXPECT_TRUE(driver.has_widget("1 offers"));
  EXPECT_TRUE(driver.has_widget("offer 3"));
  EXPECT_FALSE(driver.has_widget("offer 1"));
  driver.click("All");
  EXPECT_EQ(market->category_filter, std::nullopt);
}

TEST_F(MarketWindow, BuyNeedsOneUnitsPriceAndAnotherPlayersOffer) {
  net::MarketOffer own = fx::item_offer(2, "Torch", 3, 10);
  own.own = true;
  // The bank holds exactly 10. Offer 1 costs 50 in full, but one unit costs 10, and that is enough
  // to open the confirmation. Offer 3 asks 11 for its single unit and is refused.
  open(fx::data(10), {fx::item_offer(1, "Rope", 5, 10), own, fx::item_offer(3, "Lamp", 1, 11)});
  driver.click("offer 1");
  EXPECT_TRUE(driver.has_widget("Total"));
  driver.click("market_buy");
  EXPECT_EQ(market->confirm_offer, 1u);
  // Closed directly, with a frame for the dialog to go away, so that the next click reaches the
  // table's rows.
  market->confirm_offer.reset();
  driver.frame();

  driver.click("offer 2");
  EXPECT_TRUE(driver.has_widget("This is your own offer. Cancel it in My offers."));
  driver.click("market_buy");
  EXPECT_FALSE(market->confirm_offer);

  driver.click("offer 3");
  EXPECT_TRUE(driver.has_widget("Not enough gold in your bank."));
  driver.click("market_buy");
  EXPECT_FALSE(market->confirm_offer);
  // Opening a confirmation sends nothing; a message goes out only with Yes.
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(MarketWindow, NoticeLastsFromItsFirstFrameAndANewOneRestarts) {
  open(fx::data(100));
  // Set while the clock stands at 100 but first drawn at 200. Its time runs from that first frame,
  // otherwise it would already be gone at 203.
  set_market_notice(*market, "First");
  now = 200.0;
  driver.frame();
  now = 203.0;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("First"));
  // The second notice is first drawn at 203. At 206 it is 3 seconds old and still shown, at 206.5
  // it is gone. Had it inherited the first one's start at 200, it would have vanished before 206.
  set_market_notice(*market, "Second");
  driver.frame();
  now = 206.0;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Second"));
  now = 206.5;
  driver.frame();
  EXPECT_FALSE(driver.has_widget("Second"));
  EXPECT_FALSE(market->status);
}

// [SECTION] Buy confirmation

TEST_F(MarketWindow, ConfirmationOfOneUnitHasNoAmountRow) {
  net::MarketData data = fx::data(100);
  // Without a town name the delivery line says "in this town" instead.
  data.depot_town.clear();
  open(data, {fx::item_offer(5, "Rope", 1, 30)});
  open_buy_confirmation(*market, 5);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Confirm purchase"));
  EXPECT_FALSE(driver.has_widget("Max"));
  // The sentence is drawn in separate stretches, so each is looked up as a widget of its own.
  for (const std::string_view piece : {"Buy ", "1x Rope", " from ", "Arel", " for ", "30 gp", "."}) {
    EXPECT_TRUE(driver.has_widget(piece)) << piece;
  }
  EXPECT_TRUE(driver.has_widget("It will be delivered to your depot in this town."));
  driver.click("Yes");
  // The purchase is FD 02, then the offer id and the amount in four bytes each.
  EXPECT_EQ(sent_messages(net), (Messages{message({{0xFD, 0x02}, le(5, 4), le(1, 4)})}));
  EXPECT_FALSE(market->confirm_offer);
  // The bank balance before the purchase, 100, and the unit price, 30, are remembered so the next
  // offer list and data can tell whether it went through.
  EXPECT_EQ(market->pending_buy, (PendingBuy{5, false, 1, 100, 30}));
}

TEST_F(MarketWindow, AmountFieldKeepsWithinTheOffer) {
  open(fx::data(1'000'000), {fx::item_offer(5, "Rope", 500, 2), fx::coin_offer(6, 1234, 3)});
  open_buy_confirmation(*market, 5);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Amount (1 - 500 items)"));
  EXPECT_TRUE(driver.has_widget("It will be delivered to your depot in Veldra."));
  // 9999 is merely above the 500 on offer, while 1234567890123 does not fit 32 bits either. Both
  // must end at 500 and not at a wrapped value.
  for (const std::string_view typed : {"9999", "1234567890123"}) {
    market->buy_amount_text.clear();
    // The dialog grows by the error row and settles where it is centred.
    driver.frame(3);
    type_into("1", typed);
    EXPECT_EQ(market->buy_amount_text, "500") << typed;
  }
  driver.click("Min");
  EXPECT_EQ(market->buy_amount_text, "1");
  EXPECT_TRUE(driver.has_widget("1 of 500x Rope"));
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame(2);
  EXPECT_FALSE(market->confirm_offer);

  open_buy_confirmation(*market, 6);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Amount (1 - 1,234 coins)"));
  // Moved off the preset full amount, so that Max has something to change. The text it writes has
  // no thousands separator, unlike the label.
  market->buy_amount_text = "3";
  driver.frame();
  driver.click("Max");
  EXPECT_EQ(market->buy_amount_text, "1234");
  EXPECT_TRUE(driver.has_widget("The coins go to your account. The gold comes out of your bank balance."));
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(MarketWindow, TooLittleGoldDisablesYesUntilTheAmountIsLowered) {
  // The preset amount of 10 costs 100 against a balance of 50. Yes is then dead and the dialog
  // stays open. Lowered to 5 the total is exactly 50, and spending the whole balance is allowed.
  open(fx::data(50), {fx::item_offer(5, "Rope", 10, 10)});
  open_buy_confirmation(*market, 5);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Not enough gold in your bank."));
  driver.click("Yes");
  EXPECT_TRUE(sent_messages(net).empty());
  EXPECT_EQ(market->confirm_offer, 5u);
  market->buy_amount_text = "5";
  driver.frame();
  EXPECT_FALSE(driver.has_widget("Not enough gold in your bank."));
  driver.click("Yes");
  EXPECT_EQ(sent_messages(net), (Messages{message({{0xFD, 0x02}, le(5, 4), le(5, 4)})}));
}

TEST_F(MarketWindow, EscapeOrBackdropCancelsButYesInTheSameFrameBuys) {
  open(fx::data(1000), {fx::item_offer(5, "Rope", 10, 10)});
  open_buy_confirmation(*market, 5);
  driver.frame(2);
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  EXPECT_FALSE(market->confirm_offer);

  open_buy_confirmation(*market, 5);
  driver.frame(2);
  // A point near the screen's corner, outside the dialog, so the press lands on the backdrop.
  driver.move_pointer(4, 4);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  EXPECT_FALSE(market->confirm_offer);
  EXPECT_TRUE(sent_messages(net).empty());

  open_buy_confirmation(*market, 5);
  driver.frame(2);
  // The click on Yes is made by hand because `driver.click` runs the frames of a click itself.
  // Here the release and Escape must reach the same frame.
  const ImVec2 yes = driver.widget("Yes").centre();
  driver.move_pointer(yes.x, yes.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  // Yes wins over Escape: the preset 10 units are bought, and the dialog closes as it would after
  // either.
  EXPECT_EQ(sent_messages(net), (Messages{message({{0xFD, 0x02}, le(5, 4), le(10, 4)})}));
  EXPECT_FALSE(market->confirm_offer);
}

TEST_F(MarketWindow, ConfirmationClosesWhenItsOfferLeaves) {
  open(fx::data(1000), {fx::item_offer(5, "Rope", 10, 10)});
  open_buy_confirmation(*market, 5);
  driver.frame(2);
  ASSERT_TRUE(driver.has_widget("Confirm purchase"));
  // The first frame still draws the dialog and then applies the empty list; the second finds the
  // offer gone and closes it.
  pending.push_back(net::ev::MarketOffers{{}});
  driver.frame(2);
  EXPECT_FALSE(market->confirm_offer);
  EXPECT_FALSE(driver.has_widget("Confirm purchase"));
  // The closed dialog does not keep the screen dimmed: the window takes clicks again.
  driver.click("Refresh");
  EXPECT_EQ(sent_messages(net), (Messages{{0xFD, 0x00}}));
}

// [SECTION] Sell tab

TEST_F(MarketWindow, EmptyDepotShowsTheCoinsRowAndItsNote) {
  net::MarketData data = fx::data(100);
  // The coins row is listed even with no coins to sell, so it can still be picked and then
  // explains itself.
  data.coin_balance = 0;
  open(data);
  driver.click("Sell");
  EXPECT_EQ(market->tab, MarketTab::Sell);
  EXPECT_TRUE(driver.has_widget("depot coins"));
  EXPECT_TRUE(driver.has_widget("Nothing in your depot here can be sold."));
  EXPECT_FALSE(driver.has_widget("Pick an item from your depot."));
  driver.click("depot coins");
  EXPECT_TRUE(driver.has_widget("You have no Pelmora Coins to sell."));
  EXPECT_TRUE(driver.has_widget("Coins (max. 0)"));
  EXPECT_TRUE(driver.has_widget("Price per coin (gp)"));
}

TEST_F(MarketWindow, FieldsKeepDigitsAndARowResetsOnlyTheAmount) {
  open(fx::data(100, {fx::item("Sword", 4), fx::item("Shield", 9)}));
  driver.click("Sell");
  driver.click("depot 0");
  EXPECT_EQ(market->amount_text, "4");
  market->amount_text.clear();
  driver.click("1");
  // One character per frame, so the field filters its text between the keys: "1", "12", and the x
  // leaves "12".
  for (const std::string_view typed : {"1", "2", "x"}) {
    driver.type_text(typed);
    driver.frame();
  }
  EXPECT_EQ(market->amount_text, "12");
  type_into("0", "3a0");
  EXPECT_EQ(market->price_text, "30");
  market->duration_days = 12;
  driver.click("Hide my name");
  EXPECT_TRUE(market->hide_name);
  // Choosing another row presets the amount with the new item's count, 9. Price, duration and the
  // hidden name belong to the offer being written and stay.
  driver.click("depot 1");
  EXPECT_EQ(market->amount_text, "9");
  EXPECT_EQ(market->price_text, "30");
  EXPECT_EQ(market->duration_days, 12);
  EXPECT_TRUE(market->hide_name);
  EXPECT_TRUE(driver.has_widget("Anonymous"));
  EXPECT_FALSE(driver.has_widget("Coins sold"));
}

TEST_F(MarketWindow, CreateSendsTheCappedOffer) {
  net::MarketData data = fx::data(100, {fx::item("Sword", 4, 6, 3300)});
  // One own offer already exists, so that `offers_before` below has a count other than zero to
  // record.
  data.offers = {fx::coin_offer(9, 1, 1)};
  open(data);
  driver.click("Sell");
  driver.click("depot 0");
  market->amount_text = "99";
  market->price_text = "25";
  driver.frame();
  driver.click("market_create");
  // 99 is typed but the depot holds 4, so 4 is sent while the field keeps its text. The item id
  // 3300 and the amount take two bytes each, the price eight.
  EXPECT_EQ(sent_messages(net),
            (Messages{message({{0xFD, 0x01}, le(0, 2), le(3300, 2), le(4, 2), le(25, 8), {7, 0}})}));
  EXPECT_EQ(market->amount_text, "99");
  // These two are what the next market data is checked against: it must list more than one own
  // offer for the creation to be announced.
  EXPECT_TRUE(market->awaiting_offer);
  EXPECT_EQ(market->offers_before, 1u);

  driver.click("depot coins");
  EXPECT_TRUE(driver.has_widget("Coins sold"));
  driver.click("Hide my name");
  market->amount_text = "30";
  driver.frame();
  driver.click("market_create");
  // Only what was sent since the last look is returned, so the item offer is not seen again. Coins
  // carry a four-byte amount and no item id, and the last byte is now 1 because the name is
  // hidden.
  EXPECT_EQ(sent_messages(net), (Messages{message({{0xFD, 0x05}, le(30, 4), le(25, 8), {7, 1}})}));
}

// A zero count dims the label. The flag is checked only together with a count above zero, so these
// cases do not settle what a set flag with zero gives.
TEST(MarketSellColours, CoinsRowLabel) {
  EXPECT_EQ(market_paint::coins_row_label_colour(false, 0), 0xff777777u);
  EXPECT_EQ(market_paint::coins_row_label_colour(false, 5), 0xffc0c0c0u);
  EXPECT_EQ(market_paint::coins_row_label_colour(true, 5), 0xffe8d9a0u);
}

// [SECTION] Table columns and the confirmation sentence

// The rectangles of `labels` in the last frame, left to right as listed.
std::vector<test::WidgetRect> cells(const test::UiDriver& driver, std::initializer_list<std::string_view> labels) {
  std::vector<test::WidgetRect> out;
  for (const std::string_view label : labels) out.push_back(driver.widget(label));
  return out;
}

// Expects the cells from left to right. Besides the gap it asks more than 20 points of each cell
// after the first, so a column squeezed to almost nothing fails even if nothing overlaps.
void expect_apart(const std::vector<test::WidgetRect>& row) {
  for (std::size_t i = 1; i < row.size(); ++i) {
    EXPECT_GE(row[i].min.x, row[i - 1].max.x + kMarketCellGap) << row[i - 1].label << " | " << row[i].label;
    EXPECT_GT(row[i].max.x - row[i].min.x, 20.0f) << row[i].label;
  }
}

TEST_F(MarketWindow, TableCellsKeepApartAndEndsShowTheTimeLeft) {
  // Real time, since the ENDS column is expected to count from the system clock. This local hides
  // the fixture's `now`, which stays at 100 for the window.
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  // Wide numbers against an anonymous seller; the window is 980 points wide, its only width.
  net::MarketOffer coins = fx::coin_offer(7, 5000, 1'234'000);
  coins.seller.clear();
  // The extra hour keeps the answer at "2d" however slowly the test runs; the 100 seconds on the
  // 5-hour offer below do the same for "5h".
  coins.expires_at = now + 2 * 86'400 + 3'600;
  net::MarketOffer mine = fx::item_offer(8, "Rope", 2, 6'000'000);
  mine.expires_at = now + 5 * 3'600 + 100;
  net::MarketOffer over = fx::item_offer(9, "Old boot", 3, 7);
  over.seller = "Bo";
  over.expires_at = now - 10;
  open(fx::data(100, {}, {mine}), {coins, over});

  // QTY., PRICE EACH, TOTAL (right-aligned), SELLER (left-aligned) and ENDS (right-aligned).
  expect_apart(cells(driver, {"5,000", "1,234,000", "6,170,000,000", "Anonymous", "2d"}));
  expect_apart(cells(driver, {"3", "7", "21", "Bo", "ended"}));

  driver.click("My offers ");
  // The player's own offers have no seller column, so the time left follows the total directly.
  expect_apart(cells(driver, {"2", "6,000,000", "12,000,000", "5h"}));
}

TEST_F(MarketWindow, TheConfirmationSentenceWrapsAsOneParagraphInsideItsBox) {
  net::MarketOffer coins = fx::coin_offer(7, 5000, 1'000'000);
  coins.seller.clear();
  // The bank covers the preset 5,000 coins at 1,000,000 each exactly, so no error row joins the
  // dialog before the amount is lowered.
  open(fx::data(5'000'000'000ull), {coins});
  open_buy_confirmation(*market, 7);
  driver.frame(2);
  market->buy_amount_text = "1234";
  driver.frame(3);

  const std::string sentence = "Buy 1,234 of 5,000 Pelmora Coins from Anonymous for 1,234,000,000 gp.";
  // Both sides are compared without blanks, since a blank swallowed at a line's end would
  // otherwise make the drawn text differ from the sentence.
  const auto no_blanks = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ') out += c;
    }
    return out;
  };
  // The stretches of the sentence, in drawing order: blanks that end a line are not drawn.
  const std::vector<test::WidgetRect>& widgets = driver.widgets();
  std::vector<test::WidgetRect> pieces;
  // Looks for a run of neighbouring widgets that spells the sentence. From each start the labels
  // are joined for as long as they remain a prefix of it; the first run to reach the full text is
  // taken, and a mismatch moves on to the next start.
  for (std::size_t first = 0; first < widgets.size() && pieces.empty(); ++first) {
    std::string joined;
    for (std::size_t i = first; i < widgets.size(); ++i) {
      joined += no_blanks(widgets[i].label);
      if (no_blanks(sentence).rfind(joined, 0) != 0) break;
      if (joined == no_blanks(sentence)) {
        pieces.assign(widgets.begin() + static_cast<std::ptrdiff_t>(first),
                      widgets.begin() + static_cast<std::ptrdiff_t>(i + 1));
        break;
      }
    }
  }
  ASSERT_FALSE(pieces.empty()) << "the sentence is drawn";

  // The title stands at the box's left edge and serves as the reference for the lines below it.
  const float left = driver.widget("Confirm purchase").min.x;
  int lines = 1;
  std::size_t at = 0;          // where the piece starts in the sentence
  std::size_t after_last = 0;  // where the piece before it ended
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const test::WidgetRect& piece = pieces[i];
    SCOPED_TRACE(piece.label);
    // Inside the 330-point box.
    EXPECT_GE(piece.min.x, left - 0.5f);
    EXPECT_LE(piece.max.x, left + 330.0f + 0.5f);
    // Searching on from the end of the piece before matters because text repeats: "1,234" is both
    // the amount and the beginning of "1,234,000,000".
    at = sentence.find(piece.label, at);
    ASSERT_NE(at, std::string::npos);
    // A piece counts as on another line when it lies more than one point lower, which leaves room
    // for rounding within a line.
    const bool starts_line = i > 0 && piece.min.y > pieces[i - 1].min.y + 1.0f;
    const bool ends_line = i + 1 < pieces.size() && pieces[i + 1].min.y > piece.min.y + 1.0f;
    if (starts_line) {
      // A new line starts at the box's left edge, after a blank: no word is cut.
      ++lines;
      EXPECT_NEAR(piece.min.x, left, 0.5f);
      EXPECT_EQ(sentence[at - 1], ' ');
    } else if (i > 0) {
      // On the same line a piece follows the one before it with no gap beyond the sentence's own.
      const std::size_t blanks = at - after_last;
      // Allows 6 points for each blank between the two pieces and half a point for rounding: 6.5
      // with one blank, 0.5 where they touch, as before a full stop.
      EXPECT_LE(piece.min.x - pieces[i - 1].max.x, 6.0f * static_cast<float>(blanks) + 0.5f);
    }
    if (ends_line) {
      // The sentence must have a blank right after a line's last piece, so a break inside a word
      // or a number is caught from this side too.
      EXPECT_EQ(sentence[at + piece.label.size()], ' ');
    }
    at += piece.label.size();
    after_last = at;
  }
  EXPECT_GE(lines, 2) << "the sentence is wider than its box";
}

// [SECTION] My offers, refresh and close

TEST_F(MarketWindow, MyOffersCancelAndTheLimitFooter) {
  net::MarketData data = fx::data(100, {}, {fx::item_offer(41, "Rope", 2, 3), fx::coin_offer(42, 10, 1)});
  data.offer_limit = 3;
  open(data);
  driver.click("My offers ");
  EXPECT_TRUE(driver.has_widget(
      "Limit: 3 active offers per character. Cancelling returns the item to your depot, or the coins to your account "
      "(the fee is not refunded)."));
  // The button is found by the offer's id, and the message carries that id after FD 03.
  driver.click("cancel 42");
  EXPECT_EQ(sent_messages(net), (Messages{message({{0xFD, 0x03}, le(42, 4)})}));

  // A limit of zero means no limit, and the footer changes its wording accordingly.
  data.offer_limit = 0;
  data.offers.clear();
  pending.push_back(net::ev::MarketData{data});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget(
      "No limit on active offers. Cancelling returns the item to your depot, or the coins to your account (the fee "
      "is not refunded)."));
  EXPECT_TRUE(driver.has_widget("You have no active offers. Create one in the Sell tab."));
}

TEST_F(MarketWindow, RefreshThenCloseDropsTheState) {
  open(fx::data(100));
  driver.click("Refresh");
  EXPECT_EQ(sent_messages(net), (Messages{{0xFD, 0x00}}));
  // Closing sends FD 04 and also empties the optional. Refresh before it only sends its request
  // and leaves the window open.
  driver.click("x");
  EXPECT_EQ(sent_messages(net), (Messages{{0xFD, 0x04}}));
  EXPECT_FALSE(market);
}

}  // namespace
}  // namespace kavra::app
