// The longest texts a player sends: a line said in the chat's Local tab, a private message written
// as "*name*" before its text, a writable letter whose item takes 65,535 bytes, a line said to an NPC
// in its window, and a hotkey's text, sent automatically or put into the chat line. Each at the
// largest length one message carries, one byte more, and a paste far past it: the box keeps the
// start that one message carries, and Enter, OK or the hotkey's key sends what the box showed, as
// one frame. Where a request cannot be sent, the text stays in its box. Whole frames of an application state in the
// game at 1280 × 720, the player's keys and clicks as SDL events, the requests read as the session
// takes them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "core/text.hpp"
#include "net/encode.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/support/clipboard_turn.hpp"

namespace kavra::app {
namespace {

using net::SpeakType;

constexpr std::uint32_t k_letter_id = 43;

enum class Request { ChatLine, PrivateMessage, Letter, NpcLine, HotkeySent, HotkeyToLine };
enum class Length { Largest, OneMore, FarPast };

struct Row {
  const char* name;
  Request request;
  Length length;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The bytes a box keeps: a line of the Local tab, a line to an NPC and a hotkey's text go out as a
// plain say (a private message's name and text take what its marks give up); a letter's item takes
// more than one message carries.
std::size_t box_room(Request request) {
  return request == Request::Letter ? net::write_text_budget() : net::say_text_budget(SpeakType::Say, {});
}

constexpr const char* k_npc_name = "Ferrin";

std::string repeated(char c, std::size_t n) { return std::string(n, c); }

// What the player pastes: exactly the room, one byte more, or far past it. The private message far
// past its room is a name of 30,000 letters and a text of 40,000.
std::string pasted_text(const Row& row) {
  const std::size_t room = box_room(row.request);
  const std::size_t extra = row.length == Length::Largest ? 0 : row.length == Length::OneMore ? 1 : 40000;
  switch (row.request) {
    case Request::ChatLine:
      return repeated('b', room + extra);
    case Request::PrivateMessage:
      if (row.length == Length::FarPast) return "*" + repeated('a', 30000) + "* " + repeated('b', 40000);
      return "*Bob*" + repeated('b', room - 5 + extra);
    case Request::Letter:
      break;
    case Request::NpcLine:
      return repeated('n', room + extra);
    case Request::HotkeySent:
    case Request::HotkeyToLine:
      return repeated('h', room + extra);
  }
  return repeated('c', room + extra);
}

// Two texts alike; told apart by their lengths and where they part, never printed whole.
::testing::AssertionResult same_text(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  const auto around = [at](std::string_view text) {
    const std::size_t from = at < 8 ? 0 : at - 8;
    return std::string(text.substr(from, 24));
  };
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " are expected; they part at byte " << at << ": \"" << around(actual)
                                       << "\" where \"" << around(expected) << "\" is expected";
}

// The request is one frame of the session; at the largest length, one byte more is not.
void expect_one_frame(const net::ClientCommand& command) {
  const auto message = net::encode_command(command, 0);
  ASSERT_TRUE(message.has_value()) << message.error();
  ASSERT_TRUE(message->has_value());
  const auto frame = net::write_frame(net::SessionKey{}, **message);
  EXPECT_TRUE(frame.has_value()) << frame.error();
}

void expect_no_frame(const net::ClientCommand& command) {
  const auto message = net::encode_command(command, 0);
  if (!message.has_value() || !message->has_value()) return;
  EXPECT_FALSE(net::write_frame(net::SessionKey{}, **message).has_value())
      << "a request one byte longer still fits in a frame";
}

class LongRequests : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    app().character_name = "Ana";
  }

  void stroke(const testing::Stroke& done, int frames = 3) { testing::play_stroke(driver(), done, frames); }

  // Enter turns the chat line on; it holds the keyboard from the next frame.
  void open_chat_line() {
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(2);
    ASSERT_TRUE(hud().chat_state.chat_on);
  }

