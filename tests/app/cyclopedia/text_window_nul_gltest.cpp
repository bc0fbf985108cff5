// A letter that holds a NUL, as the server sends it: the box shows the whole text, the NUL as
// U+FFFD drawn as a sign of its own, OK sends what the box shows, and a copy of a letter to read
// holds its text past the NUL. Whole frames of the program in the game at 1280 × 720, the server's
// message read by the program's dispatcher, keys and clicks as SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/cyclopedia/letter_driver.hpp"

namespace kavra::app::letter_nul_test {
namespace {

// "Raid at nine", a NUL and "Secret part here": 29 bytes.
const std::string k_letter = std::string("Raid at nine") + '\0' + "Secret part here";

using Letter = testing::LetterDriver;

TEST_F(Letter, a_writable_letter_shows_the_text_past_its_nul_and_ok_sends_what_it_shows) {
  deliver(testing::letter_message(k_letter, 999));
  ASSERT_TRUE(app().extra_windows.text_window.has_value());
  ASSERT_TRUE(app().extra_windows.text_window->writable);
  EXPECT_EQ(lines_in_the_box(), std::vector<std::string>{"Raidatnine\uFFFDSecretparthere"});

  press(SDL_SCANCODE_END);
  type("!");
  EXPECT_EQ(lines_in_the_box(), std::vector<std::string>{"Raidatnine\uFFFDSecretparthere!"});
  driver().click("OK");
  driver().frame(2);
  EXPECT_EQ(written(), std::vector<std::string>{"Raid at nine\uFFFDSecret part here!"});
  EXPECT_FALSE(app().extra_windows.text_window.has_value()) << "OK closes the letter once its text is sent";
}

TEST_F(Letter, a_letter_to_read_shows_and_copies_its_text_past_its_nul) {
  deliver(testing::letter_message(k_letter, 0));
  ASSERT_TRUE(app().extra_windows.text_window.has_value());
  ASSERT_FALSE(app().extra_windows.text_window->writable);
  EXPECT_EQ(lines_in_the_box(), std::vector<std::string>{"Raidatnine\uFFFDSecretparthere"});

  SDL_SetClipboardText("nothing copied yet");
  driver().click("text_window_text");
  driver().frame(2);
  press_with_ctrl(SDL_SCANCODE_A);
  press_with_ctrl(SDL_SCANCODE_C);
  // The clipboard takes no NUL: it holds the sign the box shows for it.
  EXPECT_EQ(clipboard(), "Raid at nine\uFFFDSecret part here");
}

}  // namespace
}  // namespace kavra::app::letter_nul_test
