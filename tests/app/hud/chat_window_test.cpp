// The chat window's body and its two dialogs, driven through the headless toolkit driver inside
// windows the test begins as the HUD frame would.
#include "app/hud/chat_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/chat_model.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::hud {
namespace {

using net::SpeakType;

// The text holds printf conversions, a brace pair and "##", which Dear ImGui reads as the start of
// a label's hidden id part. Used as a format string or as a raw label it would come out changed or
// cut, so finding it whole shows that it was drawn as plain data.
constexpr const char* k_odd = "%s %n {} ##x";

// Tests change the chat state directly or through the driver, run frames, and then read the state
// and the collected intents. The toolkit's state carries on from frame to frame within a test, so
// an action mostly needs a frame or more before its effect can be looked up as a widget.
class ChatWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body captures the fixture and reads its members again whenever it runs, so a test may
    // set death_dialog_open or replace the chat between frames and the next frame follows.
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(10, 10));
      // The chat window covers x from 10 to 710, and the dialogs begin at x 800. Neither can cover
      // the other's widgets and catch a click meant for them.
      ImGui::SetNextWindowSize(ImVec2(700, 400));
      ImGui::Begin("chat_window", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
      // The result is assigned anew in every frame, so it describes the latest one, while intents
      // pile up until a test clears them.
      result = draw_chat_window_body(chat, ChatWindowInput{death_dialog_open, &opacity}, intents);
      ImGui::End();
      // The dialogs are looked at after the chat body, so one that the body opens is begun in the
      // same frame.
      if (chat.channel_dialog) {
        ImGui::SetNextWindowPos(ImVec2(800, 10));
        ImGui::Begin(kChannelsDialogTitle, nullptr, ImGuiWindowFlags_NoSavedSettings);
        draw_channel_dialog_body(chat, intents);
        ImGui::End();
      }
      if (chat.name_dialog) {
        ImGui::SetNextWindowPos(ImVec2(800, 500));
        ImGui::Begin(name_dialog_title(chat), nullptr, ImGuiWindowFlags_NoSavedSettings);
        draw_name_dialog_body(chat, intents);
        ImGui::End();
      }
    });
    // The HUD's key handling takes Escape for the dialogs and Enter before the toolkit sees them.
    driver.set_input_taker([this](ui::InputEvents& events) {
      take_chat_dialog_escape(chat, events);
      events.take_if([&](const ui::InputEvent& event) {
        const ui::KeyInput* key = ui::key_press_of(event);
        // Returning false leaves the event for the toolkit. With take_enter off, Enter therefore
        // still reaches the dialogs' text fields. Key repeats are passed over because a held Enter
        // would otherwise turn the input on and straight on to sending and off again.
        if (!take_enter || key == nullptr || key->scancode != SDL_SCANCODE_RETURN || key->repeat) return false;
        chat_enter_key(chat, true, intents);
        return true;
      });
    });
  }

  // Move, press and release get a frame apiece, so the toolkit sees the pointer over the widget
  // before the button goes down. The two frames at the end let the menu appear, so that its
  // entries can be looked up by label.
  void right_click(std::string_view label) {
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    driver.pointer_down(1);
    driver.frame();
    driver.pointer_up(1);
    driver.frame(2);
  }
  void double_click(std::string_view label) {
    // The place is read once, before the first click: that click may change the layout, and both
    // clicks must land on the same spot to count as a double click.
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    for (int i = 0; i < 2; ++i) {
      driver.pointer_down();
      driver.frame();
      driver.pointer_up();
      driver.frame();
    }
  }

  test::UiDriver driver;
  ui::ChatState chat;
  ui::HudWindow window;
  std::vector<UiIntent> intents;
  ChatWindowResult result;
  // The body gets a pointer to this value, so it has to live as long as the frames do.
  float opacity = 1.0f;
  bool death_dialog_open = false;
  // Tests of the chat's own Enter handling switch this on; the dialog tests leave it off and press
  // Enter in a field.
  bool take_enter = false;
};

