// The guild's message of the day replaced by the server while its leader types in the field: the
// field shows the new message at once, whatever its length up to the field's limit, and typing,
// paste, undo, redo and Save go on from it. Whole frames of an application state in the game at
// 1280 × 800, the server's guild states through the test's session, keys as SDL events; the text is
// read back from what the frame drew, and Save's request from what the session was sent.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cyclopedia/guild_window.hpp"
#include "app/shell/app_state.hpp"
#include "net/commands.hpp"
#include "net/encode.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_brightness.hpp"
#include "tests/app/drawn_field.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;

constexpr std::string_view k_motd_hint = "Message of the day (shown in the guild channel)";
// The most a leader writes in the box: what Save's request carries.
const std::size_t k_motd_limit = net::guild_motd_text_budget();

// `bytes` bytes of a message that ends in a letter (Save trims blanks).
std::string message_of(std::size_t bytes, std::string_view unit = "Raid at dusk, bring runes. ") {
  std::string out;
  while (out.size() < bytes) out += unit;
  out.resize(bytes);
  out.back() = 'e';
  return out;
}

// `text` as the read-back names its glyphs: the toolkit draws a U+FFFD the built-in fonts do not carry
// with its fallback glyph. The toolkit's context is the window's.
std::string as_drawn(std::string text) {
  ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
  if (font.FindGlyphNoFallback(IM_UNICODE_CODEPOINT_INVALID) != nullptr) return text;
  char utf8[5] = {};
  const std::string fallback = ImTextCharToUtf8(utf8, font.FallbackChar);
  constexpr std::string_view k_replacement = "\uFFFD";
  for (std::size_t at = text.find(k_replacement); at != std::string::npos; at = text.find(k_replacement, at)) {
    text.replace(at, k_replacement.size(), fallback);
    at += fallback.size();
  }
  return text;
}

using testing::key;
using testing::pasted;
using testing::Stroke;
using testing::typed;

struct Case {
  const char* name;
  // The messages of the day the server sends, one after the other, while the field holds "hi".
  std::vector<std::string> messages;
  std::vector<Stroke> strokes;
  // The message Save sends.
  std::string saved;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
  const std::string at_200 = message_of(200);
  const std::string at_limit = message_of(k_motd_limit);
  const Stroke end = key(SDL_SCANCODE_END);
  const Stroke undo = testing::k_undo;
  const Stroke redo = testing::k_redo;
  return {
      {"two_hundred_bytes", {at_200}, {end, typed("X"), undo, redo}, at_200 + "X"},
      {"two_hundred_bytes_then_a_paste", {at_200}, {end, typed("X"), undo, redo, pasted("yz"), undo}, at_200 + "X"},
      // A letter past the field's limit is refused; one taken out makes room for it.
      {"at_the_limit",
       {at_limit},
       {end, typed("X"), undo, redo, key(SDL_SCANCODE_BACKSPACE), typed("X")},
       at_limit.substr(0, k_motd_limit - 1) + "X"},
      {"two_hundred_then_at_the_limit_then_shorter",
       {at_200, at_limit, "Meet at the gate"},
       {end, typed("X"), undo, redo},
       "Meet at the gateX"},
      // A message of several lines: the field shows each line, and typing goes on at the end of the
      // last.
      {"two_lines", {"Raid at nine\nBring potions"}, {end, typed("X"), undo, redo}, "Raid at nine\nBring potionsX"},
      {"lines_at_the_limit",
       {message_of(k_motd_limit, "Raid at dusk,\nbring runes. ")},
       {end, typed("X"), key(SDL_SCANCODE_BACKSPACE), typed("X")},
       message_of(k_motd_limit, "Raid at dusk,\nbring runes. ").substr(0, k_motd_limit - 1) + "X"},
      {"two_byte_characters",
       {message_of(3000, "\xC3\xA9t\xC3\xA9 ")},
       {end, typed("X"), undo, redo},
       message_of(3000, "\xC3\xA9t\xC3\xA9 ") + "X"},
  };
}

