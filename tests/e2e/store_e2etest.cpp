// The store in the running program: in a game session against the fake servers, the menu bar's
// "Store" asks the server for the store and the coin packages, and once the offers arrive the store
// window stands over the game view in the screen dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The demo world's grass, as the world pass draws it (a green well above its red and blue).
bool store_grass(const Rgb& p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }

// The share of grass pixels in the middle of the window, where the store opens (820 × 560 around
// the centre).
double grass_share(const Shot& shot) {
  const int cx = shot.width / 2;
  const int cy = shot.height / 2;
  int seen = 0;
  int green = 0;
  for (int y = cy - 250; y < cy + 250; y += 4) {
    for (int x = cx - 380; x < cx + 380; x += 4) {
      ++seen;
      green += store_grass(shot.at(x, y)) ? 1 : 0;
    }
  }
  return static_cast<double>(green) / seen;
}

class StoreRun : public GameSessionRun {};

TEST_F(StoreRun, TheMenuBarsStoreAsksForTheStoreAndItsOffersShowInTheDump) {
  start_servers();
  const auto store_requests = [&] {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game_->requests()) {
      if (!request.empty() && (request[0] == 0xFA || request[0] == 0xF1)) seen.push_back(request);
    }
    return seen;
  };
  FakeKeyboard& pointer = *keyboard_;
  std::optional<Shot> world;
  std::optional<Shot> store_shown;
  std::vector<test::ByteVec> requests;
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    pointer.point_at_centre();
    ScreenDumps dumps(pointer, root_ / "work" / "frame-dumps");
    world = dumps.until(hud_settled());
    if (!world) return;
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    const auto click = [&](const Box& button) {
      pointer.point_at_centre();
      pointer.point_at(left + button.middle_x(), top + button.middle_y());
      pointer.click(100ms);
    };
    // The chat window lies over the bar's right end: a click on "Chat", the bar's fifth button,
    // brings the bar in front; "Store" is then the button before "Logout" at the right end.
    const std::vector<Box> bar = menu_bar_buttons(*world);
    if (bar.size() < 5) return;
    click(bar[4]);
    const std::optional<Shot> bar_in_front = dumps.until([](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_buttons(shot);
      // All thirteen, "Store" and "Logout" last, in one row: while the chat window is still drawn
      // behind the bar, its own buttons touch the bar's and merge with them.
      return buttons.size() >= 13 && std::ranges::all_of(buttons, [&](const Box& box) {
               return box.y0 == buttons.front().y0 && box.y1 == buttons.front().y1;
             });
    });
    if (!bar_in_front) return;
    const std::vector<Box> buttons = menu_bar_buttons(*bar_in_front);
    click(buttons[buttons.size() - 2]);

    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (store_requests().size() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
    requests = store_requests();
    if (requests.size() < 2) return;

    // The offers, then a marker the log names once they (sent before it) were read.
    game_->send(test::WireBuilder().u8(0xE9).raw(test::store_offers_body()).take());
    test::WireBuilder marker;
    marker.u8(0x6A).pos(3, 3, 7);
    test::FakeMap::write_thing(marker, test::FakeItem{.id = 101, .count = std::nullopt});
    game_->send(marker.take());
    if (!wait_for_count(err_path(), "0x6A at ", 1)) return;
    store_shown = dumps.until([](const Shot& shot) { return grass_share(shot) < 0.05; });
    game_->close_connection();
    wait_for_text(err_path(), "left the game for the ", 30s);
  });

  ASSERT_TRUE(world) << err;
  EXPECT_GT(grass_share(*world), 0.5) << "the game view before the store";
  // The store request, then the coin packages' request (kind 0), nothing else of the store.
  ASSERT_EQ(requests.size(), 2u) << err;
  EXPECT_EQ(requests[0], test::ByteVec{0xFA});
  ASSERT_GE(requests[1].size(), 2u);
  EXPECT_EQ(requests[1][0], 0xF1);
  EXPECT_EQ(requests[1][1], 0x00);
  ASSERT_TRUE(store_shown) << "no dump showed the store over the game view\n" << err;
  EXPECT_EQ(err.find("unhandled opcode 0xE9"), std::string::npos) << err;
}

}  // namespace
}  // namespace kavra::e2e
