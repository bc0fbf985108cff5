// What a player copies from a letter is the letter's own text: whole frames of the program in the game
// at 1280 × 720, the server's letter opened by the session's event, the player's click, Ctrl+A and
// Ctrl+C as SDL events, and the system's clipboard read after. A letter to read is shown broken into
// rows at its box's width; how it is broken is no part of what is copied.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "app/cyclopedia/text_window.hpp"
#include "net/events.hpp"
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

}  // namespace
}  // namespace kavra::app
