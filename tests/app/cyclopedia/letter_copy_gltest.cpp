// What a player copies from a letter is the letter's own text: whole frames of the program in the game
// at 1280 × 720, the server's letter opened by the session's event, the player's click, Ctrl+A and
// Ctrl+C as SDL events, and the system's clipboard read after. A letter to read is shown broken into
// rows at its box's width; how it is broken is no part of what is copied.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cyclopedia/text_window.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/letter_driver.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/app/frame/text_box_driver.hpp"

namespace kavra::app {
namespace {

// Seventy words in one paragraph: the box breaks it into several rows.
std::string seventy_words() {
  constexpr std::string_view k_words[] = {"morning", "letter", "bright", "lantern", "river", "mill", "baker", "vale"};
  std::string text;
  for (std::size_t i = 0; i < 70; ++i) {
    if (i > 0) text += ' ';
    text += k_words[i % std::size(k_words)];
  }
  return text;
}

struct LetterCase {
  std::string name;
  std::string text;
  bool writable = false;
};

void PrintTo(const LetterCase& c, std::ostream* out) { *out << c.name; }

class LetterCopy : public testing::TextBoxDriver, public ::testing::WithParamInterface<LetterCase> {
 protected:
  void SetUp() override {
    testing::TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }
};

TEST_P(LetterCopy, select_all_and_copy_puts_the_letters_own_text_on_the_clipboard) {
  const LetterCase& c = GetParam();
  session().events.send(net::ev::TextWindow{c.text, "Guard", "today", 42, 100, 0xFFFF, c.writable});
  driver().frame(3);
  ASSERT_TRUE(app().extra_windows.text_window.has_value()) << "the letter is open";
  SDL_SetClipboardText("nothing copied yet");

  driver().click("text_window_text");
  driver().frame(2);
  press_with_ctrl(SDL_SCANCODE_A);
  press_with_ctrl(SDL_SCANCODE_C);

  char* copied = SDL_GetClipboardText();
  ASSERT_NE(copied, nullptr);
  const std::string clipboard(copied);
  SDL_free(copied);
  EXPECT_EQ(clipboard.size(), c.text.size());
  EXPECT_TRUE(clipboard == c.text) << "the clipboard holds " << clipboard.substr(0, 120);
}

INSTANTIATE_TEST_SUITE_P(LetterCopy, LetterCopy,
                         ::testing::Values(LetterCase{"words_to_read", seventy_words(), false},
                                           LetterCase{"one_long_word_to_read", std::string(65000, 'R'), false},
                                           LetterCase{"words_to_write", seventy_words(), true}),
                         [](const ::testing::TestParamInfo<LetterCase>& info) { return info.param.name; });

// A part of a letter to read, selected with Shift and the arrows, Home, End or Down, copies the
// letter's own bytes for exactly the characters highlighted: at every row's edge, across empty rows,
// whichever line breaks the letter has, with a byte that starts no character and with a letter that
// keeps a mark of its own after its accents are joined to it.
struct PartCase {
  std::string name;
  std::string text;
  // After a click into the box and Ctrl+Home.
  std::vector<testing::Stroke> keys;
  std::string copied;
  // Sent as the session's event rather than as the server's message, which takes a text that is not
  // UTF-8 for Latin-1.
  bool as_event = false;
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.name; }

class LetterPartCopy : public testing::LetterDriver, public ::testing::WithParamInterface<PartCase> {};

TEST_P(LetterPartCopy, a_selected_part_copies_the_letters_bytes_for_exactly_the_highlighted_characters) {
  const PartCase& c = GetParam();
  if (c.as_event) {
    session().events.send(net::ev::TextWindow{c.text, "Guard", "today", 42, 100, 0, false});
    driver().frame(3);
  } else {
    deliver(testing::letter_message(c.text, 0));
  }
  ASSERT_TRUE(app().extra_windows.text_window.has_value()) << "the letter is open";
  ASSERT_FALSE(app().extra_windows.text_window->writable);
  SDL_SetClipboardText("nothing copied yet");

  driver().click("text_window_text");
  driver().frame(2);
  press_with_ctrl(SDL_SCANCODE_HOME);
  for (const testing::Stroke& key : c.keys) {
    if (key.modifiers.shift) driver().key_down(SDL_SCANCODE_LSHIFT, {.shift = true});
    driver().press_key(key.scancode, key.modifiers);
    if (key.modifiers.shift) driver().key_up(SDL_SCANCODE_LSHIFT);
    driver().frame(2);
  }
  press_with_ctrl(SDL_SCANCODE_C);
  EXPECT_EQ(clipboard(), c.copied);
}

std::vector<PartCase> part_cases() {
  const testing::Stroke down = testing::key(SDL_SCANCODE_DOWN);
  const testing::Stroke end = testing::key(SDL_SCANCODE_END);
  const testing::Stroke right = testing::key(SDL_SCANCODE_RIGHT);
  const testing::Stroke shift_right = testing::key(SDL_SCANCODE_RIGHT, {.shift = true});
  const testing::Stroke shift_left = testing::key(SDL_SCANCODE_LEFT, {.shift = true});
  const testing::Stroke shift_down = testing::key(SDL_SCANCODE_DOWN, {.shift = true});
  const testing::Stroke shift_end = testing::key(SDL_SCANCODE_END, {.shift = true});
  std::vector<PartCase> cases;
  const std::pair<std::string, std::string> breaks[] = {{"cr_lf", "\r\n"}, {"lf", "\n"}, {"cr", "\r"}};
  for (const auto& [name, br] : breaks) {
    // Row 3 is empty.
    const std::string letter = "Alpha line" + br + "Bravo line" + br + br + "Delta line" + br + "end";
    cases.push_back({name + "_the_break_after_row_two", letter, {down, end, shift_right}, br});
    cases.push_back({name + "_row_two_down_to_row_three", letter, {down, shift_down}, "Bravo line" + br});
    cases.push_back({name + "_the_break_before_row_four", letter, {down, down, down, shift_left}, br});
    cases.push_back(
        {name + "_row_two_down_across_the_empty_row", letter, {down, shift_down, shift_down}, "Bravo line" + br + br});
    cases.push_back({name + "_row_one_to_its_end", letter, {shift_end}, "Alpha line"});
    // A lead byte with no character after it, before the line break.
    const std::string broken = "abc\xC3" + br + "def";
    cases.push_back({name + "_the_row_after_a_broken_byte", broken, {down, shift_end}, "def", true});
    cases.push_back({name + "_a_row_ending_in_a_broken_byte", broken, {shift_end}, "abc\xC3", true});
    cases.push_back({name + "_a_broken_byte_and_its_break", broken, {shift_down}, "abc\xC3" + br, true});
  }
  // "e" with a dot below, a circumflex and an acute: the first two join it ("ệ"), the acute stands on
  // it as a mark of its own.
  const std::string marks = "Xe\u0323\u0302\u0301Y";
  cases.push_back({"the_letter_a_mark_stands_on", marks, {right, shift_right}, "e\u0323\u0302"});
  cases.push_back({"the_mark_of_its_own", marks, {right, right, shift_right}, "\u0301"});
  cases.push_back({"the_letter_with_its_mark", marks, {right, shift_right, shift_right}, "e\u0323\u0302\u0301"});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Parts, LetterPartCopy, ::testing::ValuesIn(part_cases()),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kavra::app
