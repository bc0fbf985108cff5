// The battle list in the running program: in a game session against the fake servers, a monster
// the server places beside the player shows as a row of the battle list (opened with Ctrl+B), and
// a click on that row reaches the server as one attack request with the monster's id.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t k_rat = 0x40000010;

// The battle rows' fill, 0x232323.
bool row_fill(const Shot& shot, std::uint32_t x, std::uint32_t y) {
  return shot.at(static_cast<int>(x), static_cast<int>(y)) == Rgb{0x23, 0x23, 0x23};
}

struct ListBox {
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  int count = 0;
};

// The first band of at least eight screen lines whose longest run of the rows' fill, at least 100
// pixels, was not all there in `before`: one battle row (its portrait, name and bar leave the fill's
// runs shorter elsewhere). A row may cover another window's squares of the same fill, so the run as a
// whole is new, not each of its pixels. Thinner bands are lines of the same colour elsewhere.
ListBox new_row_band(const Shot& before, const Shot& after) {
  ListBox box;
  if (before.width != after.width || before.height != after.height) return box;
  for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(after.height); ++y) {
    std::uint32_t run_start = 0;
    std::uint32_t run = 0;
    std::uint32_t best_start = 0;
    std::uint32_t best = 0;
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(after.width); ++x) {
      if (row_fill(after, x, y)) {
        if (run == 0) run_start = x;
        if (++run > best) {
          best = run;
          best_start = run_start;
        }
      } else {
        run = 0;
      }
    }
    bool was_there = best >= 100;
    for (std::uint32_t x = best_start; was_there && x < best_start + best; ++x) was_there = row_fill(before, x, y);
    if (best < 100 || was_there) {
      if (box.count == 0) continue;
      if (box.y1 - box.y0 + 1 >= 8) break;  // the band has ended
      box = ListBox{};                      // a thin line (a window's edge), not a row
      continue;
    }
    box.count += static_cast<int>(best);
    box.x0 = std::min(box.x0, best_start);
    box.x1 = std::max(box.x1, best_start + best - 1);
    box.y0 = std::min(box.y0, y);
    box.y1 = std::max(box.y1, y);
  }
  return box;
}

std::vector<test::ByteVec> attack_requests(const test::FakeGameServer& game) {
  std::vector<test::ByteVec> found;
  for (const test::ByteVec& request : game.requests()) {
    if (!request.empty() && request[0] == 0xA1) found.push_back(request);
  }
  return found;
}

class BattleListRun : public GameSessionRun {};

TEST_F(BattleListRun, a_monster_beside_the_player_is_listed_and_a_click_on_its_row_attacks_it) {
  test::FakeGameServer::Options world = demo_world();
  test::FakeCreature rat;
  rat.id = k_rat;
  rat.name = "Rat";
  world.map.put({6, 5, 7}, rat);
  start_servers(std::move(world));

  ListBox row;
  std::string dump_size;
  std::vector<test::ByteVec> attacks;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path(), "entered world: ", std::chrono::seconds(60))) return;
    // The pointer rests in a corner, over no window.
    keyboard_->point_at(1, keyboard_->screen_height() - 2);
    ScreenDumps dumps(*keyboard_, root_ / "work" / "frame-dumps");
    const std::optional<Shot> before = dumps.until(hud_settled());
    if (!before) return;
    keyboard_->key("Control_L", true);
    keyboard_->tap("b", std::chrono::milliseconds(100));
    keyboard_->key("Control_L", false);
    const bool listed = dumps
                            .until([&](const Shot& after) {
                              row = new_row_band(*before, after);
                              return row.count >= 200;
                            })
                            .has_value();
    if (!listed) return;
    // The program's window lies centred on the screen.
    dump_size = std::to_string(before->width) + "x" + std::to_string(before->height) + " on " +
                std::to_string(keyboard_->screen_width()) + "x" + std::to_string(keyboard_->screen_height());
    const int left = (keyboard_->screen_width() - static_cast<int>(before->width)) / 2;
    const int top = (keyboard_->screen_height() - static_cast<int>(before->height)) / 2;
    keyboard_->point_at(left + static_cast<int>((row.x0 + row.x1) / 2), top + static_cast<int>((row.y0 + row.y1) / 2));
    // A frame sees the pointer over the row before the click.
    if (!dumps.next()) return;
    keyboard_->click(std::chrono::milliseconds(100));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (attack_requests(*game_).empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A later frame shows that no second request follows the first.
    next_dump();
    attacks = attack_requests(*game_);
    game_->close_connection();
    wait_for_text(err_path(), "left the game for the ", std::chrono::seconds(30));
  });
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  // One row: 22 points high (one or two pixels a point), wide as the window's content.
  ASSERT_GE(row.count, 200) << "no battle row in the screen dumps (best band " << row.x0 << "," << row.y0 << " - "
                            << row.x1 << "," << row.y1 << ")\n"
                            << err;
  EXPECT_LE(row.y1 - row.y0 + 1, 44u);
  EXPECT_GE(row.x1 - row.x0 + 1, 100u);
  ASSERT_EQ(attacks.size(), 1u) << "row " << row.x0 << "," << row.y0 << " - " << row.x1 << "," << row.y1 << " in "
                                << dump_size << "\n"
                                << err;
  const test::ByteVec expected{0xA1, k_rat & 0xFF, (k_rat >> 8) & 0xFF, (k_rat >> 16) & 0xFF, k_rat >> 24};
  EXPECT_EQ(attacks[0], expected);
}

}  // namespace
}  // namespace kavra::e2e