// The Guild window of a leader (or a member) at 1280 × 800, the server's guild states through the
// test's session.
class GuildMotdField : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_frame_width, k_frame_height));
  }

  static constexpr int k_frame_width = 1280;
  static constexpr int k_frame_height = 800;
  const test::ClipboardTurn clipboard_;

  void send_message_of_the_day(std::string motd, std::uint8_t rank = 3) {
    session_->events.send(net::ev::GuildInfo{fx::guild(rank, fx::five_members(), std::move(motd))});
    driver().frame(2);
  }

  void open_guild_window() {
    driver().click("Guild");
    driver().frame(2);
    ASSERT_TRUE(app().guild.open);
  }

  const ImGuiWindow& guild_window() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByName(std::string(k_guild_window_name).c_str());
    EXPECT_NE(window, nullptr);
    return *window;
  }

  // The lines of text the last frame drew in the message's box, top to bottom.
  std::vector<std::string> lines_in_the_box() {
    const test::WidgetRect field = driver().widget(k_motd_hint);
    return testing::drawn_lines_within(guild_window(), ImRect(field.min, field.max));
  }

  std::vector<std::string> saved_messages() {
    std::vector<std::string> out;
    for (const net::ClientCommand& command : sent()) {
      if (const auto* guild = std::get_if<net::cmd::GuildRequest>(&command)) {
        if (const auto* motd = std::get_if<net::guild_request::SetMessageOfTheDay>(&guild->request)) {
          out.push_back(motd->text);
        }
      }
    }
    return out;
  }

  // Save sends exactly `motd`.
  void expect_save_sends(const std::string& motd) {
    (void)sent();
    driver().click("Save");
    driver().frame(2);
    EXPECT_EQ(saved_messages(), std::vector<std::string>{motd});
  }

  // The lines drawn left of the member panel (the guild's name and the player's standing, the
  // message of the day, the member table), without blanks.
  std::vector<std::string> member_view_lines() {
    const ImGuiWindow& window = guild_window();
    const ImRect left(window.Pos, ImVec2(window.Pos.x + window.Size.x - 270, window.Pos.y + window.Size.y));
    std::vector<std::string> lines = testing::drawn_lines_within(window, left);
    for (std::string& line : lines) line = test::without_blanks(line);
    return lines;
  }

  // Save is off: a click on it sends nothing.
  void expect_save_sends_nothing() {
    (void)sent();
    driver().click("Save");
    driver().frame(2);
    EXPECT_EQ(saved_messages(), std::vector<std::string>{}) << "Save is off";
  }
};

class GuildMotdReplaced : public GuildMotdField, public ::testing::WithParamInterface<Case> {
 protected:
  // After every step: the field holds the keyboard and shows (a part of, for a long text) the text
  // the window keeps for it, each of its lines on a row.
  void expect_field_shows_draft() {
    EXPECT_TRUE(active(k_motd_hint)) << "the field still holds the keyboard";
    const std::string& draft = app().guild.motd_draft;
    EXPECT_LE(draft.size(), k_motd_limit);
    std::string shown;
    for (const std::string& line : lines_in_the_box()) shown += (shown.empty() ? "" : "\n") + line;
    ASSERT_FALSE(shown.empty());
    // Blanks read back from drawn glyphs are a guess from their gaps: the texts are compared without
    // them. A long text scrolls in the field: what shows is a part of it.
    if (draft.size() <= 20 || (draft.find('\n') != std::string::npos && draft.size() <= 40)) {
      EXPECT_EQ(test::without_blanks(shown), test::without_blanks(draft));
    } else {
      EXPECT_NE(test::without_blanks(draft).find(test::without_blanks(shown)), std::string::npos)
          << shown << " in " << draft;
    }
  }

  // The player leads a guild whose message of the day is `motd`, opens the Guild window, clicks the
  // field and types "hi" at its end.
  void type_hi_after(const std::string& motd) {
    send_message_of_the_day(motd);
    ASSERT_NO_FATAL_FAILURE(open_guild_window());
    driver().click(k_motd_hint);
    driver().press_key(SDL_SCANCODE_END);
    driver().frame(2);
    driver().type_text("hi");
    driver().frame(2);
    ASSERT_TRUE(active(k_motd_hint));
    ASSERT_EQ(app().guild.motd_draft, motd + "hi");
  }
};

