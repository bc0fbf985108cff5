#pragma once
// The game played through whole frames at a text box: keys and clicks as SDL events, the text a box
// holds (the toolkit's copy, for the boxes its sliders and drag fields open) and the text drawn in a
// widget, a side window's menu opened from its title bar, Lena's shop, and a value put into a slider's
// or a drag field's box.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/events.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::testing {

// The game in whole frames; the test starts it at the size it needs.
class TextBoxDriver : public SessionAppGlTest {
 private:
  const test::ClipboardTurn clipboard_;

 public:
  void press(int scancode, ui::KeyModifiers modifiers = {}) {
    driver().press_key(scancode, modifiers);
    driver().frame(2);
  }
  // Ctrl held down, a key pressed with it and Ctrl let go, as the player types a shortcut: what is
  // typed after it is not taken for another shortcut.
  void press_with_ctrl(int scancode) {
    driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    driver().press_key(scancode, {.ctrl = true});
    driver().key_up(SDL_SCANCODE_LCTRL);
    driver().frame(2);
  }
  // The toolkit takes one press of a key a frame: a repeated character waits for the next one.
  void type(std::string_view text) {
    driver().type_text(text);
    driver().frame(static_cast<int>(text.size()) + 2);
  }
  void paste(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
    press(SDL_SCANCODE_V, {.ctrl = true});
  }
  // A click on the widget with Ctrl held: a slider becomes a text box.
  void ctrl_click(std::string_view label) {
    driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    driver().click(label);
    driver().key_up(SDL_SCANCODE_LCTRL);
    driver().frame(2);
  }
  // A right click on the title bar of the side window `id_source`, which opens its menu.
  void right_click_title_bar(std::string_view id_source) {
    const ImGuiWindow* window = shown_window(id_source);
    ASSERT_NE(window, nullptr) << id_source;
    driver().click_at(ImVec2(window->Pos.x + 40.0f, window->Pos.y + 8.0f), 1);
    driver().frame(2);
  }
  net::SessionChannels& session() { return *session_; }
  // The requests sent since the last call, as texts.
  std::vector<std::string> sent() {
    std::vector<net::ClientCommand> commands;
    while (auto command = session_->commands.try_recv()) commands.push_back(std::move(*command));
    return sent_texts(commands);
  }

  // The text drawn in the last frame inside the widget `label`, by whichever window drew there last.
  std::string drawn_in(std::string_view label) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const test::WidgetRect field = driver().widget(label);
    std::vector<std::string> lines;
    // Windows in the order they are drawn, each with its own draw list only (child regions and
    // pop-ups are windows of their own in the list).
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || window->Hidden) continue;
      ImDrawList inside(nullptr);
      for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        if (ImRect(field.min, field.max).Contains(vertex.pos)) inside.VtxBuffer.push_back(vertex);
      }
      const std::vector<std::string> drawn = test::drawn_lines(inside, *ImGui::GetIO().Fonts);
      if (!drawn.empty()) lines = drawn;
    }
    EXPECT_LE(lines.size(), 1u) << "the field shows one line";
    return lines.empty() ? std::string() : lines.front();
  }
};

// A slider's or a drag field's box holds its text itself: the toolkit's copy of the edited text.
inline std::string held_in_box(App& app) {
  const ImGuiInputTextState& state = app.ui_context->imgui->InputTextState;
  std::string text(static_cast<std::size_t>(state.CurLenW) * 4 + 1, '\0');
  text.resize(static_cast<std::size_t>(
      ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), state.TextW.Data, state.TextW.Data + state.CurLenW)));
  return text;
}

// Lena beside the player, greeted, with her shop open: an apple at 7 gold.
inline void open_lena_shop(TextBoxDriver& t) {
  net::CreatureInfo lena;
  lena.id = 0x40000101;
  lena.name = "Lena";
  lena.position = t.app().frame.player.position;
  lena.position.x += 1;
  lena.health = 100;
  t.app().world_map.creatures.insert_or_assign(lena.id, lena);
  t.app().interaction.creature_order.push_back(lena.id);
  windows::open_npc_window(t.app().interaction.npc_windows, "Lena");
  t.app().interaction.last_greeted_npc = "Lena";
  t.session().events.send(net::ev::NpcShopOpened{{{"apple", 7, 0, 3585, 0}}, 500});
  t.driver().frame(4);
}

// A stack of 40 moved between two slots of the first container, with the move-count prompt open.
inline void open_move_count_prompt(TextBoxDriver& t) {
  MoveCountPrompt prompt;
  prompt.amount_text = "40";
  prompt.from = net::ItemLocation::container(0, 0);
  prompt.to = net::ItemLocation::container(0, 1);
  prompt.item_id = 101;
  prompt.stack_count = 40;
  prompt.amount = 40;
  t.app().interaction.move_count_prompt = prompt;
  t.driver().frame(3);
}

// The Market open at a depot on its Sell tab, with a sword of three to sell.
inline void open_market_sell_tab(TextBoxDriver& t) {
  t.session().events.send(net::ev::MarketData{market_fixture::data(1'000'000, {market_fixture::item("Sword", 3)})});
  t.driver().frame(3);
  ASSERT_TRUE(t.app().market.has_value());
  t.driver().click("Sell");
  t.driver().click("depot 0");
  t.driver().frame(2);
}

// A value the slider or drag field `label` changes, put in and ended with Enter (or, where Enter
// answers the dialog, with a click on `elsewhere`); the widget then shows its value as `shown`.
inline void put_in(TextBoxDriver& t, std::string_view label, std::string_view value, std::string_view shown,
                   std::string_view elsewhere = {}) {
  t.type(value);
  if (elsewhere.empty()) {
    t.press(SDL_SCANCODE_RETURN);
  } else {
    t.driver().click(elsewhere);
  }
  ASSERT_FALSE(t.active(label)) << "the edit is over";
  EXPECT_EQ(test::without_blanks(t.drawn_in(label)), test::without_blanks(std::string(shown)));
}

}  // namespace kavra::app::testing
