// The guild's message of the day replaced by the server while its leader types in the field: the
// field shows the new message at once, whatever its length up to the field's limit, and typing,
// paste, undo, redo and Save go on from it. Whole frames of an application state in the game at
// 1280 × 800, the server's guild states through the test's session, keys as SDL events; the text is
// read back from what the frame drew, and Save's request from what the session was sent.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cyclopedia/guild_window.hpp"
#include "app/shell/app_state.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_field.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;

constexpr std::string_view k_motd_hint = "Message of the day (shown in the guild channel)";
constexpr std::size_t k_motd_limit = 4096;

// `bytes` bytes of a message that ends in a letter (Save trims blanks).
std::string message_of(std::size_t bytes, std::string_view unit = "Raid at dusk, bring runes. ") {
  std::string out;
  while (out.size() < bytes) out += unit;
  out.resize(bytes);
  out.back() = 'e';
  return out;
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
      {"two_byte_characters",
       {message_of(3000, "\xC3\xA9t\xC3\xA9 ")},
       {end, typed("X"), undo, redo},
       message_of(3000, "\xC3\xA9t\xC3\xA9 ") + "X"},
  };
}

class GuildMotdReplaced : public testing::SessionAppGlTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
  }

  const test::ClipboardTurn clipboard_;

  void send_message_of_the_day(std::string motd) {
    session_->events.send(net::ev::GuildInfo{fx::guild(3, fx::five_members(), std::move(motd))});
    driver().frame(2);
  }

  // After every step: the field holds the keyboard and shows (a part of, for a long text) the text
  // the window keeps for it.
  void expect_field_shows_draft() {
    EXPECT_TRUE(active(k_motd_hint)) << "the field still holds the keyboard";
    const std::string& draft = app().guild.motd_draft;
    EXPECT_LE(draft.size(), k_motd_limit);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const test::WidgetRect field = driver().widget(k_motd_hint);
    const std::string shown = testing::drawn_field_line(k_guild_window_name, ImRect(field.min, field.max));
    ASSERT_FALSE(shown.empty());
    // Blanks read back from drawn glyphs are a guess from their gaps: the texts are compared without
    // them. A long text scrolls in the field: what shows is a part of it.
    const auto without_blanks = [](std::string text) {
      std::erase(text, ' ');
      return text;
    };
    if (draft.size() <= 20) {
      EXPECT_EQ(without_blanks(shown), without_blanks(draft));
    } else {
      EXPECT_NE(without_blanks(draft).find(without_blanks(shown)), std::string::npos) << shown << " in " << draft;
    }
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

  // The player leads a guild whose message of the day is `motd`, opens the Guild window, clicks the
  // field and types "hi" at its end.
  void type_hi_after(const std::string& motd) {
    send_message_of_the_day(motd);
    driver().click("Guild");
    driver().frame(2);
    ASSERT_TRUE(app().guild.open);
    driver().click(k_motd_hint);
    driver().press_key(SDL_SCANCODE_END);
    driver().frame(2);
    driver().type_text("hi");
    driver().frame(2);
    ASSERT_TRUE(active(k_motd_hint));
    ASSERT_EQ(app().guild.motd_draft, motd + "hi");
  }

  // Save sends exactly `motd`.
  void expect_save_sends(const std::string& motd) {
    (void)sent();
    driver().click("Save");
    driver().frame(2);
    EXPECT_EQ(saved_messages(), std::vector<std::string>{motd});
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
  };
}

INSTANTIATE_TEST_SUITE_P(Messages, GuildMotdReplacedAsTyped, ::testing::ValuesIn(as_typed_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Messages, GuildMotdReplaced, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
