// The chat model: filing of incoming traffic, tabs opened, selected and closed, the own report's
// notice, the ignore list and what a session's end keeps.
#include "app/hud/chat_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavra::app::hud {
namespace {

using net::SpeakType;

// Names in tab order, so one comparison checks which tabs exist and in what sequence.
std::vector<std::string> tab_names(const ui::ChatState& chat) {
  std::vector<std::string> names;
  for (const ui::ChatTab& tab : chat.tabs) names.push_back(tab.name);
  return names;
}

// The lines as shown, including the "speaker: " part, for comparing a whole tab at once.
std::vector<std::string> displays(const std::vector<ui::ChatLine>& lines) {
  std::vector<std::string> out;
  for (const ui::ChatLine& line : lines) out.push_back(line.display);
  return out;
}

// Sends ignored traffic down the private, report, speech and channel paths, then compares the
// whole state with a copy taken before.
TEST(ChatModel, TrafficFromAnIgnoredNameChangesNothing) {
  ui::ChatState chat;
  ui::HudWindow window;
  // Without this tab the channel message would be dropped for want of a place, and the ignore list
  // would go untested there.
  open_channel_tab(chat, window, 5, "Trade", false);
  ignore(chat, "Bob");
  const ui::ChatState before = chat;
  push_private_message(chat, "Bob", "hi", SpeakType::PrivateTo);
  push_private_message(chat, "Bob", "hi", SpeakType::ReportAnswer);
  push_speech(chat, "Bob", "hi", SpeakType::Say);
  push_channel_message(chat, 5, "Bob", "hi", SpeakType::ChannelYellow);
  EXPECT_EQ(chat, before);
  // Names compare byte for byte.
  push_private_message(chat, "bob", "hi", SpeakType::PrivateTo);
  EXPECT_EQ(tab_names(chat), (std::vector<std::string>{"Trade", "bob"}));
}

// Four lines go in and two stay: both monster kinds are dropped, whatever the speaker's name.
TEST(ChatModel, SpeechReachesLocalInItsColourButMonstersNever) {
  ui::ChatState chat;
  push_speech(chat, "Orc", "grr", SpeakType::MonsterSay);
  push_speech(chat, "Orc", "GRR", SpeakType::MonsterYell);
  push_speech(chat, "Ana", "hi", SpeakType::Yell);
  push_speech(chat, "", "anon", SpeakType::Say);
  ASSERT_EQ(chat.local_lines.size(), 2u);
  EXPECT_EQ(chat.local_lines[0].display, "Ana: hi");
  EXPECT_EQ(chat.local_lines[0].text, "hi");
  EXPECT_EQ(chat.local_lines[0].color, chat_rgb(255, 255, 0));
  // An empty name from the server is kept as an empty string, which differs from the missing
  // speaker of a notice.
  EXPECT_EQ(chat.local_lines[1].speaker, std::string());
  // The time has five characters with a colon in the middle, in the shape of "12:34".
  EXPECT_EQ(chat.local_lines[0].time.size(), 5u);
  EXPECT_EQ(chat.local_lines[0].time[2], ':');
}

TEST(ChatModel, PrivateTrafficIsFiledByKind) {
  struct Case {
    SpeakType kind;
    // Tabs expected afterwards; an empty list means that the line went to Local.
    std::vector<std::string> tabs;
    std::size_t local_lines;
    std::uint32_t colour;
  };
  const std::vector<Case> cases = {
      {SpeakType::PrivateTo, {"Bo"}, 0, chat_rgb(95, 247, 247)},
      {SpeakType::PrivateRed, {"Bo"}, 0, chat_rgb(245, 94, 94)},
      {SpeakType::Broadcast, {}, 1, chat_rgb(245, 94, 94)},
      {SpeakType::ReportAnswer, {"Report Rule"}, 0, chat_rgb(254, 101, 0)},
      {SpeakType::ReportContinue, {"Bo"}, 0, chat_rgb(255, 255, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    ui::ChatState chat;
    push_private_message(chat, "Bo", "psst", c.kind);
    EXPECT_EQ(tab_names(chat), c.tabs);
    EXPECT_EQ(chat.local_lines.size(), c.local_lines);
    // Looks where the case expects the line: the broadcast in Local, the others in the first tab.
    const ui::ChatLine& line = c.tabs.empty() ? chat.local_lines.at(0) : chat.tabs.at(0).lines.at(0);
    EXPECT_EQ(line.display, "Bo: psst");
    EXPECT_EQ(line.color, c.colour);
    if (!c.tabs.empty()) {
      EXPECT_TRUE(chat.tabs[0].unread);
    }
    // Incoming traffic creates a tab without switching to it, which is also why that tab is
    // unread.
    EXPECT_EQ(chat.selected_tab, ui::kLocalTab);
  }
  // A reporter's conversation has the same name as a private tab would, so the name check above
  // can't tell them apart; the kind does.
  ui::ChatState chat;
  push_private_message(chat, "Bo", "psst", SpeakType::ReportContinue);
  EXPECT_TRUE(std::holds_alternative<ui::chat_tab::ReportConversation>(chat.tabs[0].kind));
}

// Bo's tab is shown when his line arrives and stays read, while Cy's is made in the background and
// becomes unread. Selecting index 1 clears the mark and gives selected_tab 3, because two fixed
// tabs come first.
TEST(ChatModel, ALineForTheShownTabLeavesItRead) {
  ui::ChatState chat;
  ui::HudWindow window;
  open_private_tab(chat, window, "Bo");
  push_private_message(chat, "Bo", "one", SpeakType::PrivateTo);
  push_private_message(chat, "Cy", "two", SpeakType::PrivateTo);
  EXPECT_FALSE(chat.tabs[0].unread);
  EXPECT_TRUE(chat.tabs[1].unread);
  select_tab(chat, 1);
  EXPECT_FALSE(chat.tabs[1].unread);
  EXPECT_EQ(chat.selected_tab, 3u);
}

// The channel id decides whether a tab exists. The second call brings another name and flag, yet
// both stay as first given; it still selects the tab and opens the closed window.
TEST(ChatModel, OpeningAChannelTwiceKeepsTheFirstNameAndShowsTheWindow) {
  ui::ChatState chat;
  ui::HudWindow window;
  window.open = false;
  open_channel_tab(chat, window, 7, "Help", false);
  open_channel_tab(chat, window, 7, "Other", true);
  EXPECT_EQ(tab_names(chat), (std::vector<std::string>{"Help"}));
  EXPECT_EQ(std::get<ui::chat_tab::Channel>(chat.tabs[0].kind), (ui::chat_tab::Channel{7, false}));
  EXPECT_EQ(chat.selected_tab, 2u);
  EXPECT_TRUE(window.open);
  // A rule-violations channel of the same id is the same tab.
  open_rule_violations_tab(chat, window, 7);
  EXPECT_EQ(chat.tabs.size(), 1u);
}

TEST(ChatModel, ChannelMessagesNeedTheirTab) {
  ui::ChatState chat;
  ui::HudWindow window;
  // A message for a channel without a tab is dropped and does not create one, unlike a private
  // message.
  push_channel_message(chat, 9, "Ana", "lost", SpeakType::ChannelYellow);
  EXPECT_TRUE(chat.tabs.empty());
  open_channel_tab(chat, window, 9, "Trade", false);
  select_tab(chat, 0);
  // Opening the channel showed its tab, so Local is put back in front; otherwise the next line
  // would count as read.
  chat.selected_tab = ui::kLocalTab;
  push_channel_message(chat, 9, "Ana", "sell", SpeakType::ChannelOrange);
  EXPECT_EQ(displays(chat.tabs[0].lines), (std::vector<std::string>{"Ana: sell"}));
  EXPECT_EQ(chat.tabs[0].lines[0].color, chat_rgb(254, 101, 0));
  EXPECT_TRUE(chat.tabs[0].unread);
  close_channel_tab(chat, 9);
  EXPECT_TRUE(chat.tabs.empty());
}

// The shown tab is a selected_tab number and the closed one an index into tabs. Closing A while C
// is shown moves C from 4 to 3; closing the shown B falls back to 0. Closing a later tab, or index
// 7 of three, leaves the selection alone.
TEST(ChatModel, ClosingTabsKeepsTheShownTabOrFallsBackToLocal) {
  struct Case {
    std::size_t shown;
    std::size_t close;
    std::size_t shown_after;
  };
  // Tabs A, B, C at 2, 3, 4.
  const std::vector<Case> cases = {{3, 1, 0}, {4, 0, 3}, {2, 2, 2}, {1, 0, 1}, {3, 7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " close " << c.close);
    ui::ChatState chat;
    for (const char* name : {"A", "B", "C"}) tab_for(chat, name);
    chat.selected_tab = c.shown;
    // Private tabs exist on the client's side alone, so closing one asks the server for nothing.
    EXPECT_EQ(close_chat_tab(chat, c.close), std::nullopt);
    EXPECT_EQ(chat.selected_tab, c.shown_after);
    EXPECT_EQ(chat.tabs.size(), c.close < 3 ? 2u : 3u);
  }
}

// The value returned by close_chat_tab is the request the caller has to send on; the tab itself is
// gone from the model either way.
TEST(ChatModel, ClosingATabAsksWhatLeavingItNeeds) {
  // Builds a state with the given set-up and closes its last tab, returning the resulting request.
  const auto closing = [](auto make) {
    ui::ChatState chat;
    make(chat);
    return close_chat_tab(chat, chat.tabs.size() - 1);
  };
  ui::HudWindow window;
  EXPECT_EQ(closing([](ui::ChatState& c) { tab_for(c, "Bo"); }), std::nullopt);
  EXPECT_EQ(closing([&](ui::ChatState& c) { open_channel_tab(c, window, 4, "Trade", true); }),
            std::optional<UiIntent>(intent::CloseChannel{4}));
  EXPECT_EQ(closing([&](ui::ChatState& c) { open_rule_violations_tab(c, window, 6); }),
            std::optional<UiIntent>(intent::CloseChannel{6}));
  EXPECT_EQ(closing([](ui::ChatState& c) { report_conversation_tab(c, "Bo"); }),
            std::optional<UiIntent>(intent::CloseReport{"Bo"}));
  // A finished conversation no longer needs a CloseReport, in contrast to the open one above.
  EXPECT_EQ(closing([](ui::ChatState& c) { finish_report_conversation(c, "Bo"); }), std::nullopt);
  // An own report tab that was merely opened has nothing to cancel; once a message was echoed, as
  // in the next case, closing it yields CancelReport.
  EXPECT_EQ(closing([](ui::ChatState& c) { report_tab(c); }), std::nullopt);
  EXPECT_EQ(closing([](ui::ChatState& c) { echo_own_report_message(c, std::nullopt, "help", "Ana"); }),
            std::optional<UiIntent>(intent::CancelReport{}));
  // A report already closed needs no cancelling, even though a message was sent before.
  EXPECT_EQ(closing([](ui::ChatState& c) {
              echo_own_report_message(c, std::nullopt, "help", "Ana");
              close_report_tab(c);
            }),
            std::nullopt);
}

// The notice is put in front of the first message when the report starts, so two messages give
// three lines.
TEST(ChatModel, OnlyTheFirstOwnReportMessageGetsTheWaitingNotice) {
  ui::ChatState chat;
  echo_own_report_message(chat, std::nullopt, "a bot", "Ana");
  echo_own_report_message(chat, std::nullopt, "still there", "Ana");
  ASSERT_EQ(chat.tabs.size(), 1u);
  EXPECT_EQ(chat.tabs[0].name, "Report Rule");
  EXPECT_EQ(displays(chat.tabs[0].lines), (std::vector<std::string>{"Please wait patiently for a gamemaster to reply.",
                                                                    "Ana: a bot", "Ana: still there"}));
  EXPECT_EQ(chat.tabs[0].lines[0].color, chat_rgb(245, 94, 94));
  EXPECT_EQ(chat.tabs[0].lines[0].speaker, std::nullopt);
  EXPECT_EQ(chat.tabs[0].lines[1].color, chat_rgb(255, 255, 0));
  // Own lines leave the tab read although Local is the one shown.
  EXPECT_FALSE(chat.tabs[0].unread);
  // A gamemaster's answer goes to the reporter's conversation, without notice.
  echo_own_report_message(chat, std::string("Bo"), "hello", "Gm");
  EXPECT_EQ(displays(chat.tabs[1].lines), (std::vector<std::string>{"Gm: hello"}));
}

// An own message has its own colour, and unlike one received it does not mark the background tab
// as unread.
TEST(ChatModel, OwnPrivateMessagesGoToTheRecipientsTabUnselectedAndRead) {
  ui::ChatState chat;
  echo_own_private_message(chat, "Bo", "psst", "Ana");
  ASSERT_EQ(chat.tabs.size(), 1u);
  EXPECT_EQ(chat.tabs[0].lines[0].display, "Ana: psst");
  EXPECT_EQ(chat.tabs[0].lines[0].color, chat_rgb(159, 157, 253));
  EXPECT_FALSE(chat.tabs[0].unread);
  EXPECT_EQ(chat.selected_tab, ui::kLocalTab);
}

TEST(ChatModel, RuleViolationsAreListedRemovedAndFinished) {
  ui::ChatState chat;
  ui::HudWindow window;
  // Rule violations need their tab to be open, like channel messages; this one is lost for good
  // and does not turn up in the list below.
  add_rule_violation(chat, "Bo", "dropped without a tab");
  EXPECT_TRUE(chat.tabs.empty());
  open_rule_violations_tab(chat, window, 3);
  EXPECT_EQ(chat.tabs[0].name, "Rule Violations");
  add_rule_violation(chat, "Bo", "one");
  add_rule_violation(chat, "Cy", "two");
  add_rule_violation(chat, "Bo", "three");
  // A line without a speaker, to show that removal goes by speaker and spares such lines.
  chat.tabs[0].lines.push_back(make_plain_line("notice"));
  // Removes both of Bo's entries, not just the first, and keeps the order of the rest.
  remove_rule_violation(chat, "Bo");
  EXPECT_EQ(displays(chat.tabs[0].lines), (std::vector<std::string>{"Cy: two", "notice"}));
  // Cy has no conversation yet, so finishing makes one at index 1 to hold the message. Closing the
  // report below likewise makes its tab at index 2.
  finish_report_conversation(chat, "Cy");
  EXPECT_EQ(displays(chat.tabs[1].lines), (std::vector<std::string>{"Cy has finished the request."}));
  EXPECT_TRUE(std::get<ui::chat_tab::ReportConversation>(chat.tabs[1].kind).finished);
  close_report_tab(chat);
  EXPECT_EQ(displays(chat.tabs[2].lines), (std::vector<std::string>{"Your request has been closed."}));
}

// Starting a private conversation from elsewhere must leave the player ready to type: tab shown,
// input on and window open, even if it was closed.
TEST(ChatModel, OpeningAPrivateTabShowsItAndTurnsTheInputOn) {
  ui::ChatState chat;
  ui::HudWindow window;
  window.open = false;
  open_private_tab(chat, window, "Bo");
  EXPECT_EQ(chat.selected_tab, 2u);
  EXPECT_TRUE(chat.chat_on);
  EXPECT_TRUE(window.open);
}

// Upper case sorts before lower case, as 'A' is 0x41 and 'a' is 0x61, so "Al" precedes "al"
// whatever the order of adding. Removal and lookup match exactly, so "al" goes while "Al" stays.
TEST(ChatModel, IgnoredNamesReadInByteOrder) {
  ui::ChatState chat;
  for (const char* name : {"bob", "Al", "al"}) ignore(chat, name);
  EXPECT_EQ(ignored_names(chat), (std::vector<std::string>{"Al", "al", "bob"}));
  unignore(chat, "al");
  EXPECT_EQ(ignored_names(chat), (std::vector<std::string>{"Al", "bob"}));
  EXPECT_TRUE(is_ignored(chat, "Al"));
  EXPECT_FALSE(is_ignored(chat, "AL"));
}

// Gives the chat fields values that differ from a new state, renews it, and compares the whole
// with a new state that has just the survivors filled in. A field that should outlive a session
// has to be added to expected as well.
TEST(ChatModel, ASessionsEndKeepsExactlyTheIgnoreListInputStateAndWindowPlace) {
  ui::GameHud hud;
  ui::ChatState& chat = hud.chat_state;
  chat.history_cursor = 0;
  chat.local_lines.push_back(make_plain_line("l"));
  chat.server_log_lines.push_back(make_plain_line("s"));
  tab_for(chat, "Bo");
  chat.draft = "draft";
  chat.sent_history = {"x"};
  chat.saved_draft = "saved";
  chat.channel_dialog = ui::ChannelDialog{{{"Trade", 5}}, "n", 5};
  chat.name_dialog = "who";
  chat.name_dialog_mode = 1;
  ignore(chat, "Bob");
  chat.selected_tab = 2;
  chat.tab_scroll = 30.0f;
  chat.show_times = true;
  chat.chat_on = true;
  chat.speak_mode = ui::SpeakMode::Yell;
  hud.chat = ui::HudWindow{false, 0.5f, ui::Vec2f{10, 20}};
  hud.chat_size = ui::Vec2f{300, 200};
  hud.apply_chat_size = true;

  renew_chat_state(hud);

  // The ignore list and chat_on carry over; the speak mode, shown times, scroll position, drafts
  // and history go back to their initial values.
  ui::ChatState expected = new_chat_state();
  expected.ignored = {"Bob"};
  expected.chat_on = true;
  EXPECT_EQ(hud.chat_state, expected);
  // The window stays closed and in its place, but the stored size and the flag for applying it are
  // dropped.
  EXPECT_EQ(hud.chat, (ui::HudWindow{false, 0.5f, ui::Vec2f{10, 20}}));
  EXPECT_EQ(hud.chat_size, std::nullopt);
  EXPECT_FALSE(hud.apply_chat_size);
  // Checks the ignore list by its effect too: Bob's speech still doesn't reach Local after the
  // renewal.
  push_speech(hud.chat_state, "Bob", "still ignored", SpeakType::Say);
  EXPECT_TRUE(hud.chat_state.local_lines.empty());
}

// Names and text come from other players and may contain printf or format placeholders, or the
// "##" that Dear ImGui treats as the start of a hidden ID. The model stores them unchanged, so
// code that draws them must not use them as a format string or a bare label.
TEST(ChatModel, ServerTextIsKeptLiterally) {
  ui::ChatState chat;
  push_private_message(chat, "%s %n {} ##x", "%s %n {} ##x", SpeakType::PrivateTo);
  EXPECT_EQ(chat.tabs[0].name, "%s %n {} ##x");
  EXPECT_EQ(chat.tabs[0].lines[0].display, "%s %n {} ##x: %s %n {} ##x");
}

}  // namespace
}  // namespace kavra::app::hud