TEST_P(GuildMotdReplaced, the_field_shows_the_new_message_and_editing_goes_on_from_it) {
  const Case& c = GetParam();
  // The player leads a guild without a message of the day.
  ASSERT_NO_FATAL_FAILURE(type_hi_after(""));

  for (const std::string& motd : c.messages) {
    SCOPED_TRACE("message of " + std::to_string(motd.size()) + " bytes");
    send_message_of_the_day(motd);
    EXPECT_EQ(app().guild.motd_draft, motd) << "another leader's message replaces the edit";
    ASSERT_NO_FATAL_FAILURE(expect_field_shows_draft());
  }
  int step = 0;
  for (const Stroke& stroke : c.strokes) {
    SCOPED_TRACE("stroke " + std::to_string(step++));
    testing::play_stroke(driver(), stroke, 2);
    ASSERT_NO_FATAL_FAILURE(expect_field_shows_draft());
  }
  EXPECT_EQ(app().guild.motd_draft, c.saved);
  expect_save_sends(c.saved);
}

// Another leader's message arrives while the leader types without a pause: the key of the frame that
// first draws the field with the new message acts on it, at the cursor kept after it, and Save
// carries exactly that.
class GuildMotdReplacedAsTyped : public GuildMotdReplaced {};

TEST_P(GuildMotdReplacedAsTyped, the_key_of_the_frame_acts_on_the_new_message) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(type_hi_after("Base"));

  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    SCOPED_TRACE("message " + std::to_string(i));
    // The frame takes the message in after its windows were drawn: the next one, which the key
    // reaches, is the first to draw the field with it.
    session_->events.send(net::ev::GuildInfo{fx::guild(3, fx::five_members(), c.messages[i])});
    driver().frame(1);
    ASSERT_EQ(app().guild.motd_draft, c.messages[i]);
    testing::play_stroke(driver(), c.strokes[i], 2);
    ASSERT_NO_FATAL_FAILURE(expect_field_shows_draft());
  }
  EXPECT_EQ(app().guild.motd_draft, c.saved);
  // Undo and redo act on the text the field shows.
  for (const Stroke& stroke : {testing::k_undo, testing::k_redo}) {
    testing::play_stroke(driver(), stroke, 2);
    ASSERT_NO_FATAL_FAILURE(expect_field_shows_draft());
  }
  EXPECT_EQ(app().guild.motd_draft, c.saved);
  expect_save_sends(c.saved);
}

std::vector<Case> as_typed_cases() {
  const std::string first = "FIRST new message from another leader";
  const std::string long_one = message_of(3000, "\xC3\xA9t\xC3\xA9 ");
  return {
      {"a_letter", {first}, {typed("j")}, first + "j"},
      {"letters", {first}, {typed("abcdefghijklmnopqrstuvwxyz")}, first + "abcdefghijklmnopqrstuvwxyz"},
      {"backspace", {first}, {key(SDL_SCANCODE_BACKSPACE)}, first.substr(0, first.size() - 1)},
      {"a_paste", {first}, {pasted("yz")}, first + "yz"},
      {"two_messages_each_with_a_letter", {first, "SECOND message"}, {typed("j"), typed("k")}, "SECOND messagek"},
      {"a_longer_message_of_two_byte_characters", {long_one}, {typed("j")}, long_one + "j"},
      {"a_message_of_two_lines", {"Raid at nine\nBring potions"}, {typed("j")}, "Raid at nine\nBring potionsj"},
  };
}

