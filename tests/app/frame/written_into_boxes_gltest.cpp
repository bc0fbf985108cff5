// What a player pastes or types into a box of one line, and what a server puts into the guild leader's
// box: whole frames of the program in the game at 1280 × 720, keys, text and clicks as SDL events,
// the server's guild state through the test's session. Each box (the chat line, an NPC's line, a
// hotkey's text, the name of a VIP to add, the leader's message of the day) is read back from the
// glyphs the frame drew in it, and what it sends from the requests the session takes.
//
// - Stacked accents ("a" with 30,000 acute accents) and separate accents ("Zółw Ánna Ếch" with each
//   accent a character of its own): the box shows the letters composed, three marks at most on one,
//   and the text after them; it sends what it shows.
// - Lines pasted into a box of one line: each line break (CR LF, LF, a lone CR) is one blank.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/frame/loop_entry.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/frame/text_box_driver.hpp"

namespace kavra::app::written_into_boxes_test {
namespace {

constexpr std::string_view k_motd_hint = "Message of the day (shown in the guild channel)";

class Boxes : public testing::TextBoxDriver {
 protected:
  void SetUp() override {
    testing::TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    app().character_name = "Ana";
  }

 public:
  // Text as the system's text input delivers it: pieces of at most the 31 bytes its event carries,
  // cut between characters, all before the next frame.
  void type_in_pieces(std::string_view text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    const std::size_t piece = sizeof(event.text.text) - 1;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t n = std::min(piece, text.size() - at);
      while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
      std::memset(event.text.text, 0, sizeof(event.text.text));
      std::memcpy(event.text.text, text.data() + at, n);
      feed_ui_input(app(), event);
      at += n;
    }
    driver().frame(3);
  }

  // A paste with Ctrl held down for it and let go after, as the player pastes: what is typed next
  // comes without Ctrl.
  void paste_text(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
    press_with_ctrl(SDL_SCANCODE_V);
  }

  // The requests sent since the last call: a say, a VIP to add and a message of the day as texts.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    while (auto command = session().commands.try_recv()) {
      if (const auto* guild = std::get_if<net::cmd::GuildRequest>(&*command)) {
        if (const auto* motd = std::get_if<net::guild_request::SetMessageOfTheDay>(&guild->request)) {
          out.push_back("motd " + motd->text);
        }
        continue;
      }
      out.push_back(testing::sent_text(*command));
    }
    return out;
  }

  // The player leads a guild whose message of the day is `motd`, and opens the Guild window.
  void lead_guild_with(std::string motd) {
    session().events.send(net::ev::GuildInfo{guild_fixture::guild(3, guild_fixture::five_members(), std::move(motd))});
    driver().frame(2);
    if (!app().guild.open) {
      driver().click("Guild");
      driver().frame(2);
    }
    ASSERT_TRUE(app().guild.open);
  }
};

// A box of one line: how the player gives it the keyboard (empty), and sends what it holds.
struct Box {
  const char* name;
  std::function<void(Boxes&)> open;
  std::string label;  // the box's widget
  std::function<void(Boxes&)> send;
  std::string request;  // the request's text before what the box sent
};

std::vector<Box> boxes() {
  const auto enter = [](Boxes& t) { t.press(SDL_SCANCODE_RETURN); };
  return {
      {"chat_line",
       [](Boxes& t) {
         t.press(SDL_SCANCODE_RETURN);
         ASSERT_TRUE(t.hud().chat_state.chat_on);
       },
       "chat_draft", enter, "say "},
      {"npc_line",
       [](Boxes& t) {
         net::CreatureInfo npc;
         npc.name = "Ferrin";
         npc.position = t.app().frame.player.position;
         npc.position.x += 1;
         t.app().world_map.creatures.emplace(0x80000010u, npc);
         windows::open_npc_window(t.app().interaction.npc_windows, "Ferrin");
         t.driver().frame(3);
         ASSERT_TRUE(t.active("npc_chat"));
       },
       "npc_chat", enter, "say "},
      // Sent automatically: the hotkey's key says its text.
      {"hotkey_text",
       [](Boxes& t) {
         t.hud().hotkeys.open = true;
         t.driver().frame(2);
         t.driver().click("F1 send");
         t.driver().click("F1 text");
         t.driver().frame(2);
         ASSERT_TRUE(t.active("F1 text"));
       },
       "F1 text",
       [](Boxes& t) {
         t.press(SDL_SCANCODE_RETURN);
         t.press(SDL_SCANCODE_F1);
       },
       "say "},
      {"vip_name",
       [](Boxes& t) {
         t.app().game_lists.vip.add_vip_name = std::string();
         t.driver().frame(2);
         t.driver().click("add_vip_name");
         t.driver().frame(2);
         ASSERT_TRUE(t.active("add_vip_name"));
       },
       "add_vip_name",
       [](Boxes& t) {
         t.driver().click("Ok");
         t.driver().frame(2);
       },
       "add vip "},
      {"message_of_the_day",
       [](Boxes& t) {
         ASSERT_NO_FATAL_FAILURE(t.lead_guild_with(""));
         t.driver().click(k_motd_hint);
         t.driver().frame(2);
         ASSERT_TRUE(t.active(k_motd_hint));
       },
       std::string(k_motd_hint),
       [](Boxes& t) {
         t.driver().click("Save");
         t.driver().frame(2);
       },
       "motd "},
  };
}

