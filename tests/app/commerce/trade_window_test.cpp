// The trade window driven through the headless toolkit driver the way a frame runs it: the window
// and its answer carried out during the UI pass, the server's trade events applied after it.

#include "app/commerce/trade_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {
namespace {

// The line break is part of the label, so lookups must include it.
constexpr std::string_view kWaitLabel = "Please wait for\nyour partner to accept.";

// The items carry no count, so these slots show no number.
std::vector<net::SlotItem> swords(std::size_t n) {
  return std::vector<net::SlotItem>(n, net::SlotItem{3264, std::nullopt, 0});
}

class TradeWindow : public ::testing::Test {
 protected:
  // The window is drawn first and its answer carried out at once, so a Close empties the state
  // within that frame. Events come afterwards and show in the next frame. They are applied without
  // a trade too, because an offer is what creates one.
  void SetUp() override {
    driver.set_body([this] {
      if (trade) {
        const TradeAction action = show_trade_window(*trade, hud::ItemPictures{plain, patterns});
        // A frame without input answers None, which would otherwise fill the list. The action is a
        // copy, so it stays valid when the state is dropped on the next line.
        if (action.kind != TradeActionKind::None) actions.push_back(action);
        act_on_trade_action(action, trade, net.client());
      }
      for (const net::NetEventPayload& event : pending) apply_trade_event(trade, event);
      pending.clear();
    });
  }

  // Puts the state in place directly, without events. Two frames are run because a window that
  // sizes itself to its contents is not shown in its first one.
  void start(std::optional<TradeOffer> own, std::optional<TradeOffer> partner) {
    trade = TradeState{std::move(own), std::move(partner), false};
    driver.frame(2);
  }

  // Moves, presses and releases in separate frames, so the toolkit sees the slot hovered before
  // the press. Button 0 is the left one, 1 the right.
  void click_with(std::string_view label, int button) {
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    driver.pointer_down(button);
    driver.frame();
    driver.pointer_up(button);
    driver.frame();
  }

