// Undo and redo in text boxes whose text the program or the widget changed since the box last held
// the keyboard: the layout name cleared once the layout is saved, the VIP name of a dialog opened
// again, the NPC's line and the chat line cleared once said, the shop's search cleared by its button,
// text pasted past a field's limit; and the boxes the toolkit's own widgets open: the side windows'
// and the chat's opacity sliders (a value rounded), an NPC shop's amount (a value clamped), the
// move-count slider and the Market's duration slider (values clamped). Whole frames of an application
// state in the game at 1280 × 800, keys and clicks as SDL events; after every stroke the program runs
// on, the box holds the keyboard, and what it draws is the text the widget holds for it. And a box
// that takes the keyboard back with the text it left keeps its history.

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
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/frame/text_box_driver.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class TextBoxes;

struct Case {
  const char* name;
  // Brings the field to the state the case is about, holding the keyboard.
  std::function<void(TextBoxes&)> reach;
  const char* label;
  // The text the widget holds for the box.
  std::function<std::string(App&)> text;
  // What an empty field shows instead.
  const char* hint;
  std::string expected;
  // Typed last, once undo and redo are done.
  std::string typed = "x";
  // The characters the box shows whole; of a longer text it shows a part.
  std::size_t shows = 12;
};

// The game at 1280 × 800, played through whole frames.
class TextBoxes : public testing::TextBoxDriver {
 protected:
  void SetUp() override {
    testing::TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
  }

 public:
  // The box of the case shows `held`: its hint when it is empty, a part of it when it is long.
  void expect_shows(const Case& c, const std::string& held) {
    const std::string drawn = drawn_in(c.label);
    if (held.empty()) {
      EXPECT_EQ(drawn, c.hint) << "an empty field shows its hint";
    } else if (held.size() <= c.shows) {
      EXPECT_EQ(drawn, held);
    } else {
      // A long text scrolls in its field: what shows is a part of it.
      EXPECT_FALSE(drawn.empty());
      EXPECT_NE(held.find(drawn), std::string::npos) << drawn << " in " << held;
    }
  }
};

using testing::held_in_box;
using testing::open_lena_shop;
using testing::open_market_sell_tab;
using testing::open_move_count_prompt;
using testing::put_in;

std::string held_layout_name(App& app) { return screen_hud(app.screen)->layout_preset_name_input; }
std::string held_vip_name(App& app) { return *app.game_lists.vip.add_vip_name; }
std::string held_npc_line(App& app) { return app.interaction.npc_windows.at(0).input; }
std::string held_chat_line(App& app) { return screen_hud(app.screen)->chat_state.draft; }
std::string held_npc_search(App& app) { return app.interaction.npc_windows.at(0).shop->search; }

void open_layouts_name(TextBoxes& t) {
  t.driver().click("Layouts");
  t.driver().frame();
  t.driver().click("layout_preset_name");
}

void open_vip_name(TextBoxes& t) {
  t.app().game_lists.vip.add_vip_name = std::string();
  t.driver().frame(2);
  t.driver().click("add_vip_name");
}

