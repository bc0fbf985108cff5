// The map's right-click menu in the real program: in a game session against the fake servers, Ctrl
// and a secondary click on the grass two tiles east of the player open the menu at the pointer,
// which the screen dump shows over the world; its first entry, "Look", sends the look request for
// that tile, and the menu closes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "default_view.hpp"
#include "game_session_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

// The HUD's default game view (default_view.hpp), with the middle of the player's tile, (5, 5, 7), at
// its centre.
constexpr int k_menu_player_x = k_view_centre_x;
constexpr int k_menu_player_y = k_view_centre_y;
constexpr int k_menu_tile = k_view_tile;

// The menu's entries are toolkit buttons, blue over its dark window; the world around is green.
bool entry_blue(const Rgb& c) { return c[2] >= c[0] + 40 && c[2] >= c[1] + 20; }

// The menu's entry buttons: the blue groups just right of and below the point it opened at, top first.
std::vector<Box> menu_entries(const Shot& shot, int x, int y) {
  std::vector<Box> entries;
  for (const Box& box : boxes_of(shot, entry_blue, x, y, x + 240, y + 200)) {
    if (box.width() >= 24 && box.height() >= 10) entries.push_back(box);
  }
  return entries;
}

bool is_look(const test::ByteVec& request) { return !request.empty() && request[0] == 0x8C; }

class MapContextMenuRun : public GameSessionRun {};

TEST_F(MapContextMenuRun, ctrl_secondary_click_opens_the_menu_and_look_asks_about_that_tile) {
  start_servers();
  std::optional<Shot> before;
  std::optional<Shot> with_menu;
  std::optional<Shot> after;
  std::vector<Box> entries;
  std::vector<test::ByteVec> looks;
  const int x = k_menu_player_x + 2 * k_menu_tile;
  const int y = k_menu_player_y;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps dumps(*keyboard_, root_ / "work" / "frame-dumps");
    before = dumps.until(hud_settled());
    if (!before) return;
    const int left = (keyboard_->screen_width() - before->width) / 2;
    const int top = (keyboard_->screen_height() - before->height) / 2;

    // Ctrl stays down from before the pointer arrives until the menu shows.
    keyboard_->key("Control_L", true);
    keyboard_->point_at(left + x, top + y);
    if (!dumps.next()) return;
    keyboard_->click(3, 100ms);
    with_menu = dumps.until([&](const Shot& shot) { return !menu_entries(shot, x, y).empty(); });
    keyboard_->key("Control_L", false);
    if (!with_menu) return;
    entries = menu_entries(*with_menu, x, y);

    // The first entry is "Look".
    keyboard_->point_at(left + entries.front().middle_x(), top + entries.front().middle_y());
    if (!dumps.next()) return;
    keyboard_->click(100ms);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (looks.empty() && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game_->requests()) {
        if (is_look(request)) looks.push_back(request);
      }
      std::this_thread::sleep_for(50ms);
    }
    after = dumps.until([&](const Shot& shot) { return menu_entries(shot, x, y).empty(); });
  });

  ASSERT_TRUE(before) << err;
  // Before, grass lies where the menu opens.
  EXPECT_TRUE(menu_entries(*before, x, y).empty());
  ASSERT_TRUE(with_menu) << "no menu in the dumps after the click\n" << err;
  // Its buttons start at the pointer, one under the other, of one width.
  ASSERT_GE(entries.size(), 2u) << err;
  EXPECT_LT(entries.front().x0 - x, 20);
  EXPECT_LT(entries.front().y0 - y, 20);
  for (const Box& entry : entries) {
    EXPECT_EQ(entry.x0, entries.front().x0);
    EXPECT_EQ(entry.width(), entries.front().width());
  }

  // One look at (7, 5, 7), the tile drawn two east of the player: the position leads the item id
  // and the stack position.
  ASSERT_EQ(looks.size(), 1u) << err;
  const test::ByteVec position = {0x8C, 7, 0, 5, 0, 7};
  ASSERT_EQ(looks.front().size(), position.size() + 3);
  EXPECT_EQ(test::ByteVec(looks.front().begin(), looks.front().begin() + 6), position);
  // No walking, using or attacking came of the secondary click.
  for (const test::ByteVec& request : game_->requests()) {
    ASSERT_FALSE(request.empty());
    EXPECT_TRUE(request[0] != 0x82 && request[0] != 0xA1 && request[0] != 0x64) << int{request[0]};
  }
  // The chosen entry closed the menu.
  EXPECT_TRUE(after) << "the menu stayed after the click on Look\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
