// Names and texts from the server in the lists, titles and menus that show them: the Battle list's
// row of a creature, a guild member's view of the message of the day, the NPC window's title, a VIP
// entry's menu and its Edit dialog's title. Whole frames of the program in the game at 1280 × 720,
// the server's messages read by the program's own dispatcher, clicks as SDL events; what each place
// drew is read back from its glyphs. A letter with thousands of accents is drawn with three at most,
// the words after it too, and separate accents as their precomposed letters; no window is left out
// of a frame. The NPC window does not fold on a double-click on its title, and keeps its typed line.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cyclopedia/guild_window.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/frame/said_lines_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_game_server.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app::drawn_outside_texts_test {
namespace {

using test::WireBuilder;

constexpr std::uint32_t k_creature_id = 0x40000100;
constexpr std::uint32_t k_vip_id = 0x10000002;

// One letter with 30,000 accents, and words after it.
std::string stacked_accents() {
  std::string text = "a";
  for (int i = 0; i < 30000; ++i) text += "\u0301";
  return text + " lit";
}

// An outside text and how its drawn form reads, blanks aside.
struct OutsideText {
  const char* name;
  std::string text;
  std::string reads;
};

const OutsideText k_texts[] = {
    // The letter with its first accent precomposed and the two more a letter may carry.
    {"stacked_accents", stacked_accents(), "\u00E1\u0301\u0301lit"},
    // Accents as characters of their own after capitals: drawn as the precomposed letters.
    {"separate_accents", "E\u0302\u0301ch A\u0301nna", "\u1EBEch\u00C1nna"},
};

// The lines for a failure's message, each cut to its start: a raw line may hold thousands of accents.
std::string printed(const std::vector<std::string>& lines) {
  std::vector<std::string> starts;
  for (const std::string& line : lines) starts.emplace_back(core::cut_to_chars(line, 40));
  return ::testing::PrintToString(starts);
}

// A fourth accent on one letter is never drawn.
constexpr std::string_view k_too_many_marks = "\u0301\u0301\u0301";

class DrawnOutsideTexts : public testing::SaidLinesFixture {
 public:
  using SaidLinesFixture::deliver;

  // A guild state from the server, the player a member of rank `rank`.
  void guild_info(const std::string& motd, std::uint8_t rank = 1) {
    session_->events.send(net::ev::GuildInfo{guild_fixture::guild(rank, guild_fixture::five_members(), motd)});
    driver().frame(2);
  }

  // The lines, blanks left out, that the windows whose names hold `part` drew in the last frame.
  std::vector<std::string> lines_in(std::string_view part) {
    std::vector<std::string> found;
    for (const auto& [window, line] : lines_by_colour()) {
      if (window.contains(part)) found.push_back(test::without_blanks(line.text));
    }
    return found;
  }

  std::vector<std::string> all_lines() { return lines_in(""); }

  // A VIP of that name, online, in the open VIP window; its menu opened with the right button.
  void open_vip_menu(const std::string& name) {
    driver().click("VIP");
    driver().frame(2);
    deliver(WireBuilder().u8(0xD2).u32(k_vip_id).str(name).u8(1));
    driver().frame(2);
    driver().click_at(driver().widget("vip_row " + name).centre(), 1);
    driver().frame(2);
  }

  // An NPC of that name beside the player, whose window the player has opened.
  void open_npc_window(const std::string& name) {
    net::CreatureInfo npc;
    npc.id = k_creature_id;
    npc.name = name;
    npc.position = app().frame.player.position;
    npc.position.x += 1;
    npc.health = 100;
    app().world_map.creatures.insert_or_assign(npc.id, npc);
    app().interaction.creature_order.push_back(npc.id);
    windows::open_npc_window(app().interaction.npc_windows, name);
    driver().frame(2);
  }

  ImGuiWindow* npc_window(std::string_view name) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByName(windows::npc_window_title(name).c_str());
  }
};

// Where a text from the server is shown: what brings it there, the windows it is drawn in (a part of
// their names) and the words drawn before it in the same line.
struct Place {
  const char* name;
  std::function<void(DrawnOutsideTexts&, const std::string&)> show;
  std::string windows;
  std::vector<std::string> before;
};

struct Case {
  Place place;
  OutsideText text;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.place.name << "_" << c.text.name; }

