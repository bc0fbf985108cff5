// The event drain's chat and message steps: what reaches the chat and the speech bubbles, in and
// out of the game, and the texts that change the application's state.
#include "app/frame/chat_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/chat_model.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using net::SpeakType;
using testing::SessionTest;

// Puts a session in the game and drives the chat through the session's event queue and the drain,
// so the tests cover the whole path from a network event to the chat and bubbles.
class ChatEvents : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    // Differs from every speaker position used below, so a bubble placed at the player can be told
    // from one placed at a speaker.
    app.frame.player.position = {100, 200, 7};
  }
  // Drains after each event, so its effect is in place before the next event or check.
  void send(net::NetEventPayload payload) {
    game_session->events.send(std::move(payload));
    drain();
  }
  // Looks the HUD up anew on each call, so it follows a test that replaces app.screen. It
  // dereferences the result, so call it only while a game screen is up.
  ui::GameHud& hud() { return *screen_hud(app.screen); }
  ui::ChatState& chat() { return hud().chat_state; }
};

// Both speakers get a bubble, but the monster's words stay out of the Local lines.
TEST_F(ChatEvents, CreatureSpeechGoesToLocalAndABubbleAtTheSpeaker) {
  send(net::ev::CreatureSpeech{"Bo", "hello", {10, 11, 7}, SpeakType::Say});
  send(net::ev::CreatureSpeech{"Rat", "squeak", {12, 11, 7}, SpeakType::MonsterSay});
  ASSERT_EQ(chat().local_lines.size(), 1u);
  EXPECT_EQ(chat().local_lines[0].display, "Bo: hello");
  ASSERT_EQ(app.speech_texts.size(), 2u);
  EXPECT_EQ(app.speech_texts[0].speaker, "Bo");
  EXPECT_EQ(app.speech_texts[0].position, (core::Position{10, 11, 7}));
  EXPECT_EQ(app.speech_texts[1].speak_kind, static_cast<std::uint8_t>(SpeakType::MonsterSay));
}