TEST_F(ChatWindow, TabsAreChosenAndClosedWithWhatLeavingThemAsks) {
  open_channel_tab(chat, window, 4, "Trade", false);
  tab_for(chat, "Bo");
  push_private_message(chat, "Bo", "hi", SpeakType::PrivateTo);
  driver.frame(2);
  EXPECT_TRUE(chat.tabs[1].unread);
  driver.click("Bo");
  // Selected values count the two fixed tabs first, so an opened tab is its index in chat.tabs
  // plus 2: Trade at index 0 is 2, Bo at index 1 is 3.
  EXPECT_EQ(chat.selected_tab, 3u);
  EXPECT_FALSE(chat.tabs[1].unread);
  EXPECT_TRUE(driver.has_widget("Bo: hi"));
  driver.click("Server Log");
  EXPECT_EQ(chat.selected_tab, ui::kServerLogTab);
  // The close button is named by the tab's index, here Trade's. Once it is gone Bo moves from
  // index 1 to 0, and the selection stays on the server log.
  driver.click("x 0");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::CloseChannel{4}}));
  EXPECT_EQ(chat.tabs.size(), 1u);
  EXPECT_EQ(chat.selected_tab, ui::kServerLogTab);
  right_click("Bo");
  driver.click("Close");
  EXPECT_TRUE(chat.tabs.empty());
  driver.click("+");
  // The list still begins with the CloseChannel from above, so the last entry is compared.
  EXPECT_EQ(intents.back(), UiIntent(intent::RequestChannels{}));
}

TEST_F(ChatWindow, WhileDeadNoChannelsAreAskedForAndNothingIsTyped) {
  death_dialog_open = true;
  driver.frame(2);
  driver.click("+");
  driver.click("Send");
  EXPECT_TRUE(intents.empty());
}

TEST_F(ChatWindow, TypingAndSendingFromTheInputRow) {
  driver.frame(2);
  // The button is labelled with the current mode, and a click on it moves on from Say to Whisper.
  driver.click("Say");
  EXPECT_EQ(chat.speak_mode, ui::SpeakMode::Whisper);
  driver.click("chat_draft");
  EXPECT_TRUE(chat.chat_on);
  driver.type_text("hello");
  driver.frame();
  EXPECT_EQ(chat.draft, "hello");
  driver.click("Send");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::Say{SpeakType::Whisper, std::nullopt, "hello"}}));
  EXPECT_EQ(chat.draft, "");
  // The label shows that sending with the button left the input on, unlike sending with Enter,
  // which turns it off.
  driver.click("[ON]");
  EXPECT_FALSE(chat.chat_on);
  driver.frame();
  EXPECT_FALSE(driver.is_active("chat_draft"));
}

TEST_F(ChatWindow, EnterTurnsTheInputOnThenSendsAndTurnsItOff) {
  take_enter = true;
  driver.frame(2);
  // The first Enter finds the input off and turns it on without sending; the second finds "hello"
  // in the draft, sends it and turns the input off.
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  EXPECT_TRUE(chat.chat_on);
  EXPECT_TRUE(driver.is_active("chat_draft"));
  driver.type_text("hello");
  driver.frame();
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::Say{SpeakType::Say, std::nullopt, "hello"}}));
  EXPECT_FALSE(chat.chat_on);
  EXPECT_EQ(chat.sent_history, (std::vector<std::string>{"hello"}));
  EXPECT_EQ(chat.draft, "") << "the sent line leaves the input";
  EXPECT_FALSE(driver.is_active("chat_draft"));
}

TEST_F(ChatWindow, WhatIsTypedRightAfterEnterIsKept) {
  take_enter = true;
  driver.frame(2);
  driver.press_key(SDL_SCANCODE_RETURN);
  // No frame is asked for between Enter and this letter, so it comes before the field has been
  // drawn as active. The following letters arrive while the field takes the focus, and none may be
  // lost or replace an earlier one.
  driver.type_text("h");
  driver.frame();
  driver.type_text("e");
  driver.frame();
  driver.type_text("l");
  driver.frame();
  driver.type_text("lo");
  driver.frame();
  EXPECT_EQ(chat.draft, "hello");
}

TEST_F(ChatWindow, ArrowKeysBrowseTheSentLinesWhileTheInputIsOn) {
  chat.sent_history = {"one", "two"};
  chat.chat_on = true;
  driver.frame(2);
  driver.type_text("draft");
  driver.frame();
  // The history runs from oldest to newest. Up starts at its end, "two", and goes back to "one";
  // Down returns to "two", and one step past the newest line brings back the unsent "draft".
  const std::vector<std::pair<int, std::string>> steps = {
      {SDL_SCANCODE_UP, "two"}, {SDL_SCANCODE_UP, "one"}, {SDL_SCANCODE_DOWN, "two"}, {SDL_SCANCODE_DOWN, "draft"}};
  for (const auto& [key, draft] : steps) {
    driver.press_key(key);
    driver.frame(2);
    EXPECT_EQ(chat.draft, draft);
  }
  // The field shows the browsed line: typing goes on from it.
  driver.press_key(SDL_SCANCODE_UP);
  driver.frame(3);
  driver.type_text("!");
  driver.frame();
  EXPECT_EQ(chat.draft, "two!");
}

