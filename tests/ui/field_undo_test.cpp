// The rule that keeps every text box's undo record in step with its text, on a plain toolkit text
// box of the headless driver (whose context has the rule, as the program's has): a record made on
// another text acts nowhere, a box taking the keyboard back with its text goes on with its history,
// and a history past the record's sizes (99 steps, 999 stored characters) stays whole and in bounds.

#include "ui/field_undo.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/ui/test_window.hpp"
#include "ui/item_rects.hpp"

namespace kavra::ui {
namespace {

class BoxUndoRule : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show([this] {
      ImGui::InputText("##box", &text);
      note_item("box");
      ImGui::Button("elsewhere");
      note_item("elsewhere");
    });
    window.driver.frame(2);
  }

  // The toolkit takes one press of a key a frame: the letters of `letters` differ.
  void type(std::string_view letters) {
    window.driver.type_text(letters);
    window.driver.frame(static_cast<int>(letters.size()) + 2);
  }
  void ctrl(int scancode) {
    window.driver.key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    window.driver.press_key(scancode, {.ctrl = true});
    window.driver.key_up(SDL_SCANCODE_LCTRL);
    window.driver.frame(2);
  }
  // A click at the end of the box (past its text) with `letters` typed as the button goes down.
  void click_box_typing(std::string_view letters) {
    const test::WidgetRect box = window.driver.widget("box");
    window.driver.move_pointer(box.max.x - 4.0f, box.centre().y);
    window.driver.frame();
    window.driver.pointer_down();
    window.driver.type_text(letters);
    window.driver.frame();
    window.driver.pointer_up();
    window.driver.frame(2);
    ASSERT_TRUE(window.driver.is_active("box"));
  }

  TestWindow window;
  std::string text;
};

TEST_F(BoxUndoRule, a_record_made_on_another_text_acts_nowhere) {
  window.driver.click("box");
  type("hello");
  window.driver.click("elsewhere");
  text = "x";
  window.driver.frame();
  window.driver.click("box");
  ASSERT_TRUE(window.driver.is_active("box"));
  for (const int scancode : {SDL_SCANCODE_Z, SDL_SCANCODE_Z, SDL_SCANCODE_Y, SDL_SCANCODE_Y}) {
    ctrl(scancode);
    EXPECT_EQ(text, "x");
  }
  type("y");
  EXPECT_EQ(text, "xy");
}

TEST_F(BoxUndoRule, the_same_text_taken_back_keeps_its_history_behind_the_keys_of_the_taking_frame) {
  window.driver.click("box");
  type("ab");
  window.driver.click("elsewhere");
  ASSERT_NO_FATAL_FAILURE(click_box_typing("c"));
  EXPECT_EQ(text, "abc");
  for (const auto& [scancode, after] :
       {std::pair{SDL_SCANCODE_Z, "ab"}, std::pair{SDL_SCANCODE_Z, "a"}, std::pair{SDL_SCANCODE_Z, ""},
        std::pair{SDL_SCANCODE_Y, "a"}, std::pair{SDL_SCANCODE_Y, "ab"}, std::pair{SDL_SCANCODE_Y, "abc"}}) {
    ctrl(scancode);
    EXPECT_EQ(text, after);
  }
}

TEST_F(BoxUndoRule, a_history_past_the_records_steps_keeps_its_newest_steps) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  window.driver.click("box");
  // 130 letters, a step each: the record keeps the newest 99.
  for (int i = 0; i < 5; ++i) type(alphabet);
  const std::string typed = text;
  ASSERT_EQ(typed.size(), 130u);
  window.driver.click("elsewhere");
  // 26 steps in the taking frame leave room for the newest 73 of the 99 kept.
  ASSERT_NO_FATAL_FAILURE(click_box_typing(alphabet));
  ASSERT_EQ(text, typed + alphabet);
  for (int i = 0; i < 26; ++i) ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, typed);
  for (int i = 0; i < 80; ++i) ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, typed.substr(0, 130 - 73));
  for (int i = 0; i < 73 + 26; ++i) ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(text, typed + alphabet);
}

TEST_F(BoxUndoRule, a_history_past_the_records_stored_characters_stays_in_bounds) {
  text = std::string(600, 'q');
  window.driver.frame();
  window.driver.click("box");
  // The deletion stores its 600 characters.
  ctrl(SDL_SCANCODE_A);
  window.driver.press_key(SDL_SCANCODE_DELETE);
  window.driver.frame(2);
  ASSERT_EQ(text, "");
  window.driver.click("elsewhere");
  window.driver.clipboard = std::string(500, 'p');
  ASSERT_NO_FATAL_FAILURE(click_box_typing(""));
  ctrl(SDL_SCANCODE_V);
  ASSERT_EQ(text, std::string(500, 'p'));
  // Deleting 500 more makes the toolkit drop the oldest steps for room, the kept ones first.
  ctrl(SDL_SCANCODE_A);
  window.driver.press_key(SDL_SCANCODE_DELETE);
  window.driver.frame(2);
  ASSERT_EQ(text, "");
  ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, std::string(500, 'p'));
  ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, "");
  ctrl(SDL_SCANCODE_Z);
  ctrl(SDL_SCANCODE_Y);
  ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(text, "");
}