std::string stacked_accents() {
  std::string text = "Motd: a";
  for (int i = 0; i < 30000; ++i) text += "\u0301";
  return text + " lit";
}

// Each accent a character of its own after its letter: o + acute, A + acute, E + circumflex + acute.
const std::string k_separate_accents = "Zo\u0301\u0142w A\u0301nna E\u0302\u0301ch";

struct Accents {
  const char* name;
  std::string text;
  std::string shown;  // what the box shows and sends
  // What the narrowest box shows at least of the end of `shown` (blanks aside): a box scrolls to the
  // cursor, so the start of a text wider than the box is out of sight.
  std::string end;
};

std::vector<Accents> accents() {
  // The first accent joins the letter, and two more stand on it.
  return {{"stacked", stacked_accents(), "Motd: \u00E1\u0301\u0301 lit", "\u00E1\u0301\u0301lit"},
          {"separate", k_separate_accents, "Z\u00F3\u0142w \u00C1nna \u1EBEch", "\u00C1nna\u1EBEch"}};
}

// The box draws the end of `accents.shown`, at least its `end`: the letters composed, and what
// follows them.
::testing::AssertionResult shows_the_end(const std::string& drawn, const Accents& accents) {
  const std::string seen = test::without_blanks(drawn);
  const std::string whole = test::without_blanks(accents.shown);
  if (whole.ends_with(seen) && seen.ends_with(accents.end)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the box shows \"" << drawn << "\" of \"" << accents.shown << "\"";
}

enum class Way { Pasted, Typed };

struct AccentsRow {
  std::string name;
  Box box;
  Accents accents;
  Way way;
};

void PrintTo(const AccentsRow& row, std::ostream* out) { *out << row.name; }

std::vector<AccentsRow> accents_rows() {
  std::vector<AccentsRow> rows;
  for (const Box& box : boxes()) {
    for (const Accents& text : accents()) {
      for (const Way way : {Way::Pasted, Way::Typed}) {
        rows.push_back(
            {std::string(box.name) + "_" + text.name + (way == Way::Pasted ? "_pasted" : "_typed"), box, text, way});
      }
    }
  }
  return rows;
}

class BoxAccents : public Boxes, public ::testing::WithParamInterface<AccentsRow> {};

TEST_P(BoxAccents, the_box_shows_the_letters_composed_with_what_follows_and_sends_what_it_shows) {
  const AccentsRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(row.box.open(*this));
  if (row.way == Way::Pasted) {
    paste_text(row.accents.text);
  } else {
    type_in_pieces(row.accents.text);
  }
  driver().frame(2);
  EXPECT_TRUE(shows_the_end(drawn_in(row.box.label), row.accents));
  (void)requests();
  row.box.send(*this);
  EXPECT_EQ(requests(), std::vector<std::string>{row.box.request + row.accents.shown});
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxAccents, ::testing::ValuesIn(accents_rows()),
                         [](const auto& info) { return info.param.name; });

// The server's message of the day in the leader's box: composed as the box shows it, the leader's
// letter after its end, and Save sends what the box shows.
class MotdAccents : public Boxes, public ::testing::WithParamInterface<Accents> {};

TEST_P(MotdAccents, the_leaders_box_shows_the_servers_message_composed_and_save_sends_it) {
  const Accents& text = GetParam();
  ASSERT_NO_FATAL_FAILURE(lead_guild_with(text.text));
  EXPECT_TRUE(shows_the_end(drawn_in(k_motd_hint), text)) << "before a click";
  driver().click(k_motd_hint);
  driver().frame(2);
  press(SDL_SCANCODE_END);
  type("!");
  EXPECT_TRUE(
      shows_the_end(drawn_in(k_motd_hint), Accents{text.name, text.shown + "!", text.shown + "!", text.end + "!"}));
  (void)requests();
  driver().click("Save");
  driver().frame(2);
  EXPECT_EQ(requests(), std::vector<std::string>{"motd " + text.shown + "!"});
}

INSTANTIATE_TEST_SUITE_P(Messages, MotdAccents, ::testing::ValuesIn(accents()),
                         [](const auto& info) { return std::string(info.param.name); });

// A mark typed or pasted after a letter the box already holds joins it; a mark past the few a letter
// takes is left out.
TEST_F(Boxes, a_mark_typed_or_pasted_after_a_letter_of_the_box_joins_it) {
  press(SDL_SCANCODE_RETURN);
  ASSERT_TRUE(hud().chat_state.chat_on);
  type_in_pieces("Zo");
  type_in_pieces("\u0301");
  type_in_pieces("\u0142w E");
  paste_text("\u0302");
  type_in_pieces("\u0301");
  type_in_pieces("ch x");
  EXPECT_EQ(test::without_blanks(drawn_in("chat_draft")), test::without_blanks("Z\u00F3\u0142w \u1EBEch x"));
  // Five marks below the x, which joins none of them: three stay.
  paste_text("\u0331\u0331");
  type_in_pieces("\u0331\u0331\u0331");
  (void)requests();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(requests(), std::vector<std::string>{"say Z\u00F3\u0142w \u1EBEch x\u0331\u0331\u0331"});
}

// Lines pasted into a box of one line.
struct BreakRow {
  std::string name;
  Box box;
  std::string line_break;
};

void PrintTo(const BreakRow& row, std::ostream* out) { *out << row.name; }

std::vector<BreakRow> break_rows() {
  std::vector<BreakRow> rows;
  for (const Box& box : boxes()) {
    for (const auto& [name, line_break] : {std::pair{"cr_lf", "\r\n"}, std::pair{"lf", "\n"}, std::pair{"cr", "\r"}}) {
      rows.push_back({std::string(box.name) + "_" + name, box, line_break});
    }
  }
  return rows;
}

class PastedLineBreaks : public Boxes, public ::testing::WithParamInterface<BreakRow> {};

TEST_P(PastedLineBreaks, each_line_break_is_one_blank) {
  const BreakRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(row.box.open(*this));
  paste_text("first line" + row.line_break + "second line");
  driver().frame(2);
  (void)requests();
  row.box.send(*this);
  EXPECT_EQ(requests(), std::vector<std::string>{row.box.request + "first line second line"});
}

INSTANTIATE_TEST_SUITE_P(Boxes, PastedLineBreaks, ::testing::ValuesIn(break_rows()),
                         [](const auto& info) { return info.param.name; });

// A box of several lines that takes line breaks, the letter to write, keeps each pasted one as a break
// of its own, a lone CR too.
TEST_F(Boxes, lines_pasted_into_a_letter_to_write_stay_lines) {
  session().events.send(net::ev::TextWindow{"", "", "", 43, 100, 0xFFFF, true});
  driver().frame(3);
  ASSERT_TRUE(app().extra_windows.text_window.has_value()) << "the letter is open";
  driver().frame(2);
  paste_text("first line\r\nsecond line\rthird line\nend");
  EXPECT_EQ(app().extra_windows.text_window->text, "first line\nsecond line\nthird line\nend");
}

// A letter to read, copied whole and pasted into the chat line, is said with a blank for each of its
// line breaks.
TEST_F(Boxes, a_letter_copied_into_the_chat_line_is_said_with_a_blank_for_each_line_break) {
  session().events.send(net::ev::TextWindow{"Dear Ana,\r\nthe letter\n\nSecond line here\rend", "Guard", "today", 42,
                                            100, 0xFFFF, false});
  driver().frame(3);
  ASSERT_TRUE(app().extra_windows.text_window.has_value()) << "the letter is open";
  driver().click("text_window_text");
  driver().frame(2);
  press_with_ctrl(SDL_SCANCODE_A);
  press_with_ctrl(SDL_SCANCODE_C);

  driver().click("chat_draft");
  driver().frame(2);
  ASSERT_TRUE(active("chat_draft"));
  press_with_ctrl(SDL_SCANCODE_V);
  (void)requests();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(requests(), std::vector<std::string>{"say Dear Ana, the letter  Second line here end"});
}

}  // namespace
}  // namespace kavra::app::written_into_boxes_test