// A message of the day of several lines, as the leader meets it: the box shows every line (as many
// as its rows hold), the keys act where the leader sees them, and Save sends what the box shows.
// Left as it came, the message leaves Save off.
struct LinesCase {
  const char* name;
  std::string motd;
  // After a click on the box's first row.
  std::vector<Stroke> strokes;
  // What Save sends after them; none when Save stays off.
  std::optional<std::string> saved;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class GuildMotdLines : public GuildMotdField, public ::testing::WithParamInterface<LinesCase> {
 protected:
  // The box shows the draft's lines: all of them when they fit its rows, otherwise a run of them
  // that holds the cursor's line. A line longer than the box is wide shows a part of it.
  void expect_box_shows_draft(std::size_t rows_shown) {
    constexpr std::size_t k_whole_line = 40;
    std::vector<std::string> draft_lines;
    std::string_view rest = app().guild.motd_draft;
    for (std::size_t feed = rest.find('\n');; feed = rest.find('\n')) {
      draft_lines.push_back(as_drawn(test::without_blanks(std::string(rest.substr(0, feed)))));
      if (feed == std::string_view::npos) break;
      rest.remove_prefix(feed + 1);
    }
    std::vector<std::string> shown = lines_in_the_box();
    for (std::string& line : shown) line = test::without_blanks(line);
    if (draft_lines.size() == 1 && draft_lines.front().size() > k_whole_line) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(draft_lines.front().find(shown.front()), std::string::npos)
          << shown.front() << ": a part of the message's one line";
    } else if (draft_lines.size() <= rows_shown) {
      EXPECT_EQ(shown, draft_lines) << app().guild.motd_draft;
    } else {
      ASSERT_EQ(shown.size(), rows_shown);
      const auto run = std::ranges::search(draft_lines, shown);
      EXPECT_FALSE(run.empty()) << "the box shows a run of the message's lines";
    }
  }
};

TEST_P(GuildMotdLines, the_box_shows_every_line_and_save_sends_what_it_shows) {
  const LinesCase& c = GetParam();
  send_message_of_the_day(c.motd);
  ASSERT_NO_FATAL_FAILURE(open_guild_window());
  ASSERT_NO_FATAL_FAILURE(expect_box_shows_draft(4));
  // Unchanged, the message leaves Save off.
  expect_save_sends_nothing();
  // The click lands on the first row, a little after its start.
  const test::WidgetRect field = driver().widget(k_motd_hint);
  driver().click_at(ImVec2(field.min.x + 12, field.min.y + 9));
  driver().frame(2);
  ASSERT_TRUE(active(k_motd_hint));
  int step = 0;
  for (const Stroke& stroke : c.strokes) {
    SCOPED_TRACE("stroke " + std::to_string(step++));
    testing::play_stroke(driver(), stroke, 2);
    EXPECT_TRUE(active(k_motd_hint)) << "the field still holds the keyboard";
    ASSERT_NO_FATAL_FAILURE(expect_box_shows_draft(4));
  }
  if (c.saved) {
    EXPECT_EQ(app().guild.motd_draft, *c.saved);
    expect_save_sends(*c.saved);
  } else {
    expect_save_sends_nothing();
  }
}