  // The server opens a writable letter whose item takes `max_length` bytes, holding `text`.
  void open_letter(std::string text, std::uint16_t max_length = 0xFFFF) {
    session_->events.send(net::ev::TextWindow{std::move(text), "", "", k_letter_id, 100, max_length, true});
    driver().frame(3);
    ASSERT_TRUE(app().extra_windows.text_window.has_value()) << "the letter is open";
  }

  const std::optional<TextWindowState>& letter() { return app().extra_windows.text_window; }

  // The player talks to Ferrin, who stands beside them: his window opens with its line holding the
  // keyboard.
  void open_npc_window() {
    net::CreatureInfo npc;
    npc.name = k_npc_name;
    npc.position = app().frame.player.position;
    npc.position.x += 1;
    app().world_map.creatures.emplace(0x80000010u, npc);
    windows::open_npc_window(app().interaction.npc_windows, k_npc_name);
    driver().frame(3);
    ASSERT_TRUE(active("npc_chat")) << "the NPC's line holds the keyboard";
  }
  std::string& npc_line() { return app().interaction.npc_windows.at(0).input; }

  // A click into the Hotkeys window's F1 field (the game starts with the window open), and on its
  // "Send automatically" box first when `sent_automatically`.
  void edit_first_hotkey(bool sent_automatically) {
    hud().hotkeys.open = true;
    driver().frame(2);
    if (sent_automatically) driver().click("F1 send");
    driver().click("F1 text");
    driver().frame(2);
    ASSERT_TRUE(active("F1 text")) << "the F1 field holds the keyboard";
    ASSERT_EQ(hud().hotkey_bar[0].flag, sent_automatically);
  }

  // The text the toolkit's box holds for the item drawn last with this id, as it draws it.
  std::string box_text(std::string_view id) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiInputTextState* edit = ImGui::GetInputTextState(driver().widget(id).id);
    if (edit == nullptr) return "(the box is not being edited)";
    std::string text(static_cast<std::size_t>(edit->CurLenA), '\0');
    ImTextStrToUtf8(text.data(), static_cast<int>(text.size()) + 1, edit->TextW.Data, edit->TextW.Data + edit->CurLenW);
    return text;
  }

 private:
  const test::ClipboardTurn clipboard_;
};

class EveryLongRequest : public LongRequests, public ::testing::WithParamInterface<Row> {};

