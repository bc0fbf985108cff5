// Container windows in the real program: in a game session against the fake servers, a container
// the server opens shows as a window in the screen dump, and a click on its close button reaches
// the server as one close request.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display_session.hpp"
#include "game_session_run.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

bool grey(const Shot& shot, int x, int y) { return shot.contains(x, y) && shot.at(x, y) == Rgb{60, 60, 60}; }

// Inside a filled square of the close buttons' grey (lines and text edges are thinner).
bool close_grey(const Shot& shot, int x, int y) {
  return grey(shot, x, y) && grey(shot, x - 2, y - 2) && grey(shot, x + 2, y - 2) && grey(shot, x - 2, y + 2) &&
         grey(shot, x + 2, y + 2);
}

// The box of the pixels in the close buttons' grey that `after` has and `before` had not.
Box new_close_grey(const Shot& before, const Shot& after) {
  Box box{INT32_MAX, INT32_MAX, 0, 0, 0};
  if (before.width != after.width || before.height != after.height) return box;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (!close_grey(after, x, y) || close_grey(before, x, y)) continue;
      ++box.pixels;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

class Containers : public ClientRunTest {
 protected:
  ScreenDumps screen_dumps(FakeKeyboard& keyboard) const {
    return ScreenDumps(keyboard, root_ / "work" / "frame-dumps");
  }
};

std::size_t close_requests(const test::FakeGameServer& game) {
  std::size_t n = 0;
  for (const test::ByteVec& request : game.requests()) {
    if (request.size() == 2 && request[0] == 0x87 && request[1] == 0) ++n;
  }
  return n;
}

TEST_F(Containers, an_opened_container_shows_and_its_close_button_sends_one_close_request) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(demo_world());
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });

  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "info";
  for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;

  const fs::path err_path = root_ / "stderr.txt";
  Box window{INT32_MAX, INT32_MAX, 0, 0, 0};
  std::size_t closes_seen = 0;
  ScreenDumps shots = screen_dumps(keyboard);
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    // The pointer rests in a corner so that it hovers no close button.
    keyboard.point_at(1270, 790);
    // The HUD's windows settle first.
    const std::optional<Shot> before = shots.until(hud_settled());
    if (!before) return;
    // A container window: index 0, an item id, its name, 8 slots, no parent, no items.
    game.send(test::WireBuilder().u8(0x6E).u8(0).u16(2854).str("Rucksack").u8(8).u8(0).u8(0).take());
    const auto opened = [&](const Shot& after) {
      window = new_close_grey(*before, after);
      return window.pixels >= 60;
    };
    if (!shots.until(opened)) return;
    // The program's window lies centred on the screen (no window manager moves it).
    const int screen_w = keyboard.screen_width();
    const int screen_h = keyboard.screen_height();
    const int left = (screen_w - before->width) / 2;
    const int top = (screen_h - before->height) / 2;
    keyboard.point_at(left + window.middle_x(), top + window.middle_y());
    keyboard.click(100ms);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (close_requests(game) == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    closes_seen = close_requests(game);

    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  // The window's close square: 18 × 18 points of its grey (two pixels a point at most), new in the
  // dump after the container opened.
  EXPECT_GE(window.pixels, 60u) << "no new close button in the screen dump\n" << err;
  EXPECT_LE(window.x1 - window.x0, 40);
  EXPECT_LE(window.y1 - window.y0, 40);
  EXPECT_EQ(closes_seen, 1u);
  EXPECT_EQ(close_requests(game), 1u);
}

}  // namespace
}  // namespace kavra::e2e