std::vector<LinesCase> lines_cases() {
  const std::string two = "Raid at nine\nBring potions";
  const std::string six = "one\ntwo\nthree\nfour\nfive\nsix";
  const std::string crlf = "Alpha\r\nBeta\r\nGamma";
  const std::string nul = std::string("Raid at nine") + '\0' + "Secret part\nBring potions";
  const std::string long_one = message_of(5000);
  const std::string at_budget = message_of(k_motd_limit);
  const std::string past_budget = std::string(k_motd_limit / 3 + 1, '\0') + "e";
  const Stroke end = key(SDL_SCANCODE_END);
  const Stroke ctrl_end = testing::ctrl(SDL_SCANCODE_END);
  const Stroke backspace = key(SDL_SCANCODE_BACKSPACE);
  return {
      // End goes to the end of the line the leader clicked; the letters go there, Backspace takes
      // out the ones the leader sees before the cursor.
      {"end_letters_backspace",
       two,
       {end, typed(" ok"), backspace, backspace, backspace, backspace, backspace},
       "Raid at ni\nBring potions"},
      {"undo_and_redo", two, {end, typed("X"), testing::k_undo, testing::k_redo}, "Raid at nineX\nBring potions"},
      // A line break is not typed in, and one pasted in is a blank: the field keeps the lines its
      // message came with.
      {"a_pasted_line_break_is_a_blank",
       two,
       {end, pasted("a\nb"), testing::k_undo, testing::k_redo},
       "Raid at ninea b\nBring potions"},
      {"ctrl_enter_types_no_line_break",
       two,
       {end, testing::ctrl(SDL_SCANCODE_RETURN), typed("X")},
       "Raid at nineX\nBring potions"},
      // Delete at the end of a line joins the next one to it.
      {"delete_joins_two_lines", two, {end, key(SDL_SCANCODE_DELETE)}, "Raid at nineBring potions"},
      {"down_then_end", two, {key(SDL_SCANCODE_DOWN), end, typed("X")}, "Raid at nine\nBring potionsX"},
      // More lines than the box's rows: it scrolls to the cursor's line.
      {"six_lines_to_the_last", six, {testing::ctrl(SDL_SCANCODE_END), typed("X")}, six + "X"},
      // A line break of a carriage return and a line feed is one break: a letter typed at the end
      // of a line goes before it, and Backspace takes out the letters the leader sees.
      {"cr_lf_a_letter_at_a_line_end", crlf, {end, typed("X")}, "AlphaX\nBeta\nGamma"},
      {"cr_lf_a_letter_taken_back", crlf, {end, typed("X"), backspace}, std::nullopt},
      {"cr_lf_two_backspaces", crlf, {end, typed("X"), backspace, backspace}, "Alph\nBeta\nGamma"},
      {"cr_lf_delete_joins_two_lines", crlf, {end, key(SDL_SCANCODE_DELETE)}, "AlphaBeta\nGamma"},
      // A carriage return alone is a line break too.
      {"a_lone_cr", "Alpha\rBeta", {end, typed("X")}, "AlphaX\nBeta"},
      {"a_lone_cr_then_down", "Alpha\rBeta", {key(SDL_SCANCODE_DOWN), end, typed("X")}, "Alpha\nBetaX"},
      // A NUL shows as U+FFFD, and the text after it is there to see and keep.
      {"a_nul", nul, {end, backspace}, "Raid at nine\uFFFDSecret par\nBring potions"},
      {"a_nul_unchanged", nul, {end, typed("X"), backspace}, std::nullopt},
      // A long message arrives whole: the box shows it, Save stays off until the leader changes it,
      // and the leader's letters go on to what Save can send.
      {"five_thousand_bytes", long_one, {ctrl_end, typed("X")}, long_one + "X"},
      {"five_thousand_bytes_unchanged", long_one, {ctrl_end, typed("X"), backspace}, std::nullopt},
      {"at_the_budget", at_budget, {ctrl_end, typed("X")}, std::nullopt},
      {"at_the_budget_one_out_one_in",
       at_budget,
       {ctrl_end, backspace, typed("XY")},
       at_budget.substr(0, at_budget.size() - 1) + "X"},
      // Longer than Save can send (a message of NULs shows three bytes for each): the box holds it
      // whole and takes no letter; Save stays off until it fits.
      {"past_the_budget", past_budget, {ctrl_end, typed("X"), backspace}, std::nullopt},
  };
}

