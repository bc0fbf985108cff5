// The guild window in the running program: against the fake servers, "Guild" in the menu bar sends
// the guild request (0xF9 00), and the guild state the server answers with (0xE7) fills the window
// with its member table, which the screen dump shows. The button is found in a screen dump and
// clicked through the X test extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::e2e {
namespace {

// The guild window lies centred on the program's window, 820 × 540; in a guild its member panel
// (0xff202020) fills the right 260 points below its content, and the leader's name, gold, leads
// the member table's first row.
struct GuildWindowArea {
  int left = 0;
  int top = 0;
  explicit GuildWindowArea(const Shot& shot) : left((shot.width - 820) / 2), top((shot.height - 540) / 2) {}
  Rgb panel_point(const Shot& shot) const { return shot.at(left + 820 - 130, top + 540 - 80); }
  bool panel_shown(const Shot& shot) const { return panel_point(shot) == Rgb{32, 32, 32}; }
  // Before the answer the window shows "Loading..." on its own fill, 0xff1c1c1c.
  bool loading_shown(const Shot& shot) const { return panel_point(shot) == Rgb{28, 28, 28}; }
  int gold_in_first_row(const Shot& shot) const {
    int n = 0;
    for (int y = top + 38 + 135; y < top + 38 + 135 + 28; ++y) {
      for (int x = left + 14; x < left + 200; ++x) {
        const Rgb p = shot.at(x, y);
        n += p[0] > p[2] + 40 && p[1] > p[2] + 30 ? 1 : 0;
      }
    }
    return n;
  }
};

test::ByteVec guild_state_message() {
  test::WireBuilder m;
  m.u8(0xE7).u8(1).u32(42).str("Oakshield").str("Raid at 8").u32(86400).u8(3).u16(3);
  m.str("Dara").u8(3).str("Leader").u16(80).str("Sorcerer").u8(0);
  m.str("Bryn").u8(2).str("Vice").u16(50).str("Paladin").u8(1);
  m.str("Cato").u8(1).str("Recruit").u16(20).str("Knight").u8(1);
  m.u8(1).str("Fenn");
  return m.take();
}

class GuildRun : public GameSessionRun {
 protected:
  ScreenDumps screen_dumps() { return ScreenDumps(*keyboard_, root_ / "work" / "frame-dumps"); }

  bool sent(const test::ByteVec& request) const {
    const std::vector<test::ByteVec> requests = game_->requests();
    return std::ranges::find(requests, request) != requests.end();
  }
};

TEST_F(GuildRun, GuildInTheMenuAsksTheServerAndItsAnswerShowsTheMemberTable) {
  start_servers();
  const test::ByteVec request_info{0xF9, 0x00};
  bool asked = false;
  std::optional<Shot> loading;
  std::optional<Shot> filled;
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps shots = screen_dumps();
    const std::optional<Shot> world = shots.until([](const Shot& shot) { return menu_bar_buttons(shot).size() >= 11; });
    if (!world) return;
    // "Guild" is the bar's eleventh button. The pointer enters the window anew, from its middle.
    const Box guild = menu_bar_buttons(*world)[10];
    const int left = (keyboard_->screen_width() - world->width) / 2;
    const int top = (keyboard_->screen_height() - world->height) / 2;
    keyboard_->point_at(left + guild.middle_x(), top + guild.middle_y());
    keyboard_->click(100ms);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!(asked = sent(request_info)) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    if (!asked) return;
    keyboard_->point_at_centre();
    loading = shots.until([](const Shot& shot) { return GuildWindowArea(shot).loading_shown(shot); });
    game_->send(guild_state_message());
    if (!wait_for_text(err_path(), "guild state: in guild 42 with 3 members, rank 3", 30s)) return;
    filled = shots.until([](const Shot& shot) { return GuildWindowArea(shot).panel_shown(shot); });
    game_->close_connection();
  });

  ASSERT_TRUE(asked) << "no 0xF9 00 after the click on Guild\n" << err;
  // Exactly one request for the opening.
  EXPECT_EQ(std::ranges::count(game_->requests(), request_info), 1) << err;
  ASSERT_TRUE(loading) << "no dump showed the window loading\n" << err;
  EXPECT_EQ(GuildWindowArea(*loading).gold_in_first_row(*loading), 0);
  ASSERT_TRUE(filled) << "no dump showed the guild's member panel\n" << err;
  EXPECT_GT(GuildWindowArea(*filled).gold_in_first_row(*filled), 20) << "the leader's name is not in the first row";

  const std::vector<std::string> road = {"entered world: ", "guild state: in guild 42 with 3 members, rank 3"};
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
}

}  // namespace
}  // namespace kavra::e2e