  test::UiDriver driver;
  // Left empty: these tests look at widgets and answers, not at item pictures.
  ui::ItemSpriteIndex plain;
  ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();
  std::optional<TradeState> trade;
  std::vector<net::NetEventPayload> pending;
  // Collects over the whole test and is not cleared, so an expected list holds every answer up to
  // that point.
  std::vector<TradeAction> actions;
  test::RecordingNetClient net;
};

// Slots are labelled by side and index, "slot 0." for own and "slot 1." for the partner, counted
// from 0; index 8 is therefore the ninth and 9 must be missing.
TEST_F(TradeWindow, OwnOfferOnlyShowsItLeftAndNineEmptySlotsRightWithAcceptDisabled) {
  start(TradeOffer{"Arel", swords(2)}, std::nullopt);
  EXPECT_TRUE(driver.has_widget("Arel"));
  EXPECT_TRUE(driver.has_widget(""));  // the partner's name, not known yet
  for (const char* side : {"slot 0.", "slot 1."}) {
    EXPECT_TRUE(driver.has_widget(std::string(side) + "8")) << side;
    EXPECT_FALSE(driver.has_widget(std::string(side) + "9")) << side;
  }
  EXPECT_LT(driver.widget("slot 0.0").max.x, driver.widget("slot 1.0").min.x);

  // The click lands on the button, but without a partner's offer it gives no answer and leaves the
  // state alone.
  driver.click("Accept");
  EXPECT_TRUE(actions.empty());
  EXPECT_FALSE(trade->accepted);
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(TradeWindow, MoreThanNineItemsAddRowsInsideTheSameHundredPointArea) {
  struct Case {
    std::size_t items;
    const char* last_slot;
    const char* past_last;
  };
  // Filled by the nine-item case and compared in the ten-item case: the buttons must not move down
  // when a row is added.
  std::optional<float> buttons_below_grid;
  // Rows hold three slots and are filled up with empty ones, so ten items take four rows and the
  // last index is 11.
  for (const Case& c : {Case{9, "slot 0.8", "slot 0.9"}, Case{10, "slot 0.11", "slot 0.12"}}) {
    start(TradeOffer{"Arel", swords(c.items)}, TradeOffer{"Brisa", {}});
    EXPECT_TRUE(driver.has_widget(c.last_slot)) << c.items;
    EXPECT_FALSE(driver.has_widget(c.past_last)) << c.items;
    const float first_top = driver.widget("slot 0.0").min.y;
    // Rows lie 34 points apart, so the third starts at 68 and its 32-point slots end at 100.
    EXPECT_EQ(driver.widget("slot 0.8").max.y - first_top, 100.0f) << c.items;
    const float below = driver.widget("Accept").min.y - first_top;
    if (buttons_below_grid) {
      EXPECT_EQ(below, *buttons_below_grid) << c.items;
    }
    buttons_below_grid = below;
  }
}

TEST_F(TradeWindow, CountsShowOnlyForStacksOfTwoOrMoreOutsideThePatternTable) {
  constexpr std::uint16_t kFluid = 2874;
  // Entering the kind in the pattern table is what makes its 5 a choice of picture, so no count is
  // drawn for it.
  ui::insert_fluid_pattern(patterns, kFluid, 0, 0, 4, 2, ui::IconTexture{});
  const std::vector<net::SlotItem> items = {
      {3264, std::nullopt, 0},       // no count
      {3031, std::uint8_t{1}, 0},    // a stack of one
      {3031, std::uint8_t{2}, 0},    // a stack of two
      {3031, std::uint8_t{100}, 0},  // a full stack
      {kFluid, std::uint8_t{5}, 0},  // a fluid kind, not a number
  };
  start(TradeOffer{"Arel", items}, std::nullopt);
  const bool shown[] = {false, false, true, true, false};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(driver.has_widget("count 0." + std::to_string(i)), shown[i]) << i;
  }
}

TEST_F(TradeWindow, ALongPartnerNameIsCutAndWholeInItsTooltip) {
  const std::string name = "Bartholomew Featherstonehaugh of the Northern Reaches";
  start(std::nullopt, TradeOffer{name, swords(1)});
  // Works out the cut with the same font, size and width as the window, so the expected text
  // follows the font and is not fixed here.
  const ui::TextRowFit fit = ui::fit_text_row(ui::proportional_font(), 13.0f, name, 100.0f);
  ASSERT_TRUE(fit.elided);
  // The three bytes are the UTF-8 form of "…".
  const std::string cut = name.substr(0, fit.kept_bytes) + "\xE2\x80\xA6";
  EXPECT_TRUE(driver.has_widget(cut));
  EXPECT_FALSE(driver.has_widget(name));

  const ImVec2 at = driver.widget(cut).centre();
  driver.move_pointer(at.x, at.y);
  // The pointer has to rest on the name for a few frames before the tooltip is noted.
  driver.frame(3);
  EXPECT_TRUE(driver.has_widget(name));
}

TEST_F(TradeWindow, EitherButtonOnAnItemLooksAtItAndAnEmptySlotDoesNothing) {
  start(TradeOffer{"Arel", swords(3)}, TradeOffer{"Brisa", swords(1)});
  click_with("slot 0.2", 0);
  click_with("slot 1.0", 1);
  // The partner offers one item and the own side three, so slots 1.1 and 0.5 are empty.
  click_with("slot 1.1", 0);
  click_with("slot 0.5", 1);
  EXPECT_EQ(actions, (std::vector<TradeAction>{{TradeActionKind::LookOwn, 2}, {TradeActionKind::LookPartner, 0}}));
  EXPECT_EQ(sent_messages(net), (Messages{{0x7E, 0, 2}, {0x7E, 1, 0}}));
}

TEST_F(TradeWindow, ItemsPastIndex255NeverAnswer) {
  start(TradeOffer{"Arel", {}}, TradeOffer{"Brisa", swords(300)});
  // Scroll the partner's grid to the row of items 255 to 257.
  ImGuiWindow* grid = nullptr;
  // Both grids are child windows of the trade window and carry no label to search for, so the one
  // further right is taken as the partner's.
  for (ImGuiWindow* window : GImGui->Windows) {
    if ((window->Flags & ImGuiWindowFlags_ChildWindow) && window->ParentWindow != nullptr &&
        std::string_view(window->ParentWindow->Name) == k_trade_window_name &&
        (grid == nullptr || window->Pos.x > grid->Pos.x)) {
      grid = window;
    }
  }
  ASSERT_NE(grid, nullptr);
  // Item 255 opens row 85, as 255 / 3 = 85, and rows are 34 points apart: a scroll of 2890.
  ImGui::SetScrollY(grid, 85 * 34.0f);
  driver.frame(2);

  // The message has one byte for the index, so 256 would wrap to 0 and ask about another item.
  click_with("slot 1.256", 0);
  click_with("slot 1.257", 1);
  EXPECT_TRUE(actions.empty());
  // Same row, same kind of click: the answer here shows that the silence of 256 and 257 comes from
  // their index and not from a missed slot.
  click_with("slot 1.255", 0);
  EXPECT_EQ(actions, (std::vector<TradeAction>{{TradeActionKind::LookPartner, 255}}));
}

TEST_F(TradeWindow, AcceptSendsOnceAndTheWaitLabelOutlastsNewOffers) {
  start(TradeOffer{"Arel", swords(1)}, TradeOffer{"Brisa", swords(2)});
  driver.click("Accept");
  EXPECT_EQ(sent_messages(net), (Messages{{0x7F}}));
  EXPECT_TRUE(trade->accepted);
  EXPECT_TRUE(driver.has_widget(kWaitLabel));
  EXPECT_FALSE(driver.has_widget("Accept"));

  // A changed offer from the partner replaces the items but does not take the player's acceptance
  // back, so the button stays away and nothing is sent again.
  pending.push_back(net::ev::TradeOffered{"Brisa", swords(5), false});
  driver.frame(2);
  EXPECT_EQ(trade->partner_offer->items.size(), 5u);
  EXPECT_TRUE(driver.has_widget(kWaitLabel));
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(TradeWindow, RejectSitsOnTheWaitLabelsMiddle) {
  start(TradeOffer{"Arel", swords(1)}, TradeOffer{"Brisa", swords(2)});
  EXPECT_FLOAT_EQ(driver.widget("Reject").centre().y, driver.widget("Accept").centre().y);
  driver.click("Accept");
  // The answer is carried out after the window is drawn, so one more frame makes sure the label
  // has replaced the button.
  driver.frame();
  const test::WidgetRect wait = driver.widget(kWaitLabel);
  // The label's two lines are taller than the button, so Reject has to be placed anew to stay
  // level with it.
  EXPECT_FLOAT_EQ(wait.max.y - wait.min.y, 28.0f);
  EXPECT_FLOAT_EQ(driver.widget("Reject").centre().y, wait.centre().y);
}

TEST_F(TradeWindow, ThePlayerResizesItAndItKeepsThatSize) {
  start(TradeOffer{"Arel", swords(1)}, std::nullopt);
  // The toolkit keeps this window object between frames, so the pointer reads the new size after
  // the drag, while before is a copy of the old one.
  const ImGuiWindow* window = ImGui::FindWindowByName(k_trade_window_name);
  ASSERT_NE(window, nullptr);
  const ImVec2 before = window->Size;
  EXPECT_FLOAT_EQ(window->ContentRegionRect.GetWidth(), 210.0f) << "the body's width at first";
  // The resize grip in the bottom-right corner, dragged 60 right and 40 down.
  const ImVec2 grip(window->Pos.x + before.x - 3.0f, window->Pos.y + before.y - 3.0f);
  driver.move_pointer(grip.x, grip.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  // Four steps of 15 and 10 points add up to 60 and 40.
  for (int step = 1; step <= 4; ++step) {
    driver.move_pointer(grip.x + 15.0f * static_cast<float>(step), grip.y + 10.0f * static_cast<float>(step));
    driver.frame();
  }
  driver.pointer_up();
  // The further frames would let a window that still fitted itself to its contents shrink back.
  driver.frame(3);
  EXPECT_FLOAT_EQ(window->Size.x, before.x + 60.0f);
  EXPECT_FLOAT_EQ(window->Size.y, before.y + 40.0f);
  EXPECT_TRUE(driver.has_widget("Reject"));
}

TEST_F(TradeWindow, RejectClosesTheTradeAndDropsTheStateInTheSameFrame) {
  start(TradeOffer{"Arel", swords(1)}, TradeOffer{"Brisa", swords(1)});
  driver.click("Reject");
  EXPECT_EQ(sent_messages(net), (Messages{{0x80}}));
  EXPECT_FALSE(trade.has_value());
  // The state was emptied while the click's frames ran, so the window is no longer drawn.
  EXPECT_FALSE(driver.has_widget("Reject"));
}

TEST_F(TradeWindow, TheTitleBarsCloseButtonClosesTheTrade) {
  start(TradeOffer{"Arel", swords(1)}, std::nullopt);
  ImGuiWindow* window = ImGui::FindWindowByName(k_trade_window_name);
  ASSERT_NE(window, nullptr);
  const ImRect title = window->TitleBarRect();
  const float button = ImGui::GetFontSize();
  // The close button has no label to look up. It is a square of the font's size, set in from the
  // right edge by the frame padding, so its middle lies half a size further left.
  const ImVec2 at(title.Max.x - ImGui::GetStyle().FramePadding.x - button * 0.5f, title.GetCenter().y);
  driver.move_pointer(at.x, at.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  EXPECT_EQ(actions, (std::vector<TradeAction>{{TradeActionKind::Close, 0}}));
  EXPECT_EQ(sent_messages(net), (Messages{{0x80}}));
  EXPECT_FALSE(trade.has_value());
}

TEST_F(TradeWindow, TheFirstOfferOpensTheWindowInTheNextFrame) {
  pending.push_back(net::ev::TradeOffered{"Arel", swords(1), true});
  // The offer is applied after the UI pass, so the state exists at the end of this frame but
  // nothing has been drawn from it.
  driver.frame();
  ASSERT_TRUE(trade.has_value());
  EXPECT_FALSE(driver.has_widget("Reject"));
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Reject"));
  EXPECT_TRUE(driver.has_widget("Arel"));

  pending.push_back(net::ev::TradeClosed{});
  // Closing runs the same way round: the state goes in this frame, the widgets in the next.
  driver.frame();
  EXPECT_FALSE(trade.has_value());
  driver.frame();
  EXPECT_FALSE(driver.has_widget("Reject"));
}

}  // namespace
}  // namespace kavra::app