INSTANTIATE_TEST_SUITE_P(Messages, GuildMotdLines, ::testing::ValuesIn(lines_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The box's pixels: a message of two lines draws more than its first line alone, below that line.
TEST_F(GuildMotdField, the_box_of_a_message_of_two_lines_draws_the_second_line) {
  // The pixels of the text's colour in a rectangle of a frame.
  const auto text_pixels_in = [](const testing::DrawnFrame& frame, ImVec2 min, ImVec2 max) {
    return testing::label_pixels(frame, testing::pixels_inside(frame, min, max)).size();
  };
  send_message_of_the_day("Raid at nine");
  ASSERT_NO_FATAL_FAILURE(open_guild_window());
  const test::WidgetRect one_box = driver().widget(k_motd_hint);
  const testing::DrawnFrame one{testing::read_back_ui(gpu_, app(), k_frame_width, k_frame_height), k_frame_width};

  send_message_of_the_day("Raid at nine\nBring potions");
  const test::WidgetRect two_box = driver().widget(k_motd_hint);
  const testing::DrawnFrame two{testing::read_back_ui(gpu_, app(), k_frame_width, k_frame_height), k_frame_width};

  // Under the first line's row (the one-line box's lower edge), the first line alone draws no text;
  // two lines draw the second there.
  const float below_first = one_box.max.y - 4;
  EXPECT_EQ(text_pixels_in(one, ImVec2(one_box.min.x, below_first), one_box.max), 0u);
  EXPECT_GT(two_box.max.y, one_box.max.y) << "the box has a row for the second line";
  EXPECT_GT(text_pixels_in(two, ImVec2(two_box.min.x, below_first), two_box.max), 20u) << "the second line's letters";
  // The first line's row shows the first line in both.
  const ImVec2 first_row_end(one_box.max.x, below_first);
  EXPECT_GT(text_pixels_in(one, one_box.min, first_row_end), 20u);
  EXPECT_EQ(text_pixels_in(two, one_box.min, first_row_end), text_pixels_in(one, one_box.min, first_row_end));
}

// A member's view of the message: each line of the message on a line of its own, wrapped within
// the window.
TEST_F(GuildMotdField, a_member_sees_each_line_of_the_message) {
  const auto lines_left_of_the_panel = [&] { return member_view_lines(); };
  send_message_of_the_day("Raid at nine\nBring potions", 1);
  ASSERT_NO_FATAL_FAILURE(open_guild_window());
  std::vector<std::string> lines = lines_left_of_the_panel();
  auto first = std::ranges::find(lines, "Raidatnine");
  ASSERT_NE(first, lines.end()) << "the first line on its own";
  ASSERT_NE(std::next(first), lines.end());
  EXPECT_EQ(*std::next(first), "Bringpotions");

  // A message of more lines than the view's rows: the rows it has, the last one cut with an
  // ellipsis, and the member table under them.
  send_message_of_the_day("one\ntwo\nthree\nfour\nfive\nsix", 1);
  lines = lines_left_of_the_panel();
  first = std::ranges::find(lines, "one");
  ASSERT_GE(std::distance(first, lines.end()), 5);
  EXPECT_EQ(std::vector<std::string>(first, first + 3), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(first[3].starts_with("four") && first[3] != "four") << first[3] << ": cut with an ellipsis";
  EXPECT_NE(first[4].find("NAME"), std::string::npos) << first[4] << ": the member table's header follows";
}

// A member sees the lines the leader's box shows: a carriage return with or without a line feed
// breaks the line, and a NUL shows as U+FFFD with the text after it.
TEST_F(GuildMotdField, a_member_sees_the_lines_of_the_leaders_box) {
  struct Seen {
    std::string motd;
    std::vector<std::string> lines;
  };
  const std::vector<Seen> table = {
      {"Alpha\r\nBeta\r\nGamma", {"Alpha", "Beta", "Gamma"}},
      {"Alpha\rBeta", {"Alpha", "Beta"}},
      {std::string("Raid at nine") + '\0' + "Secret part\nBring potions",
       {"Raidatnine\uFFFDSecretpart", "Bringpotions"}},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Seen& seen = table[i];
    SCOPED_TRACE(seen.lines.front());
    send_message_of_the_day(seen.motd, 3);
    if (i == 0) {
      ASSERT_NO_FATAL_FAILURE(open_guild_window());
    }
    std::vector<std::string> boxed = lines_in_the_box();
    for (std::string& line : boxed) line = test::without_blanks(line);
    std::vector<std::string> expected = seen.lines;
    for (std::string& line : expected) line = as_drawn(line);
    EXPECT_EQ(boxed, expected) << "the leader's box";

    send_message_of_the_day(seen.motd, 1);
    const std::vector<std::string> lines = member_view_lines();
    const auto run = std::ranges::search(lines, expected);
    EXPECT_FALSE(run.empty()) << "the member's view shows the box's lines, one under the other";
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, GuildMotdReplacedAsTyped, ::testing::ValuesIn(as_typed_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Messages, GuildMotdReplaced, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