std::vector<Place> places() {
  return {
      {"battle_list",
       [](DrawnOutsideTexts& t, const std::string& name) {
         t.driver().click("Battle");
         t.driver().frame(2);
         WireBuilder add;
         add.u8(0x6A).pos(6, 5, 7);
         test::FakeMap::write_thing(add, test::FakeCreature{.id = k_creature_id, .name = name});
         t.deliver(add);
       },
       std::string(ui::kBattleListWindow),
       {""}},
      {"guild_message_of_the_day",
       [](DrawnOutsideTexts& t, const std::string& motd) {
         // Words before the text: the read-back leaves out a row's first glyph, which its clip cuts.
         t.guild_info("Motd: " + motd);
         t.driver().click("Guild");
       },
       "guild_window",
       {""}},
      {"npc_window_title",
       [](DrawnOutsideTexts& t, const std::string& name) { t.open_npc_window(name); },
       "###npc_window_",
       {""}},
      {"vip_menu",
       [](DrawnOutsideTexts& t, const std::string& name) { t.open_vip_menu(name); },
       "##Popup",
       {"Edit", "Remove", "Messageto"}},
      {"vip_edit_title",
       [](DrawnOutsideTexts& t, const std::string& name) {
         t.open_vip_menu(name);
         t.driver().click("Edit " + std::string(ui::shown_name(name)));
       },
       "###edit_vip_icon_window",
       {"Edit"}},
  };
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const Place& place : places()) {
    for (const OutsideText& text : k_texts) out.push_back({place, text});
  }
  return out;
}

class EveryPlace : public DrawnOutsideTexts, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryPlace, draws_the_drawn_form_of_the_servers_text) {
  const Case& c = GetParam();
  const log::CaptureLog log;
  c.place.show(*this, c.text.text);
  draw_frames();
  const std::vector<std::string> lines = lines_in(c.place.windows);
  for (const std::string& before : c.place.before) {
    const std::string wanted = before + c.text.reads;
    EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) { return line.contains(wanted); }))
        << "no line reads " << wanted << " among " << printed(lines);
  }
  const std::vector<std::string> everywhere = all_lines();
  EXPECT_FALSE(std::ranges::any_of(everywhere, [](const std::string& line) { return line.contains(k_too_many_marks); }))
      << "a letter is drawn with more than three accents";
  EXPECT_FALSE(log.contains("vertex range")) << "a window was left out of a frame";
}

INSTANTIATE_TEST_SUITE_P(DrawnOutsideTexts, EveryPlace, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.place.name) + "_" + info.param.text.name;
                         });

// A member's message of the day of narrow letters with two separate accents each, long enough to wrap:
// its rows are those of the same letters precomposed, row for row, with no accent at a row's start.
TEST_F(DrawnOutsideTexts, a_message_of_the_day_with_separate_accents_has_the_rows_of_its_precomposed_letters) {
  std::string separate;
  std::string precomposed;
  for (int i = 0; i < 700; ++i) {
    separate += "i\u0308\u0301";
    precomposed += "\u1E2F";
  }
  const auto rows_of = [&](const std::string& motd) {
    guild_info(motd);
    draw_frames();
    return lines_in("guild_window");
  };
  driver().click("Guild");
  driver().frame(2);
  const std::vector<std::string> precomposed_rows = rows_of(precomposed);
  const auto letters = [](const std::string& row) { return row.contains("\u1E2F\u1E2F\u1E2F"); };
  ASSERT_GE(std::ranges::count_if(precomposed_rows, letters), 2) << "the message wraps";
  const std::vector<std::string> separate_rows = rows_of(separate);
  EXPECT_TRUE(separate_rows == precomposed_rows) << "the rows differ";
}

// Lena's window: a double-click on its title does not fold it, and a line typed into it after the
// double-click is there after a second one.
TEST_F(DrawnOutsideTexts, the_npc_window_does_not_fold_and_keeps_its_typed_line) {
  open_npc_window("Lena");
  const auto double_click_title = [&] {
    const ImGuiWindow* window = npc_window("Lena");
    ASSERT_NE(window, nullptr);
    const ImRect bar = window->TitleBarRect();
    driver().move_pointer(bar.Min.x + 40.0f, (bar.Min.y + bar.Max.y) * 0.5f);
    driver().frame();
    for (int i = 0; i < 2; ++i) {
      driver().pointer_down();
      driver().pointer_up();
    }
    driver().frame(6);
  };
  ASSERT_NO_FATAL_FAILURE(double_click_title());
  EXPECT_FALSE(npc_window("Lena")->Collapsed) << "the window folded";
  ASSERT_TRUE(driver().has_widget("npc_chat")) << "the window's line is not shown";
  driver().click("npc_chat");
  driver().type_text("xyz");
  driver().frame(3);
  ASSERT_NO_FATAL_FAILURE(double_click_title());
  EXPECT_FALSE(npc_window("Lena")->Collapsed) << "the window folded";
  ASSERT_EQ(app().interaction.npc_windows.size(), 1u);
  EXPECT_EQ(app().interaction.npc_windows[0].input, "xyz");
  draw_frames();
  const std::vector<std::string> lines = lines_in("###npc_window_");
  EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.contains("xyz"); }))
      << "the typed line is not drawn among " << printed(lines);
}

}  // namespace
}  // namespace kavra::app::drawn_outside_texts_test
