// Undo and redo of edits larger than the toolkit's own undo keeps (999 characters): the leader's
// message of the day as the server sent it, typed over or deleted, comes back with Ctrl+Z and Save is
// off again, and Ctrl+Y brings the edit back; a paste of 70,000 letters into the chat line or the NPC's
// line goes with Ctrl+Z and comes back with Ctrl+Y, and Enter says what the line shows. Whole frames
// of an application state in the game at 1280 × 800, the server's guild states through the test's
// session, keys and clicks as SDL events; what the boxes show is read from what the frame drew, and
// Save's and Enter's requests from what the session was sent.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cyclopedia/guild_window.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/drawn_field.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/app/frame/text_box_driver.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

using testing::k_redo;
using testing::k_undo;

constexpr std::string_view k_long_motd_hint = "Message of the day (shown in the guild channel)";

// `bytes` bytes of a message of the day, ending in a letter (Save trims blanks).
std::string long_message(std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += "Raid at dusk, bring runes. ";
  out.resize(bytes);
  out.back() = 'e';
  return out;
}

// A long text in a failure's message: its length and its ends.
std::string text_summary(const std::string& text) {
  if (text.size() <= 40) return '"' + text + '"';
  return std::to_string(text.size()) + " bytes \"" + text.substr(0, 16) + "…" + text.substr(text.size() - 16) + '"';
}

class LongEdits : public testing::TextBoxDriver {
 protected:
  void SetUp() override {
    testing::TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 800));
  }

  void stroke(const testing::Stroke& s) { testing::play_stroke(driver(), s, 2); }

  // The messages of the day Save sent since the last call.
  std::vector<std::string> saved_messages() {
    std::vector<std::string> out;
    while (auto command = session().commands.try_recv()) {
      if (const auto* guild = std::get_if<net::cmd::GuildRequest>(&*command)) {
        if (const auto* motd = std::get_if<net::guild_request::SetMessageOfTheDay>(&guild->request)) {
          out.push_back(motd->text);
        }
      }
    }
    return out;
  }

  // The text the last frame drew in the message's box, its rows joined, without blanks.
  std::string drawn_in_motd_box() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByName(k_guild_window_name);
    EXPECT_NE(window, nullptr);
    if (window == nullptr) return {};
    const test::WidgetRect box = driver().widget(k_long_motd_hint);
    std::string shown;
    for (const std::string& line : testing::drawn_lines_within(*window, ImRect(box.min, box.max))) shown += line;
    return test::without_blanks(shown);
  }
};

struct LongMotdCase {
  const char* name;
  std::size_t bytes;
  // What the leader does in the box after clicking into it.
  std::vector<testing::Stroke> edit;
  std::string edited;
};

void PrintTo(const LongMotdCase& c, std::ostream* out) { *out << c.name; }

class MessageOfTheDay : public LongEdits, public ::testing::WithParamInterface<LongMotdCase> {};

