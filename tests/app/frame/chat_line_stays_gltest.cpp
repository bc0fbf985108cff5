// Enter on a chat tab that sends nothing leaves the line as it is: a line typed on Local, the Chat
// moved to the Server Log or the rule-violations tab by the "next channel" key (Tab, or Ctrl+Tab bound
// to it), Enter there, and back on Local the line still shows and Enter says it. Whole frames of the
// program at 1280 × 800, keys as SDL events, the test's session standing for the server.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/frame/text_box_driver.hpp"
#include "ui/chat_types.hpp"
#include "ui/keybindings.hpp"

namespace kavra::app {
namespace {

struct StaysCase {
  const char* name;
  // Binds Ctrl+Tab to "next channel" in place of Tab.
  bool ctrl_tab;
  // Opens the rule-violations tab as the server does; else the Server Log is the tab that sends nothing.
  bool rule_violations;
};

void PrintTo(const StaysCase& c, std::ostream* out) { *out << c.name; }

class ChatLineStays : public testing::TextBoxDriver, public ::testing::WithParamInterface<StaysCase> {
 protected:
  void SetUp() override {
    TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
    if (GetParam().ctrl_tab) {
      hud().key_bindings[ui::KeyAction::NextChannel][0] = ui::KeyCombo{.ctrl = true, .key = ui::BindableKey::Tab};
    }
    if (GetParam().rule_violations) {
      session().events.send(net::ev::ReportChannelOpened{3});
      driver().frame(2);
      ASSERT_EQ(hud().chat_state.tabs.size(), 1u);
    }
    // The Chat shows Local.
    hud().chat_state.selected_tab = ui::kLocalTab;
    driver().frame(2);
    sent();
  }

  // The "next channel" key until the Chat shows the tab `tab`.
  void next_channel_to(std::size_t tab) {
    for (int n = 0; n < 4 && hud().chat_state.selected_tab != tab; ++n) {
      if (GetParam().ctrl_tab) {
        press_with_ctrl(SDL_SCANCODE_TAB);
      } else {
        press(SDL_SCANCODE_TAB);
      }
    }
    ASSERT_EQ(hud().chat_state.selected_tab, tab);
  }
};

TEST_P(ChatLineStays, enter_on_a_tab_that_sends_nothing_keeps_the_line_and_on_local_enter_says_it) {
  const std::size_t silent_tab = GetParam().rule_violations ? 2 : ui::kServerLogTab;
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(hud().chat_state.chat_on);
  type("hello");
  ASSERT_EQ(drawn_in("chat_draft"), "hello");

  ASSERT_NO_FATAL_FAILURE(next_channel_to(silent_tab));
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), std::vector<std::string>{}) << "the tab said something";
  EXPECT_EQ(drawn_in("chat_draft"), "hello") << "the line was cleared on the tab that sends nothing";

  ASSERT_NO_FATAL_FAILURE(next_channel_to(ui::kLocalTab));
  EXPECT_EQ(drawn_in("chat_draft"), "hello");
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), std::vector<std::string>{"say hello"});
  EXPECT_EQ(drawn_in("chat_draft"), "");
  EXPECT_FALSE(hud().chat_state.chat_on);
}

const StaysCase k_stays_cases[] = {
    {"server_log_by_tab", false, false},
    {"server_log_by_ctrl_tab", true, false},
    {"rule_violations_by_tab", false, true},
};

INSTANTIATE_TEST_SUITE_P(Tabs, ChatLineStays, ::testing::ValuesIn(k_stays_cases),
                         [](const ::testing::TestParamInfo<StaysCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
