// Texts as long as the protocol carries (65,535 bytes) in every message that brings a text to the
// screen, and a 20,000-character line typed by the player: whole frames of the program in the game
// at 1280 × 720, the server's messages read by the program's own dispatcher into the session, the
// player's keys as SDL events. The frame is drawn, the toolkit stays within its vertex range (it would
// end the program otherwise), and the text shown, read back from what the windows drew, begins as the
// message does. The Store's texts and an NPC trade's item name are read back as the renderer draws
// them (through the draw lists' 16-bit indices, inside their clip rectangles), and their first rows
// are those of the same words at 880 bytes.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "net/dispatch.hpp"
#include "net/encode.hpp"
#include "net/protocol_types.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/demo_village.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {
namespace {

namespace village = test::village;
using net::SpeakType;
using test::ByteVec;
using test::WireBuilder;
using Village = test::DemoVillageServer::Village;

constexpr std::size_t k_longest_text = 65535;
constexpr std::uint32_t k_long_name_guard_id = 0x40000100;
// The tile beside the player, who stands on (5, 5, 7) of the test's world.
constexpr test::FakePos k_beside{6, 5, 7};

// `bytes` bytes of `unit` over and over, cut between characters.
std::string long_text_of(std::string_view unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  out.resize(bytes);
  while (!out.empty() && !core::is_valid_utf8(out)) out.pop_back();
  return out;
}

// One letter, short words, and a character of three bytes (the em dash, which the fonts draw).
const std::vector<std::string_view> k_long_text_units = {"a", "tree bark ", "\u2014"};

ByteVec long_speech(SpeakType kind, std::string_view text) {
  WireBuilder out;
  out.u8(0xAA).u32(7).str("Guard").u8(net::speak_type_wire_byte(kind));
  switch (kind) {
    case SpeakType::ChannelYellow:
    case SpeakType::ChannelOrange:
    case SpeakType::ChannelRed:
    case SpeakType::ChannelRedAnonymous:
      out.u16(5);
      break;
    case SpeakType::ReportChannel:
      out.u32(77);
      break;
    case SpeakType::PrivateTo:
    case SpeakType::PrivateRed:
    case SpeakType::Broadcast:
    case SpeakType::ReportAnswer:
    case SpeakType::ReportContinue:
      break;
    default:
      out.pos(k_beside.x, k_beside.y, k_beside.z);
  }
  return out.str(text);
}

ByteVec long_text_message(std::uint8_t message_class, std::string_view text) {
  return WireBuilder().u8(0xB4).u8(message_class).str(text);
}

// What the server sends, and where the player looks: a button of the HUD to open a window first, a
// tab of the chat to show after.
struct LongTextCase {
  std::string name;
  std::function<std::vector<ByteVec>(const std::string&)> messages;
  std::string_view open;  // a HUD button clicked before the message, when not empty
  std::string_view tab;   // a chat tab clicked after it, when not empty
  // The text names a tab of the chat: the tab strip shows a few of its characters, and the player
  // closes the tab before the next one.
  bool names_a_tab = false;
};

void PrintTo(const LongTextCase& c, std::ostream* out) { *out << c.name; }

std::vector<LongTextCase> long_text_cases() {
  std::vector<LongTextCase> out;
  const auto say = [](SpeakType kind) {
    return [kind](const std::string& text) { return std::vector<ByteVec>{long_speech(kind, text)}; };
  };
  // Speech over the world and in the Local tab.
  for (const auto& [name, kind] :
       {std::pair{"Say", SpeakType::Say}, std::pair{"Whisper", SpeakType::Whisper}, std::pair{"Yell", SpeakType::Yell},
        std::pair{"MonsterSay", SpeakType::MonsterSay}, std::pair{"MonsterYell", SpeakType::MonsterYell},
        std::pair{"Broadcast", SpeakType::Broadcast}}) {
    out.push_back({name, say(kind), "", ""});
  }
  // Private messages: a bubble and the sender's tab; report answers only the tab.
  out.push_back({"PrivateTo", say(SpeakType::PrivateTo), "", "Guard"});
  out.push_back({"PrivateRed", say(SpeakType::PrivateRed), "", "Guard"});
  out.push_back({"ReportAnswer", say(SpeakType::ReportAnswer), "", "Report Rule"});
  out.push_back({"ReportContinue", say(SpeakType::ReportContinue), "", "Guard"});
  // Channel messages, in the channel the server opened (which shows at once).
  for (const auto& [name, kind] :
       {std::pair{"ChannelYellow", SpeakType::ChannelYellow}, std::pair{"ChannelOrange", SpeakType::ChannelOrange},
        std::pair{"ChannelRed", SpeakType::ChannelRed},
        std::pair{"ChannelRedAnonymous", SpeakType::ChannelRedAnonymous}}) {
    out.push_back({name,
                   [kind](const std::string& text) {
                     return std::vector<ByteVec>{WireBuilder().u8(0xAC).u16(5).str("Trade"), long_speech(kind, text)};
                   },
                   "", ""});
  }
  out.push_back(
      {"ReportChannel",
       [](const std::string& text) {
         return std::vector<ByteVec>{WireBuilder().u8(0xAE).u16(9), long_speech(SpeakType::ReportChannel, text)};
       },
       "", ""});
  // Text messages of every class the table files, and one it does not name.
  for (const std::uint8_t message_class : {1, 4, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0}) {
    const bool server_log = (message_class >= 18 && message_class <= 22) || message_class == 0;
    out.push_back({"text_message_" + std::to_string(message_class),
                   [message_class](const std::string& text) {
                     return std::vector<ByteVec>{long_text_message(message_class, text)};
                   },
                   "", server_log ? "Server Log" : ""});
  }
  // Names: a creature beside the player, a channel, a private conversation, a VIP.
  out.push_back({"creature_name",
                 [](const std::string& name) {
                   WireBuilder add;
                   add.u8(0x6A).pos(k_beside.x, k_beside.y, k_beside.z);
                   test::FakeMap::write_thing(add, test::FakeCreature{.id = k_long_name_guard_id, .name = name});
                   return std::vector<ByteVec>{add};
                 },
                 "", ""});
  out.push_back({"channel_name",
                 [](const std::string& name) { return std::vector<ByteVec>{WireBuilder().u8(0xAC).u16(5).str(name)}; },
                 "", "", true});
  out.push_back({"private_chat_name",
                 [](const std::string& name) { return std::vector<ByteVec>{WireBuilder().u8(0xAD).str(name)}; }, "", "",
                 true});
  out.push_back({"vip_name",
                 [](const std::string& name) {
                   return std::vector<ByteVec>{WireBuilder().u8(0xD2).u32(0x10000002).str(name).u8(1)};
                 },
                 "VIP", ""});
  // A rising text over a tile, and letters to read and to write.
  out.push_back({"animated_text",
                 [](const std::string& text) {
                   return std::vector<ByteVec>{
                       WireBuilder().u8(0x84).pos(k_beside.x, k_beside.y, k_beside.z).u8(180).str(text)};
                 },
                 "", ""});
  out.push_back({"letter_to_read",
                 [](const std::string& text) {
                   return std::vector<ByteVec>{
                       WireBuilder().u8(0x96).u32(42).u16(100).u16(0).str(text).str("Guard").str("today")};
                 },
                 "", ""});
  out.push_back({"letter_to_write",
                 [](const std::string& text) {
                   const std::string shorter = text.substr(0, text.size() - 3);
                   return std::vector<ByteVec>{
                       WireBuilder().u8(0x96).u32(43).u16(100).u16(0xFFFF).str(shorter).str("").str("")};
                 },
                 "", ""});
  return out;
}

class LongServerTexts : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    app().character_name = "Ana";
    model_.emplace(net::SessionInputs{}, session_->events);
  }

  // The messages read by the program's dispatcher into the session, then whole frames.
  void deliver(const std::vector<ByteVec>& messages) {
    for (const ByteVec& message : messages) {
      if (message.empty()) continue;
      net::MessageReader reader(message);
      reader.skip(1);
      const net::DispatchResult result =
          net::dispatch_message(message[0], reader, *model_, link_, std::chrono::steady_clock::now());
      EXPECT_EQ(result, net::DispatchResult::go_on()) << "opcode " << int(message[0]);
    }
    driver().frame(3);
  }

  // Every line of text the windows drew in the last frame, blanks left out, in the colour it was
  // drawn in: the black outlines drawn around texts over the world are left out.
  std::vector<std::string> shown_lines() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::vector<std::string> lines;
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (!window->Active || window->Hidden || window->DrawList == nullptr) continue;
      ImDrawList coloured(nullptr);
      const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
      for (int quad = 0; quad + 4 <= vertices.Size; quad += 4) {
        if ((vertices[quad].col & IM_COL32(255, 255, 255, 0)) == 0) continue;
        for (int i = 0; i < 4; ++i) coloured.VtxBuffer.push_back(vertices[quad + i]);
      }
      for (const std::string& line : test::drawn_lines(coloured, *ImGui::GetIO().Fonts)) {
        lines.push_back(test::without_blanks(line));
      }
    }
    return lines;
  }

  // Some drawn line holds the message's first `chars` characters.
  void expect_shown(std::string_view message, std::size_t chars = 12) {
    const std::string start = test::without_blanks(std::string(core::cut_to_chars(message, chars)));
    const std::vector<std::string> lines = shown_lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) { return line.contains(start); }))
        << "no drawn line shows " << start << " among " << ::testing::PrintToString(lines);
  }

  // The lines of text that the window whose name holds `name` and its regions drew in the last frame,
  // as the renderer draws them: each glyph read through the draw list's 16-bit indices from the
  // vertices they name, and only where its command's clip rectangle lets it show.
  std::vector<std::string> rows_drawn_in(std::string_view name) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ImDrawList drawn(nullptr);
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (!window->Active || window->Hidden || window->DrawList == nullptr || window->RootWindow == nullptr) continue;
      if (!std::string_view(window->RootWindow->Name).contains(name)) continue;
      const ImDrawList& list = *window->DrawList;
      for (const ImDrawCmd& cmd : list.CmdBuffer) {
        const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
        // A glyph is one quad: the triangles (a, a + 1, a + 2) and (a, a + 2, a + 3).
        for (unsigned k = 0; k + 6 <= cmd.ElemCount;) {
          const ImDrawIdx a = idx[k];
          const auto at = [&](int n) { return static_cast<ImDrawIdx>(a + n); };
          if (idx[k + 1] != at(1) || idx[k + 2] != at(2) || idx[k + 3] != a || idx[k + 4] != at(2) ||
              idx[k + 5] != at(3) || cmd.VtxOffset + at(3) >= static_cast<unsigned>(list.VtxBuffer.Size)) {
            k += 3;
            continue;
          }
          const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
          const ImVec4& clip = cmd.ClipRect;
          if (v[a].pos.x < clip.z && v[at(2)].pos.x > clip.x && v[a].pos.y < clip.w && v[at(2)].pos.y > clip.y) {
            for (int n = 0; n < 4; ++n) drawn.VtxBuffer.push_back(v[at(n)]);
          }
          k += 6;
        }
      }
    }
    std::vector<std::string> lines;
    for (const std::string& line : test::drawn_lines(drawn, *ImGui::GetIO().Fonts)) {
      lines.push_back(test::without_blanks(line));
    }
    return lines;
  }

  // The first `rows` of two lists of drawn lines are the same.
  static void expect_same_first_rows(const std::vector<std::string>& long_rows,
                                     const std::vector<std::string>& short_rows, std::size_t rows) {
    ASSERT_GE(short_rows.size(), rows) << ::testing::PrintToString(short_rows);
    ASSERT_GE(long_rows.size(), rows) << ::testing::PrintToString(long_rows);
    EXPECT_EQ(std::vector(long_rows.begin(), long_rows.begin() + static_cast<std::ptrdiff_t>(rows)),
              std::vector(short_rows.begin(), short_rows.begin() + static_cast<std::ptrdiff_t>(rows)))
        << "880 bytes: " << ::testing::PrintToString(short_rows);
  }

  Village village_;
  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