void open_npc_line(TextBoxes& t) {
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
       [](TextBoxes& t) {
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
       [](TextBoxes& t) {
         open_layouts_name(t);
         t.type("ab");
         t.press(SDL_SCANCODE_HOME);
         t.paste(std::string(80, 'q'));
       },
       "layout_preset_name", held_layout_name, "name", std::string(30, 'q') + "ab"},
      {"the_vip_name_of_the_dialog_opened_again",
       [](TextBoxes& t) {
         open_vip_name(t);
         t.type("Zed");
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_FALSE(t.app().game_lists.vip.add_vip_name.has_value());
         open_vip_name(t);
       },
       "add_vip_name", held_vip_name, "", "x"},
      {"the_vip_name_after_a_paste_past_its_limit",
       [](TextBoxes& t) {
         open_vip_name(t);
         t.type("ab");
         t.paste(std::string(40, 'q'));
       },
       "add_vip_name", held_vip_name, "", "ab" + std::string(28, 'q')},
      {"the_npc_line_after_a_line_was_said",
       [](TextBoxes& t) {
         open_npc_line(t);
         t.type("hi");
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_TRUE(t.app().interaction.npc_windows.at(0).input.empty());
         t.driver().click("npc_chat");
       },
       "npc_chat", held_npc_line, "", "x"},
      {"the_chat_line_after_a_line_was_said",
       [](TextBoxes& t) {
         t.press(SDL_SCANCODE_RETURN);
         t.type("hello");
         t.press(SDL_SCANCODE_RETURN);
         t.press(SDL_SCANCODE_RETURN);
       },
       "chat_draft", held_chat_line, "", "x"},
      {"the_shop_search_cleared_by_its_button",
       [](TextBoxes& t) {
         open_lena_shop(t);
         t.driver().click("npc_shop_search");
         t.type("ham");
         t.driver().click("Clear");
         ASSERT_TRUE(t.app().interaction.npc_windows.at(0).shop->search.empty());
         t.driver().click("npc_shop_search");
       },
       "npc_shop_search", held_npc_search, "Search items", "x"},
      {"a_side_windows_opacity_rounded",
       [](TextBoxes& t) {
         ASSERT_NO_FATAL_FAILURE(t.right_click_title_bar(ui::kHotkeysWindow));
         t.ctrl_click("Opacity");
         ASSERT_NO_FATAL_FAILURE(put_in(t, "Opacity", "0.5555555555", "0.556"));
         t.ctrl_click("Opacity");
       },
       "Opacity", held_in_box, "", "0.5567", "7"},
      {"the_chats_opacity_rounded",
       [](TextBoxes& t) {
         ASSERT_NO_FATAL_FAILURE(t.right_click_title_bar(ui::kChatWindow));
         t.ctrl_click("Opacity");
         ASSERT_NO_FATAL_FAILURE(put_in(t, "Opacity", "0.5555555555", "0.56"));
         t.ctrl_click("Opacity");
       },
       "Opacity", held_in_box, "", "0.567", "7"},
      {"an_npc_shops_amount_clamped",
       [](TextBoxes& t) {
         open_lena_shop(t);
         t.driver().click("amount 0");
         t.driver().frame();
         ASSERT_NO_FATAL_FAILURE(put_in(t, "amount 0", "99999999999", "10000"));
         t.driver().click("amount 0");
         t.driver().frame();
       },
       "amount 0", held_in_box, "", "100007", "7", 5},
      {"the_move_count_slider_clamped",
       [](TextBoxes& t) {
         open_move_count_prompt(t);
         t.ctrl_click("move_amount_slider");
         // Enter would answer the dialog: a click beside the box ends the edit (and the amount's
         // field takes the keyboard back).
         ASSERT_NO_FATAL_FAILURE(put_in(t, "move_amount_slider", "999", "", "Move Objects"));
         ASSERT_TRUE(t.app().interaction.move_count_prompt.has_value());
         EXPECT_EQ(t.app().interaction.move_count_prompt->amount, 40);
         t.ctrl_click("move_amount_slider");
       },
       "move_amount_slider", held_in_box, "", "7", "7"},
      {"the_markets_duration_clamped",
       [](TextBoxes& t) {
         ASSERT_NO_FATAL_FAILURE(open_market_sell_tab(t));
         t.ctrl_click("market_duration");
         ASSERT_NO_FATAL_FAILURE(put_in(t, "market_duration", "45", "30 days"));
         t.ctrl_click("market_duration");
       },
       "market_duration", held_in_box, "", "307", "7"},
  };
  return all;
}

class FieldUndo : public TextBoxes, public ::testing::WithParamInterface<Case> {};

TEST_P(FieldUndo, undo_and_redo_never_act_on_text_the_program_changed) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.reach(*this));
  ASSERT_TRUE(active(c.label)) << "the box holds the keyboard";
  const std::string before = c.text(app());
  expect_shows(c, before);
  for (const int scancode : {SDL_SCANCODE_Z, SDL_SCANCODE_Z, SDL_SCANCODE_Y, SDL_SCANCODE_Y, SDL_SCANCODE_UNKNOWN}) {
    SCOPED_TRACE(scancode == SDL_SCANCODE_Z ? "undo" : scancode == SDL_SCANCODE_Y ? "redo" : "typed");
    if (scancode == SDL_SCANCODE_UNKNOWN) {
      type(c.typed);
    } else {
      press(scancode, {.ctrl = true});
    }
    ASSERT_TRUE(active(c.label)) << "the box still holds the keyboard";
    const std::string held = c.text(app());
    expect_shows(c, held);
    if (scancode != SDL_SCANCODE_UNKNOWN) {
      EXPECT_EQ(held, before) << "nothing of the forgotten edits comes back";
    }
  }
  EXPECT_EQ(c.text(app()), c.expected);
}

