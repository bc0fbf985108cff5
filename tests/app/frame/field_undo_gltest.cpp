// Undo and redo in text fields whose text the program changed: the layout name cleared once the
// layout is saved, the VIP name of a dialog opened again, the NPC's line and the chat line cleared
// once said, and text pasted past a field's limit. Whole frames of an application state in the game at
// 1280 × 800, keys as SDL events; after every stroke the program runs on, the field holds the
// keyboard, and what it draws is the text the program holds for it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

class FieldUndo;

struct Case {
  const char* name;
  // Brings the field to the state the case is about, holding the keyboard.
  std::function<void(FieldUndo&)> reach;
  const char* label;
  // The text the program holds for the field.
  std::function<const std::string&(App&)> text;
  // What an empty field shows instead.
  const char* hint;
  std::string expected;
};

class FieldUndo : public testing::SessionAppGlTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
  }

 private:
  const test::ClipboardTurn clipboard_;

 public:
  void press(int scancode, ui::KeyModifiers modifiers = {}) {
    driver().press_key(scancode, modifiers);
    driver().frame(2);
  }
  void type(std::string_view text) {
    driver().type_text(text);
    driver().frame(2);
  }
  void paste(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
    press(SDL_SCANCODE_V, {.ctrl = true});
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

const std::string& held_layout_name(App& app) { return screen_hud(app.screen)->layout_preset_name_input; }
const std::string& held_vip_name(App& app) { return *app.game_lists.vip.add_vip_name; }
const std::string& held_npc_line(App& app) { return app.interaction.npc_windows.at(0).input; }
const std::string& held_chat_line(App& app) { return screen_hud(app.screen)->chat_state.draft; }

void open_layouts_name(FieldUndo& t) {
  t.driver().click("Layouts");
  t.driver().frame();
  t.driver().click("layout_preset_name");
}

void open_vip_name(FieldUndo& t) {
  t.app().game_lists.vip.add_vip_name = std::string();
  t.driver().frame(2);
  t.driver().click("add_vip_name");
}

void open_npc_line(FieldUndo& t) {
  net::CreatureInfo npc;
  npc.name = "Ferrin";
  npc.position = {6, 5, 7};
  t.app().world_map.creatures.emplace(0x80000010u, npc);
  windows::open_npc_window(t.app().interaction.npc_windows, "Ferrin");
  t.driver().frame(3);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"the_layout_name_after_a_layout_was_saved",
       [](FieldUndo& t) {
         open_layouts_name(t);
         t.type("north");
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_EQ(screen_hud(t.app().screen)->layout_preset_names.size(), 1u);
         t.driver().frame(2);
         ASSERT_TRUE(t.driver().has_widget("layout_preset_name")) << "the menu stays open";
         t.driver().click("layout_preset_name");
       },
       "layout_preset_name", held_layout_name, "name", "x"},
      {"the_layout_name_after_a_paste_past_its_limit",
       [](FieldUndo& t) {
         open_layouts_name(t);
         t.type("ab");
         t.press(SDL_SCANCODE_HOME);
         t.paste(std::string(80, 'q'));
       },
       "layout_preset_name", held_layout_name, "name", std::string(30, 'q') + "ab"},
      {"the_vip_name_of_the_dialog_opened_again",
       [](FieldUndo& t) {
         open_vip_name(t);
         t.type("Zed");
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_FALSE(t.app().game_lists.vip.add_vip_name.has_value());
         open_vip_name(t);
       },
       "add_vip_name", held_vip_name, "", "x"},
      {"the_vip_name_after_a_paste_past_its_limit",
       [](FieldUndo& t) {
         open_vip_name(t);
         t.type("ab");
         t.paste(std::string(40, 'q'));
       },
       "add_vip_name", held_vip_name, "", "ab" + std::string(28, 'q')},
      {"the_npc_line_after_a_line_was_said",
       [](FieldUndo& t) {
         open_npc_line(t);
         t.type("hi");
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_TRUE(t.app().interaction.npc_windows.at(0).input.empty());
         t.driver().click("npc_chat");
       },
       "npc_chat", held_npc_line, "", "x"},
      {"the_chat_line_after_a_line_was_said",
       [](FieldUndo& t) {
         t.press(SDL_SCANCODE_RETURN);
         t.type("hello");
         t.press(SDL_SCANCODE_RETURN);
         t.press(SDL_SCANCODE_RETURN);
       },
       "chat_draft", held_chat_line, "", "x"},
  };
  return all;
}

TEST_P(FieldUndo, undo_and_redo_never_act_on_text_the_program_changed) {
  const ui::KeyModifiers ctrl{.ctrl = true};
  const Case& c = GetParam();
  {
    ASSERT_NO_FATAL_FAILURE(c.reach(*this));
    ASSERT_TRUE(active(c.label)) << "the field holds the keyboard";
    const std::string before = c.text(app());
    for (const int scancode : {SDL_SCANCODE_Z, SDL_SCANCODE_Z, SDL_SCANCODE_Y, SDL_SCANCODE_Y, SDL_SCANCODE_UNKNOWN}) {
      SCOPED_TRACE(scancode == SDL_SCANCODE_Z ? "undo" : scancode == SDL_SCANCODE_Y ? "redo" : "x");
      if (scancode == SDL_SCANCODE_UNKNOWN) {
        type("x");
      } else {
        press(scancode, ctrl);
      }
      ASSERT_TRUE(active(c.label)) << "the field still holds the keyboard";
      const std::string& held = c.text(app());
      const std::string drawn = drawn_in(c.label);
      if (held.empty()) {
        EXPECT_EQ(drawn, c.hint) << "an empty field shows its hint";
      } else if (held.size() <= 12) {
        EXPECT_EQ(drawn, held);
      } else {
        // A long text scrolls in its field: what shows is a part of it.
        EXPECT_FALSE(drawn.empty());
        EXPECT_NE(held.find(drawn), std::string::npos) << drawn << " in " << held;
      }
      if (scancode != SDL_SCANCODE_UNKNOWN) {
        EXPECT_EQ(held, before) << "nothing of the forgotten edits comes back";
      }
    }
    EXPECT_EQ(c.text(app()), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldUndo, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
