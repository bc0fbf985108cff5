// The trade window as the server opens it, through whole frames of an application state in the game
// at 1280 × 720, the pointer as the program receives it and the frame drawn by the program's
// renderer: a partner's name cut to its box shows whole on hover, also beside a side of ten items;
// the window makes room for a scroll bar (a side's of ten items, its own once the wait label is
// in) so that every slot of the partner lies whole inside it; and Accept before the partner's offer
// is drawn faded, as a disabled button, darker than once it can act, its label too.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commerce/trade_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_brightness.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {
namespace {

constexpr int k_trade_frame_width = 1280;
constexpr int k_trade_frame_height = 720;

std::vector<net::SlotItem> offered_swords(std::size_t n) {
  return std::vector<net::SlotItem>(n, net::SlotItem{3264, std::nullopt, 0});
}

class TradeWindowFrame : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_trade_frame_width, k_trade_frame_height));
  }

  // The server sends one side's offer; the window shows it after a few frames.
  void offer(std::string name, std::size_t items, bool own) {
    session_->events.send(net::ev::TradeOffered{std::move(name), offered_swords(items), own});
    driver().frame(3);
  }

  const ImGuiWindow* trade_window() { return shown_window(k_trade_window_name); }

  testing::DrawnFrame drawn() {
    return {testing::read_back_ui(gpu_, app(), k_trade_frame_width, k_trade_frame_height), k_trade_frame_width};
  }
};

TEST_F(TradeWindowFrame, a_partner_name_cut_to_its_box_shows_whole_while_its_end_is_hovered) {
  const std::string name = "Bartholomew the Unhurried of Kessel Ford";
  for (const std::size_t own_items : {std::size_t{1}, std::size_t{10}}) {
    SCOPED_TRACE(own_items);
    offer("Arel", own_items, true);
    offer(name, 2, false);
    ASSERT_NE(trade_window(), nullptr);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ui::TextRowFit fit = ui::fit_text_row(ui::proportional_font(), 13.0f, name, 100.0f);
    ASSERT_TRUE(fit.elided);
    const std::string cut = name.substr(0, fit.kept_bytes) + "\xE2\x80\xA6";
    ASSERT_TRUE(driver().has_widget(cut));
    EXPECT_FALSE(driver().has_widget(name)) << "no hover text before the pointer comes";

    // The pointer on the "…" that ends the cut name.
    const test::WidgetRect shown = driver().widget(cut);
    point_at(ImVec2(shown.min.x + fit.width - 2.0f, shown.centre().y));
    driver().frame(3);
    ASSERT_TRUE(driver().has_widget(name)) << "the whole name shows while the pointer is on the cut one";
    const ImGuiWindow* hover = shown_window(ImHashStr("##Tooltip_00"));
    ASSERT_NE(hover, nullptr) << "no hover window";
    EXPECT_TRUE(hover->Rect().Contains(driver().widget(name).centre()));

    point_at(ImVec2(4.0f, 4.0f));
    driver().frame(3);
    EXPECT_FALSE(driver().has_widget(name)) << "the hover text goes with the pointer";
    session_->events.send(net::ev::TradeClosed{});
    driver().frame(3);
    ASSERT_EQ(trade_window(), nullptr);
  }
}

TEST_F(TradeWindowFrame, every_slot_of_the_partner_lies_whole_inside_the_window_beside_a_scroll_bar) {
  struct Case {
    const char* name;
    std::size_t own_at_first;  // the window opens with this many own items
    std::size_t own_then;      // and then shows this many
    bool accept;               // the player accepts: the wait label is taller than the button
  };
  // The toolkit keeps a closed window's size for the next trade: the cases go from the narrowest.
  for (const Case& c : {Case{"one_accepted", 1, 1, true}, Case{"ten_after_one", 1, 10, false},
                        Case{"ten_from_the_start", 10, 10, false}}) {
    SCOPED_TRACE(c.name);
    offer("Arel", c.own_at_first, true);
    offer("Brisa", 9, false);
    offer("Arel", c.own_then, true);
    if (c.accept) {
      driver().click("Accept");
      driver().frame(3);
    }
    const ImGuiWindow* window = trade_window();
    ASSERT_NE(window, nullptr);
    const ImRect inside = window->InnerClipRect;
    for (std::size_t k = 0; k < 9; ++k) {
      const test::WidgetRect slot = driver().widget("slot 1." + std::to_string(k));
      EXPECT_TRUE(inside.Contains(ImRect(slot.min, slot.max)))
          << "slot 1." << k << " at " << testing::describe_rect(ImRect(slot.min, slot.max)) << " outside "
          << testing::describe_rect(inside);
    }
    // The own side's third column stays left of the partner's first one.
    EXPECT_LT(driver().widget("slot 0.2").max.x, driver().widget("slot 1.0").min.x);
    session_->events.send(net::ev::TradeClosed{});
    driver().frame(3);
    ASSERT_EQ(trade_window(), nullptr);
  }
}

TEST_F(TradeWindowFrame, accept_before_the_partners_offer_is_drawn_as_a_disabled_button) {
  offer("Arel", 1, true);
  ASSERT_NE(trade_window(), nullptr);
  const test::WidgetRect accept = driver().widget("Accept");
  const testing::DrawnFrame disabled = drawn();

  offer("Brisa", 1, false);
  ASSERT_EQ(driver().widget("Accept").min.x, accept.min.x);
  ASSERT_EQ(driver().widget("Accept").min.y, accept.min.y);
  const testing::DrawnFrame enabled = drawn();

  testing::expect_drawn_disabled("Accept",
                                 testing::measure_control(disabled, enabled, pixels(accept.min), pixels(accept.max)));
}

}  // namespace
}  // namespace kavra::app
