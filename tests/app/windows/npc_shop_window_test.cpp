// The NPC windows driven through the headless toolkit driver: the trade panel's rows and tabs, the
// confirmation and what it sends, and the chat line's queue.
#include "app/windows/npc_shop_window.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <variant>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

using Lines = std::vector<std::string>;

// Draws the windows through a body that the driver runs on each frame. The body reads the
// fixture's own fields, so a test changes windows, dead or a shop directly and must run a frame
// before the widgets show it. Sales come out in net and chat lines in queue.
class NpcShopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      // Out of the confirmation's way once the window has stopped asking for the centre.
      if (!windows.empty() && !windows[0].focus_requested) ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
      NpcShopContext context{net.client(), {plain, patterns}, dead, queue};
      show_npc_shop_windows(windows, context);
    });
  }

  // The window of Ferrin with a shop of logs (sold at 8), axes (bought at 20, sold at 10) and bones.
  NpcShop& open_shop(ShopMode mode) {
    // The tab is set before the first frame, so no click is needed to reach it. The returned
    // reference points into windows[0] and is good only while that shop stays open and the list
    // does not grow.
    open_npc_window(windows, "Ferrin");
    apply_npc_shop_opened(windows, "Ferrin",
                          {{"log", 0, 8, 5901, 0}, {"axe", 20, 10, 3274, 0}, {"bone", 0, 3, 3115, 0}}, 1500);
    windows[0].shop->mode = mode;
    driver.frame(2);
    return *windows[0].shop;
  }

  test::UiDriver driver;
  ui::ItemSpriteIndex plain;
  ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();
  test::RecordingNetClient net;
  bool dead = false;
  std::vector<NpcLine> queue;
  std::vector<NpcWindow> windows;
};

TEST_F(NpcShopWindow, EachTabListsItsOffersAndTheDepotTabNeedsDepotData) {
  open_shop(ShopMode::Buy);
  EXPECT_TRUE(driver.has_widget("axe"));
  EXPECT_FALSE(driver.has_widget("log"));
  EXPECT_TRUE(driver.has_widget("Gold: 1500"));
  EXPECT_TRUE(driver.has_widget("20 gold"));
  // No depot data has arrived yet, so the tab is not offered at all.
  EXPECT_FALSE(driver.has_widget("tab Depot"));

  driver.click("tab Sell");
  EXPECT_EQ(windows[0].shop->mode, ShopMode::Sell);
  EXPECT_TRUE(driver.has_widget("log"));
  // Rows are numbered by their place in the shown tab: on Sell log is 0, axe 1 and bone 2, while
  // on Buy the axe alone is row 0.
  EXPECT_TRUE(driver.has_widget("row 2 Sell"));

  apply_npc_depot_items(windows, "Ferrin", DepotStock{{{3115, 0, 40}}, 77});
  driver.frame();
  driver.click("tab Depot");
  EXPECT_TRUE(driver.has_widget("bone (40 in depot)"));
  EXPECT_FALSE(driver.has_widget("log"));
  EXPECT_TRUE(driver.has_widget("Bank: 77"));
}

TEST_F(NpcShopWindow, TheWindowGrowsToShowTheShopAndShrinksWhenItCloses) {
  open_npc_window(windows, "Ferrin");
  driver.frame(3);
  // The pointer is kept across frames, so shown->Size gives the current size at each check, while
  // talking keeps the height from before the shop.
  const ImGuiWindow* shown = ImGui::FindWindowByName(npc_window_title("Ferrin").c_str());
  ASSERT_NE(shown, nullptr);
  const float talking = shown->Size.y;
  // Everything the window holds lies inside it: the chat row is its last line.
  const auto holds_the_chat_row = [&] { return driver.widget("Send").max.y <= shown->Pos.y + shown->Size.y; };
  EXPECT_TRUE(holds_the_chat_row());

  apply_npc_shop_opened(windows, "Ferrin", {{"axe", 20, 10, 3274, 0}, {"bone", 0, 3, 3115, 0}}, 1500);
  driver.frame(3);
  EXPECT_GT(shown->Size.y, talking);
  EXPECT_TRUE(holds_the_chat_row());
  EXPECT_TRUE(driver.has_widget("row 0 Buy"));
  EXPECT_GE(shown->Size.x, 320.0f);
  EXPECT_LE(shown->Size.x, 420.0f);

  apply_npc_shop_closed(windows, "Ferrin");
  driver.frame(3);
  // The height must return exactly, so nothing of the shop's space may stay behind.
  EXPECT_EQ(shown->Size.y, talking);
}