// A box that takes the keyboard back with the text it left goes on with its history, also with a
// letter typed in the very frame it is clicked.
struct KeptHistory {
  const char* name;
  // Brings the box on the screen, empty.
  std::function<void(TextBoxes&)> open;
  const char* label;
  std::function<std::string(App&)> text;
};

class KeptHistoryBoxes : public TextBoxes, public ::testing::WithParamInterface<KeptHistory> {};

TEST_P(KeptHistoryBoxes, a_box_taking_the_keyboard_back_with_its_text_keeps_its_history) {
  const KeptHistory& box = GetParam();
  ASSERT_NO_FATAL_FAILURE(box.open(*this));
  driver().click(box.label);
  type("ab");
  ASSERT_EQ(box.text(app()), "ab");
  // A click just below the box, in its window, takes the keyboard away.
  const test::WidgetRect rect = driver().widget(box.label);
  driver().click_at(ImVec2(rect.min.x + 2.0f, rect.max.y + 3.0f));
  driver().frame(2);
  ASSERT_FALSE(active(box.label)) << "the click took the keyboard away";

  // Taken back with a click, and "c" typed as the button goes down.
  driver().move_pointer(rect.centre().x, rect.centre().y);
  driver().frame();
  driver().pointer_down();
  driver().type_text("c");
  driver().frame();
  driver().pointer_up();
  driver().frame(2);
  ASSERT_TRUE(active(box.label));
  EXPECT_EQ(box.text(app()), "abc");
  for (const auto& [scancode, after] : std::vector<std::pair<int, std::string>>{{SDL_SCANCODE_Z, "ab"},
                                                                                {SDL_SCANCODE_Z, "a"},
                                                                                {SDL_SCANCODE_Y, "ab"},
                                                                                {SDL_SCANCODE_Y, "abc"},
                                                                                {SDL_SCANCODE_Z, "ab"}}) {
    press(scancode, {.ctrl = true});
    EXPECT_EQ(box.text(app()), after);
    EXPECT_EQ(drawn_in(box.label), after);
  }
  type("d");
  EXPECT_EQ(box.text(app()), "abd");
  press(SDL_SCANCODE_Y, {.ctrl = true});
  EXPECT_EQ(box.text(app()), "abd") << "a new edit ends what could be redone";
}

// A word typed on a slowed client right after the Enter that says a line: the NPC's line lets go of
// the keyboard and asks for it back, and what is typed meanwhile is kept for it and typed into it
// later, behind a Ctrl that reached the toolkit at once. The word is typed as it was typed, without
// Ctrl, and the Ctrl+Z after it undoes as the toolkit undoes typed text. (The chat line takes what is
// typed after the Enter that turns it on by another way, which keeps the keys' order.)
struct SaidLine {
  const char* name;
  // Brings the line on the screen, with what it holds before the Enter.
  std::function<void(TextBoxes&)> open;
  const char* label;
  std::function<std::string(App&)> text;
  // What the Enter sends.
  std::vector<std::string> said;
};

class LinesSaid : public TextBoxes, public ::testing::WithParamInterface<SaidLine> {};

TEST_P(LinesSaid, a_word_typed_as_a_line_is_said_keeps_its_letters_and_history_behind_a_later_ctrl) {
  const SaidLine& line = GetParam();
  ASSERT_NO_FATAL_FAILURE(line.open(*this));
  sent();
  // One batch of input: the line said and the word begun; then the word ended and Ctrl+Z in the next.
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().type_text("wo");
  driver().frame();
  driver().type_text("rd");
  driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
  driver().press_key(SDL_SCANCODE_Z, {.ctrl = true});
  driver().key_up(SDL_SCANCODE_LCTRL);
  // The texts the line held, frame by frame, each once.
  std::vector<std::string> held;
  for (int frame = 0; frame < 12; ++frame) {
    driver().frame();
    if (held.empty() || held.back() != line.text(app())) held.push_back(line.text(app()));
  }
  EXPECT_EQ(sent(), line.said);
  ASSERT_TRUE(active(line.label)) << "the line holds the keyboard";
  const std::string shown = ::testing::PrintToString(held);
  ASSERT_GE(held.size(), 2u) << shown;
  EXPECT_EQ(held[held.size() - 2], "word") << "the word shows whole before the undo: " << shown;
  EXPECT_EQ(held.back(), "wor") << "the undo takes back the last letter typed: " << shown;
  EXPECT_EQ(drawn_in(line.label), "wor");
  press(SDL_SCANCODE_Y, {.ctrl = true});
  EXPECT_EQ(line.text(app()), "word") << "the redo brings it back";
  EXPECT_EQ(drawn_in(line.label), "word");
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), std::vector<std::string>{"say word"});
}