TEST_F(ChatWindow, ServerTextIsShownLiterallyAndNeverMakesAnId) {
  tab_for(chat, "Plain");
  driver.frame(2);
  // The id of a harmless name at tab index 0 is kept for comparison. The tabs are then cleared so
  // that the odd name takes the same index, and equal ids show that the id does not come from the
  // name.
  const unsigned plain_id = driver.widget("Plain").id;
  chat.tabs.clear();
  select_tab(chat, tab_for(chat, k_odd));
  push_private_message(chat, k_odd, "hi", SpeakType::PrivateTo);
  driver.frame(2);
  EXPECT_EQ(driver.widget(k_odd).id, plain_id);
  const std::string line = std::string(k_odd) + ": hi";
  ASSERT_TRUE(driver.has_widget(line));
  right_click(line);
  const std::string entry = std::string("Message to ") + k_odd;
  ASSERT_TRUE(driver.has_widget(entry));
  driver.click(entry);
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::OpenPrivateChat{k_odd}}));
}

TEST_F(ChatWindow, TheLineMenuIgnoresCopiesAndInvitesToTheOwnChannel) {
  open_channel_tab(chat, window, 9, "Mine", true);
  push_channel_message(chat, 9, "Bo", "hi there", SpeakType::ChannelYellow);
  driver.frame(2);
  right_click("Bo: hi there");
  driver.click("Copy Message");
  // The copy holds the message without its speaker: "Bo: hi there" on the screen gives "hi there".
  EXPECT_EQ(driver.clipboard, "hi there");
  right_click("Bo: hi there");
  driver.click("Invite to private chat");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::InviteToChannel{"Bo"}}));
  right_click("Bo: hi there");
  driver.click("Ignore Player");
  EXPECT_TRUE(is_ignored(chat, "Bo"));
}

TEST_F(ChatWindow, TheNewestLineStaysInViewBesideTextsWithLineBreaks) {
  // A look at an item answers with a text of several lines; the view at the end still ends with
  // the newest line, whole, wherever such a text stands.
  const std::string tall =
      "You see a sword.\nIt weighs 35.00 oz.\nIt is sharp.\nVery sharp.\nIt was made by a smith.\nIt is old.";
  struct Case {
    std::string name;
    std::size_t tall_at;  // index among 100 lines; later arrivals come after the view settled
    bool arrives_later;
  };
  const std::vector<Case> cases = {
      {"first line", 0, false}, {"just before the newest", 98, false}, {"arriving at the end", 99, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chat starts afresh for each case, but the driver goes on with the same toolkit window,
    // so a case also begins with the scroll position the one before it left.
    chat = ui::ChatState{};
    const auto push = [&](std::size_t i) {
      push_local_line(chat, i == c.tall_at ? tall : "line " + std::to_string(i), kChatYellow);
    };
    for (std::size_t i = 0; i < 100; ++i) {
      if (c.arrives_later && i >= c.tall_at) break;
      push(i);
    }
    driver.frame(3);
    for (std::size_t i = c.arrives_later ? c.tall_at : 100; i < 100; ++i) push(i);
    push_local_line(chat, "newest", kChatYellow);
    driver.frame(3);
    // A missing line is reported and the case left, so that the lookup below is not made for an
    // absent widget and the remaining cases still run.
    if (!driver.has_widget("newest")) {
      ADD_FAILURE() << "the newest line is not drawn";
      continue;
    }
    const test::WidgetRect newest = driver.widget("newest");
    // The bottom row of the view, whole: less than half a row above the input row.
    const float input_top = driver.widget("chat_draft").min.y;
    EXPECT_GE(newest.min.y, driver.widget("Local").max.y);
    EXPECT_LE(newest.max.y, input_top);
    EXPECT_GT(newest.max.y, input_top - 0.5f * (newest.max.y - newest.min.y));
    // With the tall text at index 0, a hundred lines stand below it and it is far out of view, so
    // its place is compared just for the cases near the end.
    if (c.tall_at > 0) {
      ASSERT_TRUE(driver.has_widget(tall));
      EXPECT_LE(driver.widget(tall).max.y, newest.min.y);
    }
    driver.frame();
    EXPECT_EQ(driver.widget("newest").min.y, newest.min.y) << "the view keeps still";
  }

  // Lines arriving one by one carry the tall text up and out of the view; the newest line stays
  // the bottom row all the way.
  chat = ui::ChatState{};
  for (int i = 0; i < 30; ++i) push_local_line(chat, "line " + std::to_string(i), kChatYellow);
  push_local_line(chat, tall, kChatYellow);
  driver.frame(3);
  // A negative value means that no row has been measured yet; the first new line sets it, and the
  // other 29 must stand at exactly the same height.
  float bottom_row = -1.0f;
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const std::string label = "next " + std::to_string(i);
    push_local_line(chat, label, kChatYellow);
    driver.frame(2);
    ASSERT_TRUE(driver.has_widget(label));
    const float at = driver.widget(label).min.y;
    if (bottom_row < 0.0f) bottom_row = at;
    EXPECT_EQ(at, bottom_row);
    driver.frame();
    EXPECT_EQ(driver.widget(label).min.y, at);
  }
}

