// The logout and quit questions take the keyboard until they are answered: with the chat line on and
// a text typed in it, Ctrl+Q (or Ctrl+L) asks, and letters, Space and Backspace typed while the
// question is up go nowhere, neither into the line nor to the game; after "No" the line takes what
// is typed again and Enter says the line as it stood. Whole frames of the program at 1280 × 800, keys
// and clicks as SDL events, the test's session standing for the server.

#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/shell/app_state.hpp"
#include "tests/app/frame/text_box_driver.hpp"

namespace kavra::app {
namespace {

struct QuestionCase {
  const char* name;
  int key;  // pressed with Ctrl
  // The keys typed while the question is up reach the program with the one that asks, before a frame.
  bool with_the_question_key;
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class QuestionTakesKeys : public testing::TextBoxDriver, public ::testing::WithParamInterface<QuestionCase> {
 protected:
  void SetUp() override {
    TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
    sent();
  }

  bool question_up() { return app().quit_confirm_open || app().logout_confirm_open; }
};

TEST_P(QuestionTakesKeys, keys_typed_while_the_question_is_up_reach_neither_the_chat_line_nor_the_game) {
  const QuestionCase& c = GetParam();
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(hud().chat_state.chat_on);
  type("ab");
  ASSERT_EQ(drawn_in("chat_draft"), "ab");

  driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
  driver().press_key(c.key, {.ctrl = true});
  driver().key_up(SDL_SCANCODE_LCTRL);
  if (!c.with_the_question_key) {
    driver().frame(3);
    ASSERT_TRUE(question_up()) << "no question asked";
  }
  driver().type_text("xy z");
  driver().press_key(SDL_SCANCODE_BACKSPACE);
  driver().frame(8);
  ASSERT_TRUE(question_up()) << "the keys answered the question";
  EXPECT_EQ(hud().chat_state.draft, "ab");
  EXPECT_EQ(drawn_in("chat_draft"), "ab") << "the keys went into the line behind the question";
  EXPECT_EQ(sent(), std::vector<std::string>{});

  driver().click("No");
  driver().frame(3);
  ASSERT_FALSE(question_up());
  EXPECT_FALSE(app().quit);
  type("c");
  EXPECT_EQ(drawn_in("chat_draft"), "abc");
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), std::vector<std::string>{"say abc"});
}

const QuestionCase k_question_cases[] = {
    {"quit", SDL_SCANCODE_Q, false},
    {"logout", SDL_SCANCODE_L, false},
    {"quit_with_the_keys_in_its_frame", SDL_SCANCODE_Q, true},
};

INSTANTIATE_TEST_SUITE_P(Questions, QuestionTakesKeys, ::testing::ValuesIn(k_question_cases),
                         [](const ::testing::TestParamInfo<QuestionCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