TEST_P(EveryLongRequest, sends_the_text_its_box_kept_in_one_frame) {
  const Row& row = GetParam();
  const std::string pasted = pasted_text(row);
  const std::string kept = pasted.substr(0, std::min(pasted.size(), box_room(row.request)));
  std::vector<net::ClientCommand> requests;

  if (row.request == Request::Letter) {
    ASSERT_NO_FATAL_FAILURE(open_letter(""));
    stroke(testing::pasted(pasted));
    ASSERT_EQ(letter()->text.size(), kept.size());
    EXPECT_TRUE(same_text(letter()->text, kept));
    EXPECT_TRUE(same_text(box_text("text_window_text"), kept));
    EXPECT_TRUE(driver().has_widget(fmt::format("{}/{}", kept.size(), box_room(row.request))))
        << "the counter counts against what one message carries";
    driver().click("OK");
    driver().frame(2);
    requests = sent();
    EXPECT_FALSE(letter().has_value()) << "OK closes the letter once it is sent";
    ASSERT_EQ(requests.size(), 1u);
    const auto* written = std::get_if<net::cmd::WriteText>(&requests.front());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->window_id, k_letter_id);
    EXPECT_TRUE(same_text(written->text, kept));
    ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
    if (row.length == Length::Largest) expect_no_frame(net::cmd::WriteText{k_letter_id, kept + "c"});
    return;
  }

  if (row.request == Request::NpcLine) {
    ASSERT_NO_FATAL_FAILURE(open_npc_window());
    stroke(testing::pasted(pasted));
    ASSERT_EQ(npc_line().size(), kept.size());
    EXPECT_TRUE(same_text(npc_line(), kept));
    EXPECT_TRUE(same_text(box_text("npc_chat"), kept));
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(2);
    requests = sent();
    EXPECT_TRUE(npc_line().empty()) << "the line empties once it is sent";
    ASSERT_EQ(requests.size(), 1u);
    const auto* said = std::get_if<net::cmd::Say>(&requests.front());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->kind, SpeakType::Say);
    EXPECT_TRUE(same_text(said->text, kept));
    ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
    if (row.length == Length::Largest) expect_no_frame(net::cmd::Say{SpeakType::Say, std::nullopt, kept + "n"});
    return;
  }

  if (row.request == Request::HotkeySent || row.request == Request::HotkeyToLine) {
    const bool sent_automatically = row.request == Request::HotkeySent;
    ASSERT_NO_FATAL_FAILURE(edit_first_hotkey(sent_automatically));
    stroke(testing::pasted(pasted));
    ASSERT_EQ(hud().hotkey_bar[0].text.size(), kept.size());
    EXPECT_TRUE(same_text(hud().hotkey_bar[0].text, kept));
    EXPECT_TRUE(same_text(box_text("F1 text"), kept));
    // Enter ends the edit; F1 fires the hotkey.
    stroke(testing::key(SDL_SCANCODE_RETURN));
    ASSERT_FALSE(active("F1 text"));
    stroke(testing::key(SDL_SCANCODE_F1));
    if (!sent_automatically) {
      EXPECT_TRUE(sent().empty()) << "the hotkey only puts its text into the line";
      ASSERT_TRUE(hud().chat_state.chat_on);
      ASSERT_EQ(hud().chat_state.draft.size(), kept.size());
      EXPECT_TRUE(same_text(hud().chat_state.draft, kept)) << "the line takes what the hotkey's field showed";
      driver().press_key(SDL_SCANCODE_RETURN);
      driver().frame(2);
      EXPECT_TRUE(hud().chat_state.draft.empty()) << "the line empties once it is sent";
    } else {
      EXPECT_TRUE(hud().chat_state.draft.empty()) << "a hotkey sent automatically leaves the line as it was";
    }
    requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    const auto* said = std::get_if<net::cmd::Say>(&requests.front());
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->kind, SpeakType::Say);
    EXPECT_TRUE(same_text(said->text, kept));
    ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
    EXPECT_TRUE(same_text(hud().hotkey_bar[0].text, kept)) << "the hotkey keeps its text";
    return;
  }

  ASSERT_NO_FATAL_FAILURE(open_chat_line());
  stroke(testing::pasted(pasted));
  ASSERT_EQ(hud().chat_state.draft.size(), kept.size());
  EXPECT_TRUE(same_text(hud().chat_state.draft, kept));
  EXPECT_TRUE(same_text(box_text("chat_draft"), kept));
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  requests = sent();
  EXPECT_TRUE(hud().chat_state.draft.empty()) << "the line empties once it is sent";
  ASSERT_EQ(requests.size(), 1u);
  const auto* said = std::get_if<net::cmd::Say>(&requests.front());
  ASSERT_NE(said, nullptr);
  ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
  if (row.request == Request::ChatLine) {
    EXPECT_EQ(said->kind, SpeakType::Say);
    EXPECT_TRUE(same_text(said->text, kept));
    if (row.length == Length::Largest) expect_no_frame(net::cmd::Say{SpeakType::Say, std::nullopt, kept + "b"});
    return;
  }
  // The name between the marks, the text after them.
  const std::size_t second = kept.find('*', 1);
  const std::string name = kept.substr(1, second - 1);
  const std::string text(core::trim(std::string_view(kept).substr(second + 1)));
  EXPECT_EQ(said->kind, SpeakType::PrivateTo);
  ASSERT_TRUE(said->receiver.has_value());
  EXPECT_TRUE(same_text(*said->receiver, name));
  EXPECT_TRUE(same_text(said->text, text));
  if (row.length == Length::Largest) expect_no_frame(net::cmd::Say{SpeakType::PrivateTo, name, text + "b"});
  // The player's tab for the receiver shows the line that was sent.
  const ui::ChatState& chat = hud().chat_state;
  ASSERT_GE(chat.selected_tab, ui::kFirstOwnTab);
  const ui::ChatTab& tab = chat.tabs.at(chat.selected_tab - ui::kFirstOwnTab);
  ASSERT_FALSE(tab.lines.empty());
  EXPECT_TRUE(same_text(tab.lines.back().text, text));
}