TEST_F(ChatWindow, ScrolledUpTheViewStaysWhileLinesArrive) {
  for (int i = 0; i < 100; ++i) push_local_line(chat, "line " + std::to_string(i), kChatYellow);
  driver.frame(3);
  // Dear ImGui gives the wheel to the window under the pointer, so the pointer has to rest on the
  // lines first.
  const ImVec2 over = driver.widget("line 99").centre();
  driver.move_pointer(over.x, over.y);
  // A positive value scrolls up. The toolkit clears it at the end of the frame, so the second
  // frame does not scroll again.
  driver.io().MouseWheel = 4.0f;
  driver.frame(2);
  ASSERT_FALSE(driver.has_widget("line 99"));
  std::string top;
  // Finds the lowest-numbered line still drawn, the top of the view. Its height before and after
  // the new line arrives tells whether the view moved.
  for (int i = 0; i < 100 && top.empty(); ++i) {
    if (driver.has_widget("line " + std::to_string(i))) top = "line " + std::to_string(i);
  }
  ASSERT_FALSE(top.empty());
  const float top_at = driver.widget(top).min.y;
  push_local_line(chat, "newest", kChatYellow);
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("newest"));
  EXPECT_EQ(driver.widget(top).min.y, top_at);
}

TEST_F(ChatWindow, TimesArePrefixedWhenShown) {
  push_local_line(chat, "news", kChatYellow);
  // A time set by hand makes the expected text the same on every run.
  chat.local_lines[0].time = "09:05";
  chat.show_times = true;
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("09:05 news"));
}

TEST_F(ChatWindow, EachTimedLineShowsOnlyItsOwnTimeAndText) {
  // The lines are put together in one buffer in turn: a short line after a long one keeps nothing
  // of it, in this frame or the next.
  push_local_line(chat, "the morning news, read out at length", kChatYellow);
  push_local_line(chat, "hi", kChatYellow);
  push_local_line(chat, "more news", kChatYellow);
  chat.local_lines[0].time = "09:05";
  chat.local_lines[1].time = "09:06";
  chat.local_lines[2].time = "09:07";
  chat.show_times = true;
  driver.frame(3);
  EXPECT_TRUE(driver.has_widget("09:05 the morning news, read out at length"));
  EXPECT_TRUE(driver.has_widget("09:06 hi"));
  EXPECT_TRUE(driver.has_widget("09:07 more news"));
  chat.show_times = false;
  driver.frame(2);
  // With times off, the label is the bare text again and the joined form is gone.
  EXPECT_TRUE(driver.has_widget("hi"));
  EXPECT_FALSE(driver.has_widget("09:06 hi"));
}

TEST_F(ChatWindow, AnsweringAReportMovesItIntoTheReportersConversation) {
  open_rule_violations_tab(chat, window, 3);
  add_rule_violation(chat, "Bo", "a bot");
  add_rule_violation(chat, "Cy", "spam");
  driver.frame(2);
  double_click("Bo: a bot");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::ProcessReport{"Bo"}}));
  // Stops the test here if no conversation was opened, since the lines below index the second tab.
  // The first tab is the reports tab, left with Cy's report alone.
  ASSERT_EQ(chat.tabs.size(), 2u);
  EXPECT_EQ(chat.tabs[0].lines.size(), 1u);
  EXPECT_EQ(chat.tabs[1].name, "Bo");
  EXPECT_EQ(chat.tabs[1].lines[0].display, "Bo: a bot");
  EXPECT_EQ(chat.selected_tab, 3u);
  EXPECT_TRUE(chat.chat_on);
}

