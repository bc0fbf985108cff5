// What a typed line asks the server for, by its prefix and the shown tab, and browsing the lines
// sent before.
#include "app/hud/chat_input.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/hud/chat_model.hpp"
#include "core/text.hpp"

namespace kavra::app::hud {
namespace {

using net::SpeakType;

// The Local tab with Bob's private tab missing; channel 9 ("Trade"), a report conversation with
// Cy, the own report and the rule violations made by the case's set-up.
struct SendCase {
  std::string name;
  // Runs on a fresh ChatState before the draft is filled in, to choose the tab or mode the line is
  // sent from.
  std::function<void(ui::ChatState&)> setup;
  std::string draft;
  // Empty when the line asks the server for nothing; in those cases the draft stays as typed and
  // the history gets no entry.
  std::optional<UiIntent> request;
  std::string draft_after;
  std::size_t history_after;
};

// Opening the tab also selects it, so the draft is then sent from channel 9. The window is a
// throwaway that the call needs as an argument.
void show_channel(ui::ChatState& chat) {
  ui::HudWindow window;
  open_channel_tab(chat, window, 9, "Trade", false);
}

// Runs the table below, one fresh state per case. Prefixes that lack a part fall through to plain
// speech: "*Bob*" has no text, so it is said whole, and "#cword" lacks the space after "#c", so it
// goes to the channel unchanged.
TEST(SendChatInput, ByPrefixAndShownTab) {
  const auto local = [](ui::ChatState&) {};
  const auto report = [](ui::ChatState& chat) { select_tab(chat, report_tab(chat)); };
  const std::vector<SendCase> cases = {
      {"private", local, "*Bob* hello", intent::Say{SpeakType::PrivateTo, "Bob", "hello"}, "", 1},
      {"private red", local, " @ Bob @ hi ", intent::Say{SpeakType::PrivateRed, "Bob", "hi"}, "", 1},
      {"private without text", local, "*Bob*", intent::Say{SpeakType::Say, std::nullopt, "*Bob*"}, "", 1},
      {"private without name", local, "* *x", intent::Say{SpeakType::Say, std::nullopt, "* *x"}, "", 1},
      {"whisper prefix", local, "#w  psst ", intent::Say{SpeakType::Whisper, std::nullopt, "psst"}, "", 1},
      {"broadcast prefix", local, "#b all", intent::Say{SpeakType::Broadcast, std::nullopt, "all"}, "", 1},
      {"local yell mode", [](ui::ChatState& c) { c.speak_mode = ui::SpeakMode::Yell; }, "hey",
       intent::Say{SpeakType::Yell, std::nullopt, "hey"}, "", 1},
      {"private tab", [](ui::ChatState& c) { select_tab(c, tab_for(c, "Al")); }, "yo",
       intent::Say{SpeakType::PrivateTo, "Al", "yo"}, "", 1},
      {"channel yell prefix", show_channel, "#y word", intent::Say{SpeakType::Yell, std::nullopt, "word"}, "", 1},
      {"channel bare prefix", show_channel, "#y", intent::SayOnChannel{SpeakType::ChannelYellow, 9, "#y"}, "", 1},
      {"channel red", show_channel, "#c  word ", intent::SayOnChannel{SpeakType::ChannelRed, 9, "word"}, "", 1},
      {"channel anonymous", show_channel, "#d x", intent::SayOnChannel{SpeakType::ChannelRedAnonymous, 9, "x"}, "", 1},
      {"channel glued", show_channel, "#cword", intent::SayOnChannel{SpeakType::ChannelYellow, 9, "#cword"}, "", 1},
      {"report first", report, "help", intent::Say{SpeakType::ReportChannel, std::nullopt, "help"}, "", 1},
      {"report later",
       [&](ui::ChatState& c) {
         // An earlier own message makes the next one ReportContinue instead of ReportChannel.
         // Echoing does not select the tab, hence the separate report(c).
         echo_own_report_message(c, std::nullopt, "help", "Ana");
         report(c);
       },
       "more", intent::Say{SpeakType::ReportContinue, std::nullopt, "more"}, "", 1},
      {"report closed",
       [&](ui::ChatState& c) {
         close_report_tab(c);
         report(c);
       },
       "more", std::nullopt, "more", 0},
      {"report conversation", [](ui::ChatState& c) { select_tab(c, report_conversation_tab(c, "Cy")); }, "ok",
       intent::Say{SpeakType::ReportAnswer, "Cy", "ok"}, "", 1},
      {"finished conversation",
       [](ui::ChatState& c) {
         // Finishing creates Cy's tab when there is none, so it sits at index 0 of tabs, which is
         // the index select_tab takes.
         finish_report_conversation(c, "Cy");
         select_tab(c, 0);
       },
       "ok", std::nullopt, "ok", 0},
      {"rule violations",
       [](ui::ChatState& c) {
         ui::HudWindow window;
         open_rule_violations_tab(c, window, 3);
       },
       "x", std::nullopt, "x", 0},
      {"server log", [](ui::ChatState& c) { c.selected_tab = ui::kServerLogTab; }, "typed", std::nullopt, "typed", 0},
      {"blank", local, "  \t ", std::nullopt, "  \t ", 0},
  };
  for (const SendCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ChatState chat;
    c.setup(chat);
    chat.draft = c.draft;
    // Leftover browsing state, planted so that a successful send has something to clear.
    chat.history_cursor = 0;
    chat.saved_draft = "kept aside";
    EXPECT_EQ(send_chat_input(chat), c.request);
    EXPECT_EQ(chat.draft, c.draft_after);
    ASSERT_EQ(chat.sent_history.size(), c.history_after);
    if (c.history_after == 1) {
      // The history keeps the trimmed line with its prefix, not the parsed text: " @ Bob @ hi " is
      // stored as "@ Bob @ hi", although the request carries "hi".
      EXPECT_EQ(chat.sent_history[0], std::string(core::trim(c.draft)));
      EXPECT_EQ(chat.history_cursor, std::nullopt);
      EXPECT_EQ(chat.saved_draft, "");
    }
  }
}

TEST(SendChatInput, APrivateLineShowsTheNamesTabMakingItOnce) {
  ui::ChatState chat;
  chat.draft = "*Bob* hello";
  send_chat_input(chat);
  ASSERT_EQ(chat.tabs.size(), 1u);
  EXPECT_EQ(chat.tabs[0].name, "Bob");
  // selected_tab counts the two fixed tabs first, so Bob at tabs[0] is number 2.
  EXPECT_EQ(chat.selected_tab, 2u);
  chat.selected_tab = ui::kLocalTab;
  // Cy's tab is added at index 1, so a second line to Bob must find his tab by name, not take the
  // last one.
  tab_for(chat, "Cy");
  chat.draft = "*Bob* again";
  send_chat_input(chat);
  EXPECT_EQ(chat.tabs.size(), 2u);
  EXPECT_EQ(chat.selected_tab, 2u);
}

// The first Up sets "typing" aside and shows "three", the next shows "two". Down returns to
// "three", and Down past the newest line brings "typing" back and ends the browsing.
TEST(ChatHistory, UpUpDownDownRestoresTheDraft) {
  ui::ChatState chat;
  chat.sent_history = {"one", "two", "three"};
  chat.draft = "typing";
  const std::vector<std::pair<bool, std::string>> steps = {
      {true, "three"}, {true, "two"}, {false, "three"}, {false, "typing"}};
  for (const auto& [up, draft] : steps) {
    browse_history(chat, up, !up);
    EXPECT_EQ(chat.draft, draft);
  }
  EXPECT_EQ(chat.history_cursor, std::nullopt);
  EXPECT_EQ(chat.saved_draft, "");
  // Up stays at the oldest line; Down without browsing does nothing.
  for (int i = 0; i < 5; ++i) browse_history(chat, true, false);
  // Five presses over three lines: the third reaches "one" and the other two change nothing.
  EXPECT_EQ(chat.draft, "one");
  // With no history, neither key may touch the draft.
  ui::ChatState idle;
  idle.draft = "x";
  browse_history(idle, false, true);
  browse_history(idle, true, false);
  EXPECT_EQ(idle.draft, "x");
}

TEST(ChatHistory, BothKeysInOneFrameGoUp) {
  ui::ChatState chat;
  chat.sent_history = {"one", "two"};
  browse_history(chat, true, false);
  // The first Up left "two" at index 1. If Down won here, browsing would end with an empty draft;
  // Up moves to index 0 instead.
  browse_history(chat, true, true);
  EXPECT_EQ(chat.draft, "one");
  EXPECT_EQ(chat.history_cursor, 0u);
}

}  // namespace
}  // namespace kavra::app::hud