INSTANTIATE_TEST_SUITE_P(LongRequests, EveryLongRequest,
                         ::testing::Values(Row{"chat_line_largest", Request::ChatLine, Length::Largest},
                                           Row{"chat_line_one_more", Request::ChatLine, Length::OneMore},
                                           Row{"chat_line_far_past", Request::ChatLine, Length::FarPast},
                                           Row{"private_message_largest", Request::PrivateMessage, Length::Largest},
                                           Row{"private_message_one_more", Request::PrivateMessage, Length::OneMore},
                                           Row{"private_message_far_past", Request::PrivateMessage, Length::FarPast},
                                           Row{"letter_largest", Request::Letter, Length::Largest},
                                           Row{"letter_one_more", Request::Letter, Length::OneMore},
                                           Row{"letter_far_past", Request::Letter, Length::FarPast},
                                           Row{"npc_line_largest", Request::NpcLine, Length::Largest},
                                           Row{"npc_line_one_more", Request::NpcLine, Length::OneMore},
                                           Row{"npc_line_far_past", Request::NpcLine, Length::FarPast},
                                           Row{"hotkey_sent_largest", Request::HotkeySent, Length::Largest},
                                           Row{"hotkey_sent_one_more", Request::HotkeySent, Length::OneMore},
                                           Row{"hotkey_sent_far_past", Request::HotkeySent, Length::FarPast},
                                           Row{"hotkey_to_line_largest", Request::HotkeyToLine, Length::Largest},
                                           Row{"hotkey_to_line_one_more", Request::HotkeyToLine, Length::OneMore},
                                           Row{"hotkey_to_line_far_past", Request::HotkeyToLine, Length::FarPast}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A line as long as the Local tab's say carries is longer than a channel's message carries: once the
// server shows its channel, Enter sends nothing and the line stays; shortened to fit, it is sent.
TEST_F(LongRequests, a_line_too_long_for_the_shown_channel_stays_until_it_fits) {
  const std::string line = repeated('b', box_room(Request::ChatLine));
  const std::size_t channel_room = net::say_on_channel_text_budget();
  ASSERT_LT(channel_room, line.size());
  ASSERT_NO_FATAL_FAILURE(open_chat_line());
  stroke(testing::pasted(line));
  ASSERT_TRUE(same_text(hud().chat_state.draft, line));
  session_->events.send(net::ev::ChannelOpened{"Trade", 5});
  driver().frame(3);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(same_text(hud().chat_state.draft, line)) << "a line that cannot be sent stays in its box";
  EXPECT_TRUE(hud().chat_state.sent_history.empty());

  ASSERT_NO_FATAL_FAILURE(open_chat_line());
  for (std::size_t i = channel_room; i < line.size(); ++i) stroke(testing::key(SDL_SCANCODE_BACKSPACE), 2);
  ASSERT_EQ(hud().chat_state.draft.size(), channel_room);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  const std::vector<net::ClientCommand> requests = sent();
  ASSERT_EQ(requests.size(), 1u);
  const auto* said = std::get_if<net::cmd::SayOnChannel>(&requests.front());
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->channel, 5);
  EXPECT_TRUE(same_text(said->text, line.substr(0, channel_room)));
  ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
  EXPECT_TRUE(hud().chat_state.draft.empty());
}

// The server's letter holds more than one message carries (its item takes 65,535 bytes): OK on a
// changed text that is still too long keeps the window and the text; shortened to fit, it is sent.
TEST_F(LongRequests, a_letter_too_long_to_send_stays_open_until_it_fits) {
  const std::size_t room = net::write_text_budget();
  const std::string text = repeated('d', 65534);
  ASSERT_NO_FATAL_FAILURE(open_letter(text));
  stroke(testing::key(SDL_SCANCODE_END));
  stroke(testing::key(SDL_SCANCODE_BACKSPACE));
  ASSERT_EQ(letter()->text.size(), text.size() - 1);
  driver().click("OK");
  driver().frame(2);
  EXPECT_TRUE(sent().empty());
  ASSERT_TRUE(letter().has_value()) << "OK on a text that cannot be sent keeps the letter open";
  EXPECT_EQ(letter()->text.size(), text.size() - 1) << "and its text";

  // The click on OK took the keyboard from the box: the player clicks back into it.
  driver().click("text_window_text");
  driver().frame(2);
  stroke(testing::key(SDL_SCANCODE_END));
  while (letter()->text.size() > room) stroke(testing::key(SDL_SCANCODE_BACKSPACE), 2);
  driver().click("OK");
  driver().frame(2);
  const std::vector<net::ClientCommand> requests = sent();
  ASSERT_EQ(requests.size(), 1u);
  const auto* written = std::get_if<net::cmd::WriteText>(&requests.front());
  ASSERT_NE(written, nullptr);
  EXPECT_TRUE(same_text(written->text, repeated('d', room)));
  ASSERT_NO_FATAL_FAILURE(expect_one_frame(requests.front()));
  EXPECT_FALSE(letter().has_value());
}

// At the limit, a typed character is refused before it goes in, a character of three bytes where two
// are free as well (and the rest of its paste with it), and one byte still goes in where one is
// free. A paste past the limit into a line that holds text keeps its start, cut between characters,
// and undo and redo act on what went in.
TEST_F(LongRequests, at_the_limit_typing_is_refused_and_undo_and_redo_act_on_what_went_in) {
  const std::size_t room = box_room(Request::ChatLine);
  ASSERT_NO_FATAL_FAILURE(open_chat_line());
  const std::string start = repeated('b', room - 4);
  stroke(testing::pasted(start));
  ASSERT_TRUE(same_text(hud().chat_state.draft, start));

  stroke(testing::pasted("\u00e9"));
  stroke(testing::pasted("\u2014x"));
  EXPECT_TRUE(same_text(hud().chat_state.draft, start + "\u00e9")) << "a character that does not fit whole is left out";
  stroke(testing::typed("x"));
  stroke(testing::pasted("\u00e9"));
  stroke(testing::typed("y"));
  stroke(testing::typed("z"));
  EXPECT_TRUE(same_text(hud().chat_state.draft, start + "\u00e9xy")) << "typing stops at the limit";
  EXPECT_TRUE(same_text(box_text("chat_draft"), hud().chat_state.draft));

  stroke(testing::k_undo);
  EXPECT_TRUE(same_text(hud().chat_state.draft, start + "\u00e9x"));
  stroke(testing::k_undo);
  stroke(testing::k_undo);
  EXPECT_TRUE(same_text(hud().chat_state.draft, start));
  stroke(testing::pasted("pq\u2014rs"));
  EXPECT_TRUE(same_text(hud().chat_state.draft, start + "pq")) << "a paste keeps its start, cut between characters";
  stroke(testing::k_undo);
  EXPECT_TRUE(same_text(hud().chat_state.draft, start));
  stroke(testing::k_redo);
  EXPECT_TRUE(same_text(hud().chat_state.draft, start + "pq"));
  EXPECT_TRUE(same_text(box_text("chat_draft"), hud().chat_state.draft));

  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  const std::vector<net::ClientCommand> requests = sent();
  ASSERT_EQ(requests.size(), 1u);
  const auto* said = std::get_if<net::cmd::Say>(&requests.front());
  ASSERT_NE(said, nullptr);
  EXPECT_TRUE(same_text(said->text, start + "pq"));
}

}  // namespace
}  // namespace kavra::app