class EveryMessage : public LongServerTexts, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(EveryMessage, a_text_as_long_as_the_protocol_carries_is_drawn_from_its_start) {
  const LongTextCase& c = GetParam();
  const log::CaptureLog log;
  if (!c.open.empty()) {
    driver().click(c.open);
    driver().frame(2);
  }
  for (const std::string_view unit : k_long_text_units) {
    SCOPED_TRACE(std::string(unit));
    const std::string text = long_text_of(unit, k_longest_text);
    deliver(c.messages(text));
    if (!c.tab.empty()) {
      driver().click(c.tab);
      driver().frame(2);
    }
    expect_shown(text, c.names_a_tab ? 4 : 12);
    if (c.names_a_tab) {
      // The tab's menu, opened on the start of its label: "Close".
      const test::WidgetRect tab = driver().widget(ui::shown_name(text));
      driver().click_at(ImVec2(tab.min.x + 4.0f, (tab.min.y + tab.max.y) * 0.5f), 1);
      driver().frame(2);
      driver().click("Close");
      driver().frame(2);
    }
  }
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

INSTANTIATE_TEST_SUITE_P(LongServerTexts, EveryMessage, ::testing::ValuesIn(long_text_cases()),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) { return info.param.name; });

// The Store's texts from the server: an offer's description, name and category, a VIP offer's
// benefits, the status line, and a Pix payment's code and failure message. What the server sends
// for a text of `text`, the Store being open.
struct StoreTextCase {
  std::string name;
  std::function<std::vector<ByteVec>(const std::string&)> messages;
  // The Store's first rows compared: its title and tabs, and down past the text's first rows.
  std::size_t rows = 0;
};