TEST_F(ChatEvents, PrivateSpeechBubblesAtThePlayerBelowTheReportKinds) {
  struct Case {
    SpeakType kind;
    bool bubble;
  };
  // ReportChannel is the last kind here with a bubble and ReportAnswer the first without, so these
  // two rows hold the boundary.
  const std::vector<Case> cases = {{SpeakType::PrivateTo, true},
                                   {SpeakType::Broadcast, true},
                                   {SpeakType::ReportChannel, true},
                                   {SpeakType::ReportAnswer, false},
                                   {SpeakType::ReportContinue, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Bubbles add up across events, so the count below needs an empty list for each row.
    app.speech_texts.clear();
    send(net::ev::PrivateSpeech{"Bo", "psst", c.kind});
    ASSERT_EQ(app.speech_texts.size(), c.bubble ? 1u : 0u);
    if (c.bubble) {
      EXPECT_EQ(app.speech_texts[0].position, (core::Position{100, 200, 7}));
    }
  }
}

TEST_F(ChatEvents, AnIgnoredSenderLeavesNoLineAndNoBubble) {
  hud::ignore(chat(), "Bo");
  send(net::ev::PrivateSpeech{"Bo", "psst", SpeakType::PrivateTo});
  EXPECT_TRUE(chat().tabs.empty());
  EXPECT_TRUE(app.speech_texts.empty());
}

TEST_F(ChatEvents, ChannelAndReportEventsReachTheChat) {
  // The chat starts closed so that the opened channel has to show it.
  hud().chat.open = false;
  send(net::ev::ChannelOpened{"Trade", 5});
  EXPECT_TRUE(hud().chat.open);
  send(net::ev::ChannelSpeech{"Ana", "sell", 5, SpeakType::ChannelYellow});
  send(net::ev::PrivateChannelCreated{"Ana's", 9});
  send(net::ev::PrivateChatOpened{"Cy"});
  send(net::ev::ReportChannelOpened{3});
  // Two reports tell the two endings apart: removing Dee's takes her line out of the
  // rule-violations tab, while cancelling Eve's keeps her line and puts a notice in a tab of her
  // own.
  send(net::ev::ReportSpeech{"Dee", "bot", 0});
  send(net::ev::ReportSpeech{"Eve", "spam", 0});
  send(net::ev::ReportRemoved{"Dee"});
  send(net::ev::ReportCancelled{"Eve"});
  send(net::ev::ReportLocked{});
  send(net::ev::ChannelClosed{5});
  send(net::ev::ChannelList{{{"Help", 7}, {"Own", 0xFFFF}}});

  std::vector<std::string> names;
  for (const ui::ChatTab& tab : chat().tabs) names.push_back(tab.name);
  // Trade was opened first but is gone after ChannelClosed, so Ana's moves up to index 0; the
  // others stand in the order they were opened.
  EXPECT_EQ(names, (std::vector<std::string>{"Ana's", "Cy", "Rule Violations", "Eve", "Report Rule"}));
  EXPECT_EQ(std::get<ui::chat_tab::Channel>(chat().tabs[0].kind), (ui::chat_tab::Channel{9, true}));
  ASSERT_EQ(chat().tabs[2].lines.size(), 1u);
  EXPECT_EQ(chat().tabs[2].lines[0].display, "Eve: spam");
  EXPECT_EQ(chat().tabs[3].lines[0].display, "Eve has finished the request.");
  EXPECT_EQ(chat().tabs[4].lines[0].display, "Your request has been closed.");
  EXPECT_TRUE(chat().chat_on);
  ASSERT_TRUE(chat().channel_dialog.has_value());
  EXPECT_EQ(chat().channel_dialog->channels, (std::vector<ui::ChannelEntry>{{"Help", 7}, {"Own", 0xFFFF}}));
}

TEST_F(ChatEvents, OutsideTheGameChatEventsAreDroppedButBubblesStay) {
  app.screen = new_login_form("");
  send(net::ev::ChannelSpeech{"Ana", "sell", 5, SpeakType::ChannelYellow});
  send(net::ev::ChannelOpened{"Trade", 5});
  send(net::ev::TextMessage{"hello", 19});
  send(net::ev::CreatureSpeech{"Bo", "hi", {1, 1, 7}, SpeakType::Say});
  app.screen = GameScreen{};
  EXPECT_EQ(chat(), ui::ChatState{});
  // Bubbles are kept on the application rather than on the HUD, so speech is stored even with no
  // game screen.
  EXPECT_EQ(app.speech_texts.size(), 1u);
}

TEST_F(ChatEvents, LogoutRefusalsClearOnlyARequestedLogout) {
  struct Case {
    std::string text;
    bool requested;
    bool requested_after;
  };
  // The last row lacks the closing full stop and leaves the request standing: the text has to
  // match exactly. The third shows that a refusal without a request changes nothing.
  const std::vector<Case> cases = {
      {"You can not logout here.", true, false},
      {"You may not logout during or immediately after a fight!", true, false},
      {"You may not logout during or immediately after a fight!", false, false},
      {"You can not logout here", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app.logout_requested = c.requested;
    // The log grows from row to row, so each row is measured against its own starting count; every
    // text is logged, matched or not.
    const std::size_t lines = chat().server_log_lines.size();
    send(net::ev::TextMessage{c.text, 18});
    EXPECT_EQ(app.logout_requested, c.requested_after);
    EXPECT_EQ(chat().server_log_lines.size(), lines + 1);
  }
}

TEST_F(ChatEvents, TheDeathTextStartsTheHoldOnlyWhileLive) {
  send(net::ev::TextMessage{"You are dead", 19});
  EXPECT_FALSE(app.death_dialog_open);
  send(net::ev::TextMessage{"You are dead.", 19});
  EXPECT_TRUE(app.death_dialog_open);
  // Again during the hold: only the server message.
  send(net::ev::TextMessage{"You are dead.", 22});
  EXPECT_TRUE(app.death_dialog_open);
  EXPECT_EQ(hud().screen_messages[0]->text, "You are dead.");
  // All three texts reach the log, including the one without a full stop that did not open the
  // dialog.
  EXPECT_EQ(chat().server_log_lines.size(), 3u);
}

TEST_F(ChatEvents, ASessionsEndRenewsTheChatAndTheNextEntryEmptiesTheSlots) {
  hud::ignore(chat(), "Bo");
  send(net::ev::TextMessage{"status", 23});
  send(net::ev::PrivateSpeech{"Cy", "psst", SpeakType::PrivateTo});
  send(net::ev::Disconnected{"gone"});
  ASSERT_TRUE(app.reserved_hud.has_value());
  EXPECT_TRUE(app.reserved_hud->chat_state.tabs.empty());
  EXPECT_TRUE(hud::is_ignored(app.reserved_hud->chat_state, "Bo"));
  EXPECT_TRUE(app.reserved_hud->screen_messages[3].has_value());
  // The old session has ended, so send needs a new one before the entry event can be delivered.
  game_session = app.net->start_session();
  send(net::ev::EnteredWorld{5, {100, 100, 7}});
  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_FALSE(hud().screen_messages[3].has_value());
}

}  // namespace
}  // namespace kavra::app
