// An NPC window with its shop open, in whole frames of an application state in the game at
// 1280 × 720, the NPC's lines and offers arriving from the server: the window takes the height of
// what it holds as the conversation grows, so that the Buy buttons and the chat row stay inside
// it, until the player gives it a height of their own; and an amount takes typing after a single
// click on it while a drag still changes it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

const ImVec2 k_npc_screen(1280.0f, 720.0f);
constexpr std::uint32_t k_lena = 0x40000101;

// Four offers at prices that no two totals share: 7, 11, 13 and 17 gold.
std::vector<net::NpcShopItem> offers() {
  return {{"apple", 7, 0, 3585, 0}, {"cheese", 11, 0, 3607, 0}, {"bread", 13, 0, 3600, 0}, {"ham", 17, 0, 3582, 0}};
}

class NpcWindowContent : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), static_cast<int>(k_npc_screen.x), static_cast<int>(k_npc_screen.y)));
    // Lena stands beside the player, who has right-clicked her and said hi: her window is open
    // and she is the NPC last spoken to.
    net::CreatureInfo lena;
    lena.id = k_lena;
    lena.name = "Lena";
    lena.position = app().frame.player.position;
    lena.position.x += 1;
    lena.health = 100;
    lena.outfit.looktype = 1;
    app().world_map.creatures.insert_or_assign(lena.id, lena);
    app().interaction.creature_order.push_back(lena.id);
    windows::open_npc_window(app().interaction.npc_windows, "Lena");
    app().interaction.last_greeted_npc = "Lena";
    session_->events.send(net::ev::NpcShopOpened{offers(), 500});
    lena_says(1);
    driver().frame(4);
  }

  // Lena's lines "line 1" ... arriving one frame after another, `count` of them.
  void lena_says(int count) {
    for (int i = 0; i < count; ++i) {
      session_->events.send(
          net::ev::CreatureSpeech{"Lena", fmt::format("line {}", ++said_), lena_position(), net::SpeakType::Say});
      driver().frame();
    }
  }

  core::Position lena_position() { return app().world_map.creatures.at(k_lena).position; }

  // Lena's window as the toolkit placed it in the last frame.
  ImRect npc_window_rect() {
    const ImGuiWindow* window = npc_window();
    return window != nullptr ? window->Rect() : ImRect();
  }
  const ImGuiWindow* npc_window() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByName(windows::npc_window_title("Lena").c_str());
    EXPECT_NE(window, nullptr) << "Lena's window is not there";
    return window;
  }

  // The widget of the last frame with this label lies wholly inside the window and the screen.
  void expect_inside(const std::string& label, const ImRect& window) {
    const test::WidgetRect widget = driver().widget(label);
    const ImRect rect(widget.min, widget.max);
    EXPECT_TRUE(window.Contains(rect)) << label << " at (" << rect.Min.x << ", " << rect.Min.y << ") - (" << rect.Max.x
                                       << ", " << rect.Max.y << "), the window to " << window.Max.y;
    EXPECT_TRUE(ImRect(ImVec2(0.0f, 0.0f), k_npc_screen).Contains(rect)) << label << " off the screen";
  }

  windows::NpcShop& shop() { return *app().interaction.npc_windows.at(0).shop; }

  int said_ = 0;
};

TEST_F(NpcWindowContent, thirty_lines_later_every_buy_button_and_the_chat_row_are_inside_the_window) {
  ASSERT_EQ(app().interaction.npc_windows.size(), 1u);
  ASSERT_TRUE(app().interaction.npc_windows[0].shop.has_value());
  const float opened_height = npc_window_rect().GetHeight();

  lena_says(30);
  driver().frame(2);
  const ImGuiWindow* window = npc_window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Active);
  EXPECT_GT(window->Size.y, opened_height + 100.0f) << "the window kept the height it opened with";
  EXPECT_EQ(window->ScrollMax.y, 0.0f) << "the window's content is taller than the window";
  const ImRect inside = window->InnerClipRect;
  for (std::size_t row = 0; row < offers().size(); ++row) expect_inside(fmt::format("row {} Buy", row), inside);
  expect_inside("npc_chat", inside);
  // The chat row's "Send", beside its field (the HUD's chat has one of its own).
  const test::WidgetRect field = driver().widget("npc_chat");
  const auto send = std::ranges::find_if(driver().widgets(), [&](const test::WidgetRect& w) {
    return w.label == "Send" && w.min.y < field.max.y && w.max.y > field.min.y && w.min.x >= field.max.x &&
           w.min.x <= field.max.x + ImGui::GetStyle().ItemSpacing.x * 2.0f;
  });
  ASSERT_NE(send, driver().widgets().end()) << "no Send beside the chat field";
  EXPECT_TRUE(inside.Contains(ImRect(send->min, send->max)));
}

TEST_F(NpcWindowContent, a_height_the_player_gives_stays_while_lines_arrive) {
  const ImRect before = npc_window_rect();
  // The resize grip in the window's bottom-right corner, dragged up by 60 points.
  const ImVec2 grip(before.Max.x - 4.0f, before.Max.y - 4.0f);
  driver().drag(grip, ImVec2(grip.x, grip.y - 60.0f));
  const float players_height = npc_window_rect().GetHeight();
  ASSERT_LT(players_height, before.GetHeight() - 30.0f) << "the drag did not resize the window";

  lena_says(10);
  driver().frame(2);
  EXPECT_EQ(npc_window_rect().GetHeight(), players_height);
}

TEST_F(NpcWindowContent, one_click_on_an_amount_takes_typing_and_a_drag_still_changes_it) {
  const test::WidgetRect amount = driver().widget("amount 0");
  driver().click("amount 0");
  driver().frame();
  driver().type_text("3");
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  EXPECT_EQ(shop().amounts[3585], 3u);
  EXPECT_TRUE(driver().has_widget("21 gold")) << "the apple row's total is not three prices";
  EXPECT_EQ(driver().active_id(), 0u) << "Enter left the field being edited";

  // Pressed 20 points left of the click, so that the press is no double click.
  const ImVec2 from(amount.centre().x - 20.0f, amount.centre().y);
  driver().drag(from, ImVec2(from.x + 60.0f, from.y));
  EXPECT_GT(shop().amounts[3585], 3u) << "the drag did not change the amount";
  EXPECT_EQ(driver().active_id(), 0u) << "the drag left the field as a text field";
  EXPECT_TRUE(driver().has_widget(fmt::format("{} gold", 7 * shop().amounts[3585])));
}

}  // namespace
}  // namespace kavra::app
