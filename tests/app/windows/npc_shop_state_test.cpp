// The NPC windows' records and the trade panel's rules, without the toolkit.
#include "app/windows/npc_shop_state.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace kavra::app::windows {
namespace {

// The prices come in the order buy, sell, and a price of 0 keeps the item off that tab:
// offer("rope", 50, 0, 3003) can be bought for 50 and is no row under Sell.
NpcShopItem offer(std::string name, std::uint32_t buy, std::uint32_t sell, std::uint16_t id, std::uint8_t subtype = 0) {
  return NpcShopItem{std::move(name), buy, sell, id, subtype};
}

// Follows each row back to its offer through row.item, which is an index into shop.items and not
// an item id, so the result shows both which offers passed the mode's filter and in which order.
std::vector<std::string> row_names(const NpcShop& shop, ShopMode mode) {
  std::vector<std::string> names;
  for (const ShopRow& row : shop_rows(shop, mode)) names.push_back(shop.items[row.item].name);
  return names;
}

TEST(NpcWindowList, OpeningTwiceKeepsOneWindowAndSetsItsFlagsAgain) {
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  open_npc_window(windows, "Sola");
  // Both flags are cleared by hand so that finding them true later proves the second opening set
  // them. The line of talk shows that the old record was reused and not replaced by a fresh one.
  windows[0].open = false;
  windows[0].focus_requested = false;
  windows[0].lines = {"Ferrin: Hello."};
  open_npc_window(windows, "Ferrin");
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].npc_name, "Ferrin");
  EXPECT_TRUE(windows[0].open);
  EXPECT_TRUE(windows[0].focus_requested);
  EXPECT_EQ(windows[0].lines, std::vector<std::string>{"Ferrin: Hello."});
  // Names are compared exactly.
  open_npc_window(windows, "ferrin");
  EXPECT_EQ(windows.size(), 3u);
}

TEST(NpcWindowList, ARepeatedShopKeepsSearchAndTabAndResetsTheRest) {
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  apply_npc_shop_opened(windows, "Ferrin", {offer("axe", 20, 10, 3274)}, 100);
  // Every field gets a value a new shop would not have, so whatever survives the next opening was
  // carried over and whatever is gone was reset.
  NpcShop& first = *windows[0].shop;
  first.search = "ax";
  first.mode = ShopMode::Sell;
  first.amounts[3274] = 7;
  first.depot = DepotStock{{{3274, 0, 3}}, 50};
  first.pending = PendingShopTrade{"axe", 70, 3274, 7, ShopMode::Sell, 0};

  // This opening arrives without a close in between, which is the case where search and tab carry
  // over.
  apply_npc_shop_opened(windows, "Ferrin", {offer("sword", 90, 30, 3264)}, 250);
  const NpcShop& shop = *windows[0].shop;
  EXPECT_EQ(shop.search, "ax");
  EXPECT_EQ(shop.mode, ShopMode::Sell);
  EXPECT_TRUE(shop.amounts.empty());
  EXPECT_EQ(shop.depot, std::nullopt);
  EXPECT_EQ(shop.pending, std::nullopt);
  EXPECT_EQ(shop.gold, 250u);
  EXPECT_EQ(shop.items, (std::vector<NpcShopItem>{offer("sword", 90, 30, 3264)}));

  // Closing removes the whole shop record, search and tab included, so the opening after it has
  // nothing to carry over and starts on Buy with an empty search.
  apply_npc_shop_closed(windows, "Ferrin");
  EXPECT_EQ(windows[0].shop, std::nullopt);
  apply_npc_shop_opened(windows, "Ferrin", {}, 0);
  EXPECT_EQ(windows[0].shop->mode, ShopMode::Buy);
  EXPECT_EQ(windows[0].shop->search, "");
}