void PrintTo(const StoreTextCase& c, std::ostream* out) { *out << c.name; }

ByteVec store_offer(std::string_view category, std::string_view name, std::string_view description, std::uint8_t kind) {
  return WireBuilder().u8(0xE9).u32(0).u8(1).u16(11).str(category).str(name).str(description).u32(250).u16(0).u8(kind);
}

ByteVec pix_payment(std::uint8_t state, std::string_view code, std::string_view message) {
  return WireBuilder().u8(0xF2).u32(7).u8(state).u32(500).u32(1990).u32(0).str(code).str(message);
}

std::vector<StoreTextCase> store_text_cases() {
  return {
      {"offer_description",
       [](const std::string& text) { return std::vector<ByteVec>{store_offer("Outfits", "Lantern", text, 0)}; }, 12},
      {"vip_benefits",
       [](const std::string& text) { return std::vector<ByteVec>{store_offer("Outfits", "VIP time", text, 1)}; }, 8},
      {"offer_name",
       [](const std::string& text) { return std::vector<ByteVec>{store_offer("Outfits", text, "A warm light.", 0)}; },
       6},
      {"offer_category",
       [](const std::string& text) { return std::vector<ByteVec>{store_offer(text, "Lantern", "A warm light.", 0)}; },
       6},
      {"status_line",
       [](const std::string& text) { return std::vector<ByteVec>{WireBuilder().u8(0xEA).u8(0).str(text)}; }, 4},
      // A new payment brings the player to "Buy coins"; it then fails with the server's message.
      {"pix_failure_message",
       [](const std::string& text) {
         return std::vector<ByteVec>{pix_payment(0, "", ""), pix_payment(5, "", text)};
       },
       8},
  };
}

