// The rule that keeps every text box's undo history in step with its text, on a plain toolkit text
// box of the headless driver (whose context has the rule, as the program's has): a history made on
// another text acts nowhere, a box taking the keyboard back with its text goes on with its history,
// and a history past the toolkit's own record's sizes (99 steps, 999 stored characters) stays whole,
// also where it brings back a text longer than the toolkit's copy of the box's text has room for.

#include "ui/field_undo.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

TEST_F(BoxUndoRule, a_history_past_the_toolkits_steps_goes_back_to_the_start_and_forward_again) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  window.driver.click("box");
  // 130 letters, a step each, more than the toolkit's record has room for.
  for (int i = 0; i < 5; ++i) type(alphabet);
  const std::string typed = text;
  ASSERT_EQ(typed.size(), 130u);
  window.driver.click("elsewhere");
  // 26 steps more in the frames that take the keyboard back.
  ASSERT_NO_FATAL_FAILURE(click_box_typing(alphabet));
  ASSERT_EQ(text, typed + alphabet);
  for (int i = 0; i < 26; ++i) ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, typed);
  for (int i = 0; i < 130; ++i) ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, "");
  ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, "") << "nothing before the start";
  for (int i = 0; i < 130 + 26; ++i) ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(text, typed + alphabet);
  ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(text, typed + alphabet);
}

TEST_F(BoxUndoRule, edits_past_the_toolkits_stored_characters_are_undone_and_redone_whole) {
  const std::string qs(1600, 'q');
  const std::string ps(5000, 'p');
  text = qs;
  window.driver.frame();
  window.driver.click("box");
  // The deletion takes out 1,600 characters.
  ctrl(SDL_SCANCODE_A);
  window.driver.press_key(SDL_SCANCODE_DELETE);
  window.driver.frame(2);
  ASSERT_EQ(text, "");
  window.driver.click("elsewhere");
  window.driver.clipboard = ps;
  ASSERT_NO_FATAL_FAILURE(click_box_typing(""));
  ctrl(SDL_SCANCODE_V);
  ASSERT_EQ(text, ps);
  // Typed over all of it.
  ctrl(SDL_SCANCODE_A);
  type("n");
  ASSERT_EQ(text, "n");
  for (const std::string& after : {std::string(), ps, std::string(), qs}) {
    ctrl(SDL_SCANCODE_Z);
    EXPECT_EQ(text, after);
  }
  for (const std::string& after : {std::string(), ps, std::string(), std::string("n")}) {
    ctrl(SDL_SCANCODE_Y);
    EXPECT_EQ(text, after);
  }
}

// A history that brings back 5,000 characters into a box whose text is held in a smaller buffer than
// when they were pasted: the toolkit's copy grows to hold them (ASan checks the writes).
TEST_F(BoxUndoRule, a_redo_longer_than_the_toolkits_copy_of_the_text_grows_it) {
  const std::string ps(5000, 'p');
  window.driver.click("box");
  window.driver.clipboard = ps;
  ctrl(SDL_SCANCODE_V);
  ASSERT_EQ(text, ps);
  ctrl(SDL_SCANCODE_Z);
  ASSERT_EQ(text, "");
  window.driver.click("elsewhere");
  // The same empty text, in a buffer of a string's first size.
  text = std::string();
  text.shrink_to_fit();
  window.driver.frame();
  window.driver.click("box");
  ASSERT_TRUE(window.driver.is_active("box"));
  ASSERT_LT(GImGui->InputTextState.TextW.Size, 100);
  ctrl(SDL_SCANCODE_Y);
  EXPECT_EQ(text, ps);
  ctrl(SDL_SCANCODE_Z);
  EXPECT_EQ(text, "");
  ctrl(SDL_SCANCODE_Y);
  type("x");
  EXPECT_EQ(text, ps + "x");
}

// A box marked as a password's, with its password flag or without it (shown), has no history while it
// holds the keyboard, and leaves no piece of its text behind in the toolkit's state or the rule's
// memory once it lets go of the keyboard:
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
    // The box has no history, while it holds the keyboard too.
    const auto history_holds = [&](std::string_view piece) {
      const std::vector<ImWchar>& kept = rule->history.text();
      bool found = holds(kept.data(), static_cast<int>(kept.size()), piece);
      for (const BoxEdit& edit : rule->history.edits()) {
        found = found || holds(edit.removed.data(), static_cast<int>(edit.removed.size()), piece) ||
                holds(edit.inserted.data(), static_cast<int>(edit.inserted.size()), piece);
      }
      return found;
    };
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
    for (const std::string_view piece : {"qz", "zj", "jv", "kw", "wy"}) {
      EXPECT_FALSE(history_holds(piece)) << piece << " while the box holds the keyboard";
    }
    window.driver.click(c.then);
    window.driver.frame(2);
    ASSERT_FALSE(window.driver.is_active("secret"));

    for (const std::string_view piece : {"qz", "zj", "jv", "kw", "wy"}) {
      SCOPED_TRACE(piece);
      EXPECT_FALSE(holds(state.TextW.Data, state.TextW.Capacity, piece));
      EXPECT_FALSE(holds(state.TextA.Data, state.TextA.Capacity, piece));
      EXPECT_FALSE(holds(state.InitialTextA.Data, state.InitialTextA.Capacity, piece));
      EXPECT_FALSE(holds(state.Stb.undostate.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT, piece));
      EXPECT_FALSE(holds(g.IO.InputQueueCharacters.Data, g.IO.InputQueueCharacters.Capacity, piece));
      EXPECT_FALSE(history_holds(piece));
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

}  // namespace
}  // namespace kavra::ui