TEST(NpcWindowList, WithdrawnDepotDataShowsTheDepotTabAsSellUntilItReturns) {
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  apply_npc_shop_opened(windows, "Ferrin", {offer("axe", 20, 10, 3274), offer("rope", 50, 0, 3003)}, 120);
  // The second value of the stock is the bank balance, which the money label shows in place of the
  // 120 gold carried. Rope has neither a sell price nor a depot count, so only the axe is listed.
  apply_npc_depot_items(windows, "Ferrin", DepotStock{{{3274, 0, 4}}, 9000});
  NpcShop& shop = *windows[0].shop;
  shop.mode = ShopMode::Depot;
  EXPECT_EQ(shown_mode(shop), ShopMode::Depot);
  EXPECT_EQ(money_label(shop, shown_mode(shop)), "Bank: 9000");
  EXPECT_EQ(row_names(shop, shown_mode(shop)), std::vector<std::string>{"axe"});

  // The stored mode stays Depot while shown_mode works out Sell from the missing data. Because the
  // choice itself is not overwritten, the Depot tab comes back by itself once new stock arrives.
  apply_npc_depot_items(windows, "Ferrin", std::nullopt);
  EXPECT_EQ(shop.mode, ShopMode::Depot);
  EXPECT_EQ(shown_mode(shop), ShopMode::Sell);
  EXPECT_EQ(money_label(shop, shown_mode(shop)), "Gold: 120");

  apply_npc_depot_items(windows, "Ferrin", DepotStock{{{3274, 0, 4}}, 9100});
  EXPECT_EQ(shown_mode(shop), ShopMode::Depot);
}

TEST(NpcWindowList, LosingTheDepotDataDropsOnlyAPendingDepotSale) {
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  apply_npc_shop_opened(windows, "Ferrin", {offer("axe", 20, 10, 3274)}, 0);
  NpcShop& shop = *windows[0].shop;
  // The two trades differ only in their mode, so the mode alone decides which of them is dropped.
  const PendingShopTrade depot_sale{"axe", 10, 3274, 1, ShopMode::Depot, 0};
  const PendingShopTrade sale{"axe", 10, 3274, 1, ShopMode::Sell, 0};

  shop.pending = sale;
  apply_npc_depot_items(windows, "Ferrin", std::nullopt);
  EXPECT_EQ(shop.pending, sale);
  shop.pending = depot_sale;
  // An empty stock still counts as depot data and leaves the sale pending; only nullopt withdraws
  // the data.
  apply_npc_depot_items(windows, "Ferrin", DepotStock{});
  EXPECT_EQ(shop.pending, depot_sale);
  apply_npc_depot_items(windows, "Ferrin", std::nullopt);
  EXPECT_EQ(shop.pending, std::nullopt);
}

TEST(NpcWindowList, AWindowWithoutAShopOrNoWindowIgnoresShopEvents) {
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  apply_npc_depot_items(windows, "Ferrin", DepotStock{{{1, 0, 1}}, 1});
  EXPECT_EQ(windows[0].shop, std::nullopt);
  // No window is open for this name. Shop and line events must not create one, so the list keeps
  // its single record.
  apply_npc_shop_opened(windows, "Sola", {offer("axe", 1, 1, 1)}, 5);
  append_npc_line(windows, "Sola", "lost");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].shop, std::nullopt);
  EXPECT_TRUE(windows[0].lines.empty());
}