// A box marked as a password's, with its password flag or without it (shown), leaves no piece of
// its text behind in the toolkit's state or the rule's memory once it lets go of the keyboard:
// whether another box takes the state over with a text shorter or longer than the password, or no
// box does; with a password past the toolkit's first buffers and the undo record's store (the
// wipes stay within the buffers: ASan).
TEST(PasswordBox, leaves_no_piece_of_its_text_behind_whichever_box_takes_the_state_over) {
  struct Case {
    std::size_t password;
    std::size_t other;
    bool masked;
    const char* then;  // the widget clicked to leave the password's box
  };
  for (const Case& c : {Case{3, 400, true, "other"}, Case{1200, 3, true, "other"}, Case{1200, 3, false, "other"},
                        Case{40, 0, true, "elsewhere"}, Case{40, 0, false, "elsewhere"}}) {
    SCOPED_TRACE(std::to_string(c.password) + " against " + std::to_string(c.other) + " then " + c.then +
                 (c.masked ? ", masked" : ", shown"));
    TestWindow window;
    std::string secret;
    std::string other(c.other, 'a');
    window.show([&] {
      mark_password_box(ImGui::GetID("##secret"));
      ImGui::InputText("##secret", &secret, c.masked ? ImGuiInputTextFlags_Password : 0);
      note_item("secret");
      ImGui::InputText("##other", &other);
      note_item("other");
      ImGui::Button("elsewhere");
      note_item("elsewhere");
    });
    for (std::size_t i = 0; i < c.password; ++i) secret += "qzjv"[i % 4];
    window.driver.frame(2);
    window.driver.click("secret");
    ASSERT_TRUE(window.driver.is_active("secret"));
    // All of it deleted, so the record stores it, then a word typed.
    window.driver.key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    window.driver.press_key(SDL_SCANCODE_A, {.ctrl = true});
    window.driver.key_up(SDL_SCANCODE_LCTRL);
    window.driver.frame(2);
    window.driver.press_key(SDL_SCANCODE_DELETE);
    window.driver.frame(2);
    window.driver.type_text("kwy");
    window.driver.frame(5);
    ASSERT_EQ(secret, "kwy");
    window.driver.click(c.then);
    window.driver.frame(2);
    ASSERT_FALSE(window.driver.is_active("secret"));

    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiInputTextState& state = g.InputTextState;
    const BoxUndoMemory* rule = box_undo_memory(g);
    ASSERT_NE(rule, nullptr);
    const auto holds = [](const auto* data, int count, std::string_view piece) {
      for (int i = 0; data != nullptr && i + 1 < count; ++i) {
        if (static_cast<unsigned>(data[i]) == static_cast<unsigned char>(piece[0]) &&
            static_cast<unsigned>(data[i + 1]) == static_cast<unsigned char>(piece[1])) {
          return true;
        }
      }
      return false;
    };
    for (const std::string_view piece : {"qz", "zj", "jv", "kw", "wy"}) {
      SCOPED_TRACE(piece);
      EXPECT_FALSE(holds(state.TextW.Data, state.TextW.Capacity, piece));
      EXPECT_FALSE(holds(state.TextA.Data, state.TextA.Capacity, piece));
      EXPECT_FALSE(holds(state.InitialTextA.Data, state.InitialTextA.Capacity, piece));
      EXPECT_FALSE(holds(state.Stb.undostate.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT, piece));
      EXPECT_FALSE(holds(g.IO.InputQueueCharacters.Data, g.IO.InputQueueCharacters.Capacity, piece));
      EXPECT_FALSE(holds(rule->text.data(), static_cast<int>(rule->text.size()), piece));
      EXPECT_FALSE(holds(rule->undo.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT, piece));
      EXPECT_FALSE(holds(rule->scratch.data(), static_cast<int>(rule->scratch.size()), piece));
    }
    EXPECT_EQ(other, std::string(c.other, 'a')) << "the box that took the state keeps its text";
    // Both boxes still edit.
    window.driver.type_text("b");
    window.driver.frame(2);
    window.driver.click("secret");
    window.driver.type_text("c");
    window.driver.frame(2);
    EXPECT_EQ(secret, "kwyc");
    // Where the click put the cursor.
    EXPECT_EQ(std::ranges::count(other, 'b'), std::string_view(c.then) == "other" ? 1 : 0);
  }
}

// Kept steps that deleted 300 and then 400 characters, in front of a new step that deleted 500: only
// the newest kept step has room beside it, its characters moved to the start of the store.
TEST(PutKeptUndoInFront, as_many_of_the_newest_kept_steps_as_the_stored_characters_have_room_for) {
  ImStb::StbUndoState kept{};
  kept.undo_point = 2;
  kept.undo_rec[0] = {0, 300, 0, 0};
  kept.undo_rec[1] = {0, 400, 0, 300};
  std::fill_n(kept.undo_char, 300, ImWchar('a'));
  std::fill_n(kept.undo_char + 300, 400, ImWchar('b'));
  kept.undo_char_point = 700;
  kept.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  kept.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;

  ImStb::StbUndoState now{};
  now.undo_point = 1;
  now.undo_rec[0] = {0, 500, 0, 0};
  std::fill_n(now.undo_char, 500, ImWchar('c'));
  now.undo_char_point = 500;
  now.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  now.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;

  put_kept_undo_in_front(now, kept);
  ASSERT_EQ(now.undo_point, 2);
  EXPECT_EQ(now.undo_char_point, 900);
  EXPECT_EQ(now.undo_rec[0].insert_length, 400);
  EXPECT_EQ(now.undo_rec[0].char_storage, 0);
  EXPECT_EQ(now.undo_rec[1].insert_length, 500);
  EXPECT_EQ(now.undo_rec[1].char_storage, 400);
  EXPECT_EQ(now.undo_char[0], 'b');
  EXPECT_EQ(now.undo_char[399], 'b');
  EXPECT_EQ(now.undo_char[400], 'c');
  EXPECT_EQ(now.undo_char[899], 'c');
  EXPECT_EQ(now.redo_point, STB_TEXTEDIT_UNDOSTATECOUNT);
}

}  // namespace
}  // namespace kavra::ui