class StoreTexts : public LongServerTexts, public ::testing::WithParamInterface<StoreTextCase> {};

// The text as long as the protocol carries is drawn as the same words at 880 bytes are: the Store's
// rows, from its title down past the text's first rows, are those of the short text (a text drawn
// whole by one call runs past the toolkit's 16-bit indices, and its glyphs land over each other).
TEST_P(StoreTexts, a_text_as_long_as_the_protocol_carries_shows_the_rows_of_a_short_one) {
  const StoreTextCase& c = GetParam();
  const log::CaptureLog log;
  driver().click("Store");
  driver().frame(2);
  const std::string unit = "Bright lantern words. ";
  deliver(c.messages(long_text_of(unit, 880)));
  const std::vector<std::string> short_rows = rows_drawn_in("###store_window");
  deliver(c.messages(long_text_of(unit, k_longest_text)));
  expect_same_first_rows(rows_drawn_in("###store_window"), short_rows, c.rows);
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

INSTANTIATE_TEST_SUITE_P(LongServerTexts, StoreTexts, ::testing::ValuesIn(store_text_cases()),
                         [](const ::testing::TestParamInfo<StoreTextCase>& info) { return info.param.name; });

// A name change's card holds the field for the new name under its description: a description longer
// than the rows above the field stops there: nothing of it is drawn at or under the field.
TEST_F(LongServerTexts, a_name_changes_long_description_stops_above_its_name_field) {
  driver().click("Store");
  driver().frame(2);
  for (const std::size_t bytes : {std::size_t{880}, k_longest_text}) {
    SCOPED_TRACE(bytes);
    deliver({store_offer("Services", "Name change", long_text_of("Bright lantern words. ", bytes), 2)});
    // The rows from the top down: the field's row holds its hint and the Buy button only, and the
    // Store's footer comes next.
    const std::vector<std::string> rows = rows_drawn_in("###store_window");
    const auto field = std::ranges::find(rows, "NewnameBuy");
    ASSERT_NE(field, rows.end()) << ::testing::PrintToString(rows);
    ASSERT_NE(field + 1, rows.end());
    EXPECT_TRUE(field[1].starts_with("PelmoraCoinsbelong")) << ::testing::PrintToString(rows);
  }
}

// An NPC's trade offers an item whose name is as long as the protocol carries; the player asks to buy
// it. The question, and the line the trade leaves in the NPC's window, show the rows the same words at
// 880 bytes show.
TEST_F(LongServerTexts, an_npc_trades_long_item_name_is_asked_about_as_a_short_one_is) {
  const log::CaptureLog log;
  // Lena stands beside the player and has been greeted.
  net::CreatureInfo lena;
  lena.id = 0x40000101;
  lena.name = "Lena";
  lena.position = app().frame.player.position;
  lena.position.x += 1;
  lena.health = 100;
  app().world_map.creatures.insert_or_assign(lena.id, lena);
  app().interaction.creature_order.push_back(lena.id);
  windows::open_npc_window(app().interaction.npc_windows, "Lena");
  app().interaction.last_greeted_npc = "Lena";
  driver().frame(2);
  const std::string unit = "Bright lantern words. ";
  const auto ask = [&](std::size_t bytes) {
    const std::string name = long_text_of(unit, bytes);
    deliver({WireBuilder().u8(0x7A).u32(500).u16(1).u16(3585).u8(0).u32(7).u32(0).str(name)});
    driver().click("row 0 Buy");
    driver().frame(2);
    std::vector<std::string> rows = rows_drawn_in("###shop_confirm_modal_");
    driver().click("Yes");
    driver().frame(2);
    return std::pair{rows, rows_drawn_in("Lena")};
  };
  const auto [short_question, short_lines] = ask(880);
  const auto [long_question, long_lines] = ask(k_longest_text);
  expect_same_first_rows(long_question, short_question, 6);
  expect_same_first_rows(long_lines, short_lines, 4);
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

// The player pastes 20,000 letters into the chat line and says them with Enter: the line shows its
// end, the village says it back, and the speech over the player and the chat's line show its start.
TEST_F(LongServerTexts, a_pasted_line_of_twenty_thousand_letters_is_said_and_shown_back) {
  const test::ClipboardTurn clipboard;
  const log::CaptureLog log;
  const std::string line = long_text_of("b", 20000);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  testing::play_stroke(driver(), testing::pasted(line), 3);
  ASSERT_EQ(hud().chat_state.draft, line);
  // The line shows as much of its end as its width holds.
  expect_shown(line, 8);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);

  // The village hears Ana where she stands in the test's world.
  village_.enter("Ana");
  village_.player = {5, 5, 7};
  std::vector<ByteVec> echo;
  for (const net::ClientCommand& command : sent()) {
    const auto encoded = net::encode_command(command, 0);
    ASSERT_TRUE(encoded.has_value() && encoded->has_value());
    for (ByteVec& message : village_.answer(ByteVec((*encoded)->begin(), (*encoded)->end()))) {
      echo.push_back(std::move(message));
    }
  }
  ASSERT_FALSE(echo.empty()) << "the village says the line back";
  deliver(echo);
  EXPECT_TRUE(hud().chat_state.draft.empty());
  ASSERT_FALSE(hud().chat_state.local_lines.empty());
  EXPECT_EQ(hud().chat_state.local_lines.back().text, line) << "the chat keeps the whole line";
  expect_shown(line);
  EXPECT_FALSE(log.contains("vertex range"));
}

// One letter and 30,000 accents on it. An accent takes no width, so a cut by width alone keeps all of
// them with their letter: one text call of 120,004 vertices.
std::string stacked_accents(std::string_view before, std::string_view after) {
  std::string text(before);
  text += "a";
  for (int i = 0; i < 30000; ++i) text += "\u0301";
  text += after;
  return text;
}

// How the stacked letter's start reads drawn: the letter with its first accent precomposed, and the
// two more a letter may carry; never a third on it.
constexpr std::string_view k_stacked_start = "\u00E1\u0301\u0301";
constexpr std::string_view k_too_many_marks = "\u0301\u0301\u0301";

// The rows of the long-text table for a speech, a creature's name, a VIP's name and a letter to read,
// and the Store's description, made of the stacked letter.
std::vector<LongTextCase> stacked_text_cases() {
  std::vector<LongTextCase> out;
  for (const LongTextCase& c : long_text_cases()) {
    if (c.name == "Say" || c.name == "creature_name" || c.name == "vip_name" || c.name == "letter_to_read") {
      out.push_back(c);
    }
  }
  out.push_back(
      {"store_offer_description",
       [](const std::string& text) { return std::vector<ByteVec>{store_offer("Outfits", "Lantern", text, 0)}; },
       "Store", ""});
  return out;
}

class StackedAccents : public LongServerTexts, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(StackedAccents, a_letter_with_thirty_thousand_accents_is_drawn_from_its_start) {
  const LongTextCase& c = GetParam();
  const log::CaptureLog log;
  if (!c.open.empty()) {
    driver().click(c.open);
    driver().frame(2);
  }
  deliver(c.messages(stacked_accents("", "")));
  const std::vector<std::string> lines = shown_lines();
  EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.contains(k_stacked_start); }))
      << "no drawn line shows the letter with its accents among " << ::testing::PrintToString(lines);
  EXPECT_FALSE(std::ranges::any_of(lines, [](const std::string& line) { return line.contains(k_too_many_marks); }))
      << "a letter is drawn with more than three accents";
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

INSTANTIATE_TEST_SUITE_P(LongServerTexts, StackedAccents, ::testing::ValuesIn(stacked_text_cases()),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) { return info.param.name; });

// A letter to read of a few words around the stacked letter: its box draws its first row, the words
// after the letter included, and no window is left out of the frame.
TEST_F(LongServerTexts, a_letter_with_a_stacked_letter_draws_its_first_row) {
  const log::CaptureLog log;
  const std::string text = stacked_accents("Dear friend, ", " the lantern is lit.");
  deliver({WireBuilder().u8(0x96).u32(42).u16(100).u16(0).str(text).str("Guard").str("today")});
  driver().frame(2);
  const std::vector<std::string> rows = rows_drawn_in("###text_window");
  const auto first = std::ranges::find_if(rows, [](const std::string& row) { return row.starts_with("Dear"); });
  ASSERT_NE(first, rows.end()) << ::testing::PrintToString(rows);
  EXPECT_TRUE(first->starts_with("Dearfriend," + std::string(k_stacked_start) + "the")) << *first;
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

}  // namespace
}  // namespace kavra::app