TEST(NpcShopMessages, TradeFormsAndRefusalsAreShopMessagesNearMissesAreNot) {
  struct Case {
    const char* text;
    bool shop;
  };
  // Apart from the empty text, each refused text strays from an accepted form in one place: a
  // missing full stop, a small first letter, a missing blank, another last word, or a blank before
  // or after. The whole text has to fit, not just its start.
  const Case cases[] = {
      {"Bought 3x axe for 60 gold.", true},
      {"Sold 1x rope for 8 gold.", true},
      {"You don't have so many.", true},
      {"You don't have enough money.", true},
      {"You do not have this object.", true},
      {"You do not have enough capacity.", true},
      {"You do not have enough capacity for all items.", true},
      {"Bought 3x axe for 60 gold", false},
      {"bought 3x axe for 60 gold.", false},
      {"Bought3x axe for 60 gold.", false},
      {"Sold 1x rope for 8 coins.", false},
      {"You don't have enough money", false},
      {" You don't have so many.", false},
      {"You do not have enough capacity for all items. ", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_npc_shop_message(c.text), c.shop) << c.text;
}

TEST(NpcShopOffers, EachTabShowsOnlyOffersWithAPriceInIt) {
  NpcShop shop;
  shop.items = {offer("free", 0, 0, 1), offer("bread", 4, 0, 2), offer("bone", 0, 3, 3), offer("axe", 20, 10, 4),
                offer("fish", 0, 6, 5)};
  // Three entries, one match: item 4 has a count of 2, item 5 has a count of 0, and item 3 is
  // stocked as subtype 1 while its offer is subtype 0.
  shop.depot = DepotStock{{{4, 0, 2}, {5, 0, 0}, {3, 1, 9}}, 0};
  EXPECT_EQ(row_names(shop, ShopMode::Buy), (std::vector<std::string>{"bread", "axe"}));
  EXPECT_EQ(row_names(shop, ShopMode::Sell), (std::vector<std::string>{"bone", "axe", "fish"}));
  // A depot row needs a price and a depot count of the same item and subtype above 0.
  EXPECT_EQ(row_names(shop, ShopMode::Depot), std::vector<std::string>{"axe"});
  // The row holds the offer's index 3 in shop.items, the sell price 10 and the depot count 2. The
  // index counts all offers, not the rows shown.
  EXPECT_EQ(shop_rows(shop, ShopMode::Depot)[0], (ShopRow{3, 10, 2}));
}

TEST(NpcShopOffers, TwoSubtypesOfOneItemShareOneAmount) {
  NpcShop shop;
  shop.items = {offer("vial of water", 5, 0, 2874, 1), offer("vial of milk", 6, 0, 2874, 6)};
  const std::vector<ShopRow> rows = shop_rows(shop, ShopMode::Buy);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(row_amount(shop, ShopMode::Buy, rows[0]), 1u);
  // row_amount hands back a reference into shop.amounts, which is keyed by item id alone. Writing
  // 12 through the first row therefore changes the second, as both are item 2874. An amount nobody
  // has set starts at 1.
  row_amount(shop, ShopMode::Buy, rows[0]) = 12;
  EXPECT_EQ(row_amount(shop, ShopMode::Buy, rows[1]), 12u);
  EXPECT_EQ(shop.amounts.size(), 1u);
}

TEST(NpcShopOffers, AmountsAreLoweredToTheDepotCountAndToTenThousand) {
  struct Case {
    ShopMode mode;
    std::uint32_t depot_count;
    std::uint32_t typed;
    std::uint32_t shown;
  };
  // The lower of the two limits wins: 12'000 typed against 50 in the depot gives 50, and 20'000
  // against 20'000 gives 10'000. Buy and Sell ignore the depot count, so the 0 there does not pull
  // the amount down.
  const Case cases[] = {
      {ShopMode::Depot, 50, 12'000, 50},   {ShopMode::Depot, 20'000, 20'000, 10'000},
      {ShopMode::Depot, 20'000, 400, 400}, {ShopMode::Buy, 0, 12'000, 10'000},
      {ShopMode::Sell, 0, 10'000, 10'000},
  };
  for (const Case& c : cases) {
    NpcShop shop;
    shop.items = {offer("axe", 20, 10, 3274)};
    shop.depot = DepotStock{{{3274, 0, c.depot_count}}, 0};
    shop.amounts[3274] = c.typed;
    const std::vector<ShopRow> rows = shop_rows(shop, c.mode);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(row_amount(shop, c.mode, rows[0]), c.shown) << c.typed;
    // The lowered amount is also written back to the shop, so the larger number typed before is
    // gone.
    EXPECT_EQ(shop.amounts[3274], c.shown);
  }
}

TEST(NpcShopOffers, TotalsAndPendingTradesHoldLargeValues) {
  const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
  // 4'294'967'295 times 10'000 needs more than 32 bits, so the product must be computed in 64 bits
  // and not widened afterwards.
  EXPECT_EQ(row_total(max, 10'000), std::uint64_t{max} * 10'000u);
  NpcShop shop;
  shop.items = {offer("crown", max, 0, 3000, 2)};
  const ShopRow row = shop_rows(shop, ShopMode::Buy)[0];
  // The trade stores the total for the whole amount, not the price of one, and takes over the
  // offer's name, id and subtype 2.
  EXPECT_EQ(pending_trade(shop, ShopMode::Buy, row, 10'000),
            (PendingShopTrade{"crown", std::uint64_t{max} * 10'000u, 3000, 10'000, ShopMode::Buy, 2}));
}

TEST(NpcShopSearch, EveryWordMustOccurInAnyOrderAndCase) {
  struct Case {
    const char* name;
    const char* search;
    bool shown;
  };
  // A search made of blanks holds no words, so nothing can fail to match and the offer is shown.
  // With U+200B inside, "health" and "potion" stay one word, which the name does not contain. The
  // last case needs case folding beyond ASCII.
  const Case cases[] = {
      {"Great Health Potion", "potion   HEALTH", true},
      {"Great Health Potion", "  health\t\tgreat ", true},
      {"Great Health Potion", "mana   potion", false},
      {"Great Health Potion", "", true},
      {"Great Health Potion", "   ", true},
      // U+3000 and U+00A0 split words; U+200B does not.
      {"Great Health Potion", "health\u3000potion", true},
      {"Great Health Potion", "health\u00a0potion", true},
      {"Great Health Potion", "health\u200bpotion", false},
      {"ÄXTE DER RIESEN", "äxte riesen", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_search(c.name, c.search), c.shown) << c.search;
}

TEST(NpcShopTexts, QuestionsAndLogLinesNameTheTrade) {
  struct Case {
    PendingShopTrade trade;
    const char* question;
    const char* line;
  };
  // The second value is already the total: 3 axes with 60 ask for 60 gold, not 180. The logged
  // line leaves the price out.
  const Case cases[] = {
      {{"axe", 60, 3274, 3, ShopMode::Buy, 0}, "Are you sure you want to buy 3x axe for 60 gold?", "You: buy 3 axe"},
      {{"rope", 24, 3003, 3, ShopMode::Sell, 0},
       "Are you sure you want to sell 3x rope for 24 gold?",
       "You: sell 3 rope"},
      {{"bone", 40, 3115, 4, ShopMode::Depot, 0},
       "Are you sure you want to sell 4x bone from your depots for 40 gold? The gold goes to your bank.",
       "You: sell from depot 4 bone"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(confirmation_question(c.trade), c.question);
    EXPECT_EQ(confirmed_line(c.trade), c.line);
  }
}

TEST(NpcWindowIds, TheIdHidesTheNameAndNoTitleCanNameAnotherId) {
  const std::string plain = npc_window_title("Ferrin");
  // ImGui takes the id from "###" onwards and shows only the text before it, so the key has to
  // follow the marker and the name stays readable.
  EXPECT_EQ(plain, "Ferrin###npc_window_" + npc_window_key("Ferrin"));
  EXPECT_NE(npc_window_key("Ferrin"), npc_window_key("ferrin"));
  // A name that spells out an id of its own still shows its "#" and keeps the window's own id.
  const std::string sneaky = npc_window_title("Shop###outfit_window");
  // The first "##" of the title must be the one that starts the window's own marker. An earlier
  // one would cut the visible text short, and an earlier "###" could lead to another window's id.
  EXPECT_EQ(sneaky.find("##"), sneaky.rfind("###npc_window_"));
  EXPECT_TRUE(sneaky.starts_with("Shop# # #outfit_window###npc_window_"));
  // A name ending in "#" is the tight case: joined directly, "Tom#" and "###" make four in a row,
  // the first "##" is found at 3 and the last "###" at 4, and the "#" of the name would be hidden.
  EXPECT_EQ(npc_window_title("Tom#").find("##"), npc_window_title("Tom#").rfind("###"));
}

TEST(NpcChatLine, BlanksSendNothingAndTextIsTrimmed) {
  EXPECT_EQ(chat_line_to_send("  \t "), std::nullopt);
  // The ideographic space counts as a blank here, just as it splits words in the search.
  EXPECT_EQ(chat_line_to_send("\u3000"), std::nullopt);
  EXPECT_EQ(chat_line_to_send("  trade  "), "trade");
}

// A line one say cannot carry is not sent, so the line keeps it; blanks around it do not count.
TEST(NpcChatLine, ALineLongerThanOneSaySendsNothing) {
  const std::string longest(npc_line_limit(), 'a');
  // Trimming comes before measuring: with its two blanks this text is over the limit, yet it is
  // sent. The limit itself is still allowed, and one character more is refused.
  EXPECT_EQ(chat_line_to_send(" " + longest + " "), longest);
  EXPECT_EQ(chat_line_to_send(longest + "a"), std::nullopt);
}

}  // namespace
}  // namespace kavra::app::windows