TEST_P(MessageOfTheDay, ctrl_z_brings_back_the_message_as_it_came_and_save_is_off_then_ctrl_y_the_edit) {
  const LongMotdCase& c = GetParam();
  const std::string motd = long_message(c.bytes);
  // The player leads the guild.
  session().events.send(net::ev::GuildInfo{guild_fixture::guild(3, guild_fixture::five_members(), motd)});
  driver().frame(2);
  driver().click("Guild");
  driver().frame(2);
  ASSERT_TRUE(app().guild.open);
  driver().click(k_long_motd_hint);
  driver().frame(2);
  ASSERT_TRUE(active(k_long_motd_hint));
  for (const testing::Stroke& s : c.edit) stroke(s);
  ASSERT_EQ(app().guild.motd_draft, c.edited);

  // Back, a step a stroke, until the message is there again; no step goes past it.
  for (int i = 0; i < 8 && app().guild.motd_draft != motd; ++i) stroke(k_undo);
  EXPECT_TRUE(app().guild.motd_draft == motd) << text_summary(app().guild.motd_draft);
  stroke(k_undo);
  EXPECT_TRUE(app().guild.motd_draft == motd) << text_summary(app().guild.motd_draft);
  const std::string shown = drawn_in_motd_box();
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(test::without_blanks(motd).find(shown), std::string::npos) << shown << ": a part of the message";
  (void)saved_messages();
  driver().click("Save");
  driver().frame(2);
  EXPECT_EQ(saved_messages(), std::vector<std::string>{}) << "Save is off";

  // The box takes the keyboard back with the text it left, and goes forward again to the edit.
  driver().click(k_long_motd_hint);
  driver().frame(2);
  ASSERT_TRUE(active(k_long_motd_hint));
  for (int i = 0; i < 8 && app().guild.motd_draft != c.edited; ++i) stroke(k_redo);
  EXPECT_TRUE(app().guild.motd_draft == c.edited) << text_summary(app().guild.motd_draft);
  // An empty box shows its hint.
  EXPECT_EQ(drawn_in_motd_box(), test::without_blanks(std::string(c.edited.empty() ? k_long_motd_hint : c.edited)));
  if (!c.edited.empty()) {
    driver().click("Save");
    driver().frame(2);
    EXPECT_EQ(saved_messages(), std::vector<std::string>{c.edited});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageOfTheDay,
    ::testing::Values(
        LongMotdCase{
            "five_thousand_bytes_typed_over", 5000, {testing::ctrl(SDL_SCANCODE_A), testing::typed("new")}, "new"},
        LongMotdCase{"three_thousand_bytes_deleted",
                     3000,
                     {testing::ctrl(SDL_SCANCODE_A), testing::key(SDL_SCANCODE_DELETE)},
                     ""},
        LongMotdCase{
            "nine_hundred_bytes_typed_over", 900, {testing::ctrl(SDL_SCANCODE_A), testing::typed("new")}, "new"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PastedLine {
  const char* name;
  // Brings the line on the screen, holding the keyboard.
  std::function<void(LongEdits&)> open;
  const char* label;
  std::function<std::string(App&)> text;
};

void PrintTo(const PastedLine& line, std::ostream* out) { *out << line.name; }

class PastedLines : public LongEdits, public ::testing::WithParamInterface<PastedLine> {};

TEST_P(PastedLines, a_paste_of_seventy_thousand_letters_is_undone_and_redone_and_said) {
  const PastedLine& line = GetParam();
  ASSERT_NO_FATAL_FAILURE(line.open(*this));
  ASSERT_TRUE(active(line.label));
  type("hi ");
  ASSERT_EQ(line.text(app()), "hi ");
  std::string letters;
  while (letters.size() < 70'000) letters += "abcdefghijklmnopqrstuvwxyz";
  letters.resize(70'000);
  paste(letters);
  // The line keeps the start of the paste that one say carries.
  const std::string held = line.text(app());
  ASSERT_GT(held.size(), 1000u) << text_summary(held);
  ASSERT_TRUE(held == "hi " + letters.substr(0, held.size() - 3)) << text_summary(held);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    press_with_ctrl(SDL_SCANCODE_Z);
    EXPECT_EQ(line.text(app()), "hi ");
    EXPECT_EQ(test::without_blanks(drawn_in(line.label)), "hi");
    press_with_ctrl(SDL_SCANCODE_Y);
    EXPECT_TRUE(line.text(app()) == held) << text_summary(line.text(app()));
    const std::string shown = test::without_blanks(drawn_in(line.label));
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(held.find(shown), std::string::npos) << shown << ": a part of the line";
  }
  (void)sent();
  press(SDL_SCANCODE_RETURN);
  const std::vector<std::string> said = sent();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_TRUE(said.front() == "say " + held) << text_summary(said.front());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PastedLines,
    ::testing::Values(PastedLine{"the_chat_line", [](LongEdits& t) { t.press(SDL_SCANCODE_RETURN); }, "chat_draft",
                                 [](App& app) { return screen_hud(app.screen)->chat_state.draft; }},
                      PastedLine{"the_npc_line",
                                 [](LongEdits& t) {
                                   net::CreatureInfo npc;
                                   npc.name = "Ferrin";
                                   npc.position = {6, 5, 7};
                                   t.app().world_map.creatures.emplace(0x80000010u, npc);
                                   windows::open_npc_window(t.app().interaction.npc_windows, "Ferrin");
                                   t.driver().frame(3);
                                 },
                                 "npc_chat", [](App& app) { return app.interaction.npc_windows.at(0).input; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