// Every case starts from the same list and one open tab for channel 5. The expected values are the
// intents sent, whether the dialog stays open and the selected tab.
TEST_F(ChatWindow, TheChannelsDialogOpensJoinsSelectsAndCloses) {
  struct Case {
    std::string name;
    std::function<void()> act;
    std::vector<UiIntent> intents;
    bool open_after;
    std::size_t selected_after;
  };
  const std::vector<Case> cases = {
      {"existing tab",
       [&] {
         // Channel 5 already has a tab at index 0, so opening it sends nothing and selects value
         // 2.
         driver.click("Trade");
         driver.click("Open");
       },
       {},
       false,
       2},
      {"new channel",
       [&] {
         driver.click("Help");
         driver.click("Open");
       },
       {intent::OpenChannel{7}},
       false,
       0},
      {"own channel",
       [&] {
         // This entry carries the id 0xFFFF, and choosing it asks for a private channel to be
         // created instead of opening a channel by that id.
         driver.click("Private");
         driver.click("Open");
       },
       {intent::CreatePrivateChannel{}},
       false,
       0},
      {"double click", [&] { double_click("Help"); }, {intent::OpenChannel{7}}, false, 0},
      {"blank private name",
       [&] {
         driver.click("private_name");
         // Three blanks trim to an empty name: nothing is sent and the dialog stays open, while "
         // Bo " in the next case is sent as "Bo".
         driver.type_text("   ");
         driver.press_key(SDL_SCANCODE_RETURN);
         driver.frame(2);
       },
       {},
       true,
       0},
      {"private name",
       [&] {
         driver.click("private_name");
         driver.type_text(" Bo ");
         driver.press_key(SDL_SCANCODE_RETURN);
         driver.frame(2);
       },
       {intent::OpenPrivateChat{"Bo"}},
       false,
       0},
      {"escape",
       [&] {
         // An entry is chosen first to show that Escape drops the choice rather than joining the
         // channel.
         driver.click("Help");
         driver.press_key(SDL_SCANCODE_ESCAPE);
         driver.frame(2);
       },
       {},
       false,
       0},
      {"cancel", [&] { driver.click("Cancel"); }, {}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chat = ui::ChatState{};
    intents.clear();
    // The title differs from the list entry "Trade", so a click on that label cannot mean the tab.
    open_channel_tab(chat, window, 5, "Trade tab", false);
    // Starting from the local tab, a selected value of 2 can come from nothing but the dialog.
    chat.selected_tab = ui::kLocalTab;
    set_channel_list(chat, {{"Trade", 5}, {"Help", 7}, {"Private", 0xFFFF}});
    driver.frame(2);
    c.act();
    EXPECT_EQ(intents, c.intents);
    EXPECT_EQ(chat.channel_dialog.has_value(), c.open_after);
    EXPECT_EQ(chat.selected_tab, c.selected_after);
  }
}

TEST_F(ChatWindow, TheNameDialogAsksWithTheTrimmedName) {
  open_channel_tab(chat, window, 9, "Mine", true);
  driver.frame(2);
  right_click("Mine");
  driver.click("Exclude Player...");
  ASSERT_TRUE(chat.name_dialog.has_value());
  // Mode 0 excludes the named player and mode 1 invites, as the second half shows.
  EXPECT_EQ(chat.name_dialog_mode, 0);
  driver.frame(2);
  EXPECT_TRUE(driver.is_active("name_dialog"));
  driver.type_text("  Bo ");
  driver.frame();
  driver.click("Ok");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::ExcludeFromChannel{"Bo"}}));
  EXPECT_FALSE(chat.name_dialog.has_value());

  // The dialog is open whenever the optional holds a value, so an empty string opens it with an
  // empty field.
  chat.name_dialog = std::string();
  chat.name_dialog_mode = 1;
  driver.frame(2);
  driver.type_text("Cy");
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  EXPECT_EQ(intents.back(), UiIntent(intent::InviteToChannel{"Cy"}));
  chat.name_dialog = std::string("Dee");
  driver.frame(2);
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame(2);
  EXPECT_FALSE(chat.name_dialog.has_value());
  // The two intents are Bo's exclusion and Cy's invitation; closing with Escape sent nothing for
  // "Dee".
  EXPECT_EQ(intents.size(), 2u);
}

TEST_F(ChatWindow, TheTitleBarsCloseButtonIsReported) {
  driver.frame(2);
  driver.move_pointer(driver.widget("custom_title_bar_close").centre().x,
                      driver.widget("custom_title_bar_close").centre().y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  // Read right after the frame of the release: another frame would assign the result anew and the
  // click would no longer be in it.
  EXPECT_TRUE(result.title.close_clicked);
}

}  // namespace
}  // namespace kavra::app::hud