INSTANTIATE_TEST_SUITE_P(Lines, LinesSaid,
                         ::testing::Values(SaidLine{"the_npc_line",
                                                    [](TextBoxes& t) {
                                                      open_npc_line(t);
                                                      ASSERT_TRUE(t.active("npc_chat"));
                                                      t.type("hi");
                                                    },
                                                    "npc_chat",
                                                    held_npc_line,
                                                    {"say hi"}}),
                         [](const ::testing::TestParamInfo<SaidLine>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeptHistoryBoxes,
    ::testing::Values(KeptHistory{"the_shop_search", open_lena_shop, "npc_shop_search", held_npc_search},
                      KeptHistory{"the_vip_name",
                                  [](TextBoxes& t) {
                                    t.app().game_lists.vip.add_vip_name = std::string();
                                    t.driver().frame(2);
                                  },
                                  "add_vip_name", held_vip_name}),
    [](const ::testing::TestParamInfo<KeptHistory>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Fields, FieldUndo, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Ctrl held after a word that the NPC's line takes later, its letters kept for it: the word is typed
// into the line without Ctrl, as it was typed, and from the next frame on Ctrl is held again as it
// is. A right click on the world with Ctrl still down, no key read in between, opens the world's
// menu. The word either follows the Enter that says a line (the Ctrl is read while the line waits
// for the keyboard, and kept behind the word), or was typed, Ctrl held after it, in the frame before
// the NPC's window opened (its line takes the word; the Ctrl had gone to the toolkit before).
struct WordThenCtrl {
  const char* name;
  // Types the word, holds Ctrl, and runs the frames until the line holds the word.
  std::function<void(TextBoxes&)> type_word_then_ctrl;
};

class KeptWordThenCtrlClick : public TextBoxes, public ::testing::WithParamInterface<WordThenCtrl> {};

TEST_P(KeptWordThenCtrlClick, a_ctrl_click_after_the_kept_word_is_typed_acts_with_ctrl) {
  ASSERT_NO_FATAL_FAILURE(GetParam().type_word_then_ctrl(*this));
  driver().frame(6);
  ASSERT_TRUE(active("npc_chat"));
  ASSERT_EQ(held_npc_line(app()), "wo") << "the word is typed as it was typed, without Ctrl";

  // A tile of the world that no window covers.
  const std::array<float, 4>& view = app().game_frame.view.view_rect;
  const ImVec2 tile(view[0] + view[2] * 0.4f, view[1] + view[3] * 0.23f);
  driver().move_pointer(tile.x, tile.y);
  driver().frame();
  ASSERT_EQ(ImGui::GetCurrentContext()->HoveredWindow, ImGui::FindWindowByName("Game###game_viewport_window"));
  driver().click_at(tile, 1);
  EXPECT_TRUE(app().interaction.open_context_menu.has_value()) << "Ctrl and a right click open the world's menu";
  driver().key_up(SDL_SCANCODE_LCTRL);
  driver().frame(2);
  EXPECT_EQ(held_npc_line(app()), "wo");
}

INSTANTIATE_TEST_SUITE_P(Words, KeptWordThenCtrlClick,
                         ::testing::Values(WordThenCtrl{"after_the_enter_that_says_a_line",
                                                        [](TextBoxes& t) {
                                                          open_npc_line(t);
                                                          ASSERT_TRUE(t.active("npc_chat"));
                                                          t.type("hi");
                                                          t.driver().press_key(SDL_SCANCODE_RETURN);
                                                          t.driver().type_text("wo");
                                                          t.driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
                                                        }},
                                           WordThenCtrl{"before_the_npcs_window_opened",
                                                        [](TextBoxes& t) {
                                                          t.driver().type_text("wo");
                                                          t.driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
                                                          t.driver().frame();
                                                          open_npc_line(t);
                                                        }}),
                         [](const ::testing::TestParamInfo<WordThenCtrl>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