TEST_F(NpcShopWindow, YesLogsTheSaleThenSendsItAndNoSendsNothing) {
  NpcShop& shop = open_shop(ShopMode::Sell);
  shop.amounts[5901] = 3;
  driver.frame();
  driver.click("row 0 Sell");
  ASSERT_TRUE(shop.pending.has_value());
  EXPECT_TRUE(driver.has_widget("Are you sure you want to sell 3x log for 24 gold?"));
  // The row's click only asks. Nothing may reach the net client before Yes.
  EXPECT_TRUE(net.take_sent().empty());

  driver.click("No");
  EXPECT_EQ(shop.pending, std::nullopt);
  EXPECT_TRUE(net.take_sent().empty());
  EXPECT_TRUE(windows[0].lines.empty());

  // The amount outlives the refusal: the second click asks for 3 logs again without setting it
  // anew.
  driver.click("row 0 Sell");
  driver.click("Yes");
  EXPECT_EQ(shop.pending, std::nullopt);
  EXPECT_EQ(windows[0].lines, Lines{"You: sell 3 log"});
  const std::vector<net::ClientCommand> sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto* sale = std::get_if<net::cmd::NpcSell>(&sent[0]);
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->item_id, 5901);
  EXPECT_EQ(sale->amount, 3);
  EXPECT_EQ(sale->flag, 0);
}

TEST_F(NpcShopWindow, ADepotSaleAsksAboutTheBankAndSendsADepotSale) {
  NpcShop& shop = open_shop(ShopMode::Depot);
  // The Depot tab was chosen before any stock existed, so the panel has shown Sell until now. Once
  // the stock is in and a frame has run, row 0 is the bone, the only offer with a depot count.
  apply_npc_depot_items(windows, "Ferrin", DepotStock{{{3115, 0, 2}}, 0});
  shop.amounts[3115] = 5;  // more than the depots hold
  driver.frame();
  driver.click("row 0 Sell");
  // The 5 asked for is lowered to the 2 in the depots, and 2 at 3 gold each makes 6.
  EXPECT_TRUE(driver.has_widget(
      "Are you sure you want to sell 2x bone from your depots for 6 gold? The gold goes to your bank."));
  driver.click("Yes");
  EXPECT_EQ(windows[0].lines, Lines{"You: sell from depot 2 bone"});
  const std::vector<net::ClientCommand> sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto* sale = std::get_if<net::cmd::NpcSellFromDepot>(&sent[0]);
  ASSERT_NE(sale, nullptr);
  EXPECT_EQ(sale->item_id, 3115);
  EXPECT_EQ(sale->amount, 2);
}

TEST_F(NpcShopWindow, ANewRowClickReplacesThePendingTrade) {
  NpcShop& shop = open_shop(ShopMode::Buy);
  driver.click("row 0 Buy");
  EXPECT_TRUE(driver.has_widget("Are you sure you want to buy 1x axe for 20 gold?"));
  // The offer is added while the axe trade is still pending. Log and bone have no buy price, so
  // rope becomes row 1 on this tab.
  shop.items.push_back({"rope", 50, 0, 3003, 0});
  driver.frame();
  driver.click("row 1 Buy");
  ASSERT_TRUE(shop.pending.has_value());
  EXPECT_EQ(shop.pending->item_name, "rope");
  EXPECT_TRUE(driver.has_widget("Are you sure you want to buy 1x rope for 50 gold?"));
  driver.click("Yes");
  const std::vector<net::ClientCommand> sent = net.take_sent();
  // A single command proves that the replaced axe trade was dropped and not sent along.
  ASSERT_EQ(sent.size(), 1u);
  const auto* buy = std::get_if<net::cmd::NpcBuy>(&sent[0]);
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->item_id, 3003);
  EXPECT_EQ(buy->flag_a, 0);
  EXPECT_EQ(buy->flag_b, 0);
}

TEST_F(NpcShopWindow, TheChatLineQueuesTrimmedTextAndBlanksNothing) {
  open_npc_window(windows, "Ferrin");
  driver.frame(2);
  // A newly opened window gives its chat line the focus, so the text can be typed without a click.
  EXPECT_TRUE(driver.is_active("npc_chat"));
  driver.type_text("   ");
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  EXPECT_TRUE(queue.empty());

  // Starting again from an empty line makes sure the queued text comes from the second typing
  // alone.
  windows[0].input.clear();
  driver.click("npc_chat");
  driver.type_text(" Bye ");
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue[0], (NpcLine{"Ferrin", "Bye"}));
  EXPECT_EQ(windows[0].input, "");
  // The frame's say closes the window; it is not drawn again and leaves the list.
  windows[0].open = false;
  // Drawing is also what clears up: show_npc_shop_windows removes a record whose open flag is
  // false, so the list is empty only after this frame.
  driver.frame();
  EXPECT_TRUE(windows.empty());
  EXPECT_FALSE(driver.has_widget("Send"));
}

TEST_F(NpcShopWindow, TheChatLineIsDisabledWhileThePlayerIsDead) {
  open_npc_window(windows, "Ferrin");
  windows[0].input = "hello";
  dead = true;
  driver.frame(2);
  // The click falls on a disabled button and must leave the text in place, since the later click
  // sends this same "hello".
  driver.click("Send");
  EXPECT_TRUE(queue.empty());
  dead = false;
  // The chat line takes the focus it was denied, and the window leaves the centre.
  driver.frame(2);
  driver.click("Send");
  EXPECT_EQ(queue, (std::vector<NpcLine>{{"Ferrin", "hello"}}));
}

}  // namespace
}  // namespace kavra::app::windows
