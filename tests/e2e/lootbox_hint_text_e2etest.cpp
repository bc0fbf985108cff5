// The lootbox, the hint button and the text window in the running program: against the fake game
// server, a hint and a read-only text reach the log and the screen dump, then a lootbox reward
// shows its reel in a later dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "default_view.hpp"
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

// Pixels inside [x0, x1) × [y0, y1) of the shot that pass `test`.
template <class Test>
int count_pixels(const Shot& shot, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
      const Rgb p = shot.at(x, y);
      if (test(p[0], p[1], p[2])) ++n;
    }
  }
  return n;
}

class LootboxHintTextRun : public ClientRunTest {
 protected:
  ScreenDumps screen_dumps(FakeKeyboard& keyboard) const {
    return ScreenDumps(keyboard, root_ / "work" / "frame-dumps");
  }
};

TEST_F(LootboxHintTextRun, AHintATextAndALootboxShowInTheScreenDumps) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(demo_world());
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });

  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "debug";
  for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;

  const fs::path err_path = root_ / "stderr.txt";
  // A dump is asked for once the log shows that the frame has applied what was sent.
  ScreenDumps shots = screen_dumps(keyboard);
  // What the dumps are checked for, on the screen's centre (where the text and lootbox windows
  // open): most pixels changed by the text window, and the lootbox reel's gold centre marker.
  const auto changed = [](const Shot& a, const Shot& b) {
    const int cx = a.width / 2;
    const int cy = a.height / 2;
    int n = 0;
    for (int y = cy - 60; y < cy + 60; ++y) {
      for (int x = cx - 150; x < cx + 150; ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
    }
    return n;
  };
  constexpr int k_text_window_change = 300 * 120 / 2;
  const auto gold_marker = [](const Shot& shot) {
    const int cx = shot.width / 2;
    const int cy = shot.height / 2;
    return count_pixels(shot, cx - 4, cy - 120, cx + 4, cy + 120, [](int r, int g, int b) {
      return std::abs(r - 0xd9) <= 6 && std::abs(g - 0xb2) <= 6 && std::abs(b - 0x4a) <= 6;
    });
  };
  std::optional<Shot> before;
  std::optional<Shot> text_shown;
  std::optional<Shot> rolling;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    keyboard.point_at_centre();
    before = shots.until(hud_settled());
    if (!before) return;
    game.send(test::WireBuilder().u8(0xEF).u8(1).u16(41).str("Welcome").str("Press OK once read.").take());
    // Longer than its maximum length: read-only.
    game.send(
        test::WireBuilder().u8(0x96).u32(77).u16(2818).u16(5).str("An old letter").str("Wenna").str("12 Mar").take());
    if (!wait_for_text(err_path, "text window 77: ", 30s)) return;
    // A window that sizes itself to its contents shows from its second frame on.
    text_shown = shots.until([&](const Shot& now) { return changed(*before, now) > k_text_window_change; });
    test::WireBuilder reward;
    reward.u8(0xE6).str("Gilded box").u16(3);
    for (const std::uint16_t item : {100, 101, 100}) reward.u16(item).u8(3).str("Prize");
    reward.u16(1).str("A rare find");
    game.send(reward.take());
    if (!wait_for_text(err_path, "lootbox opening: ", 30s)) return;
    rolling = shots.until([&](const Shot& now) { return gold_marker(now) > 100; });
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });

  // The log: the hint and the read-only text before the lootbox.
  const std::size_t hint = err.find("hint 41 shown");
  const std::size_t text = err.find("text window 77: Show Text");
  const std::size_t lootbox = err.find("lootbox opening: 3 prizes, prize index 1");
  ASSERT_NE(hint, std::string::npos) << err;
  ASSERT_NE(text, std::string::npos) << err;
  ASSERT_NE(lootbox, std::string::npos) << err;
  EXPECT_LT(text, lootbox);

  ASSERT_TRUE(before) << err;
  ASSERT_TRUE(text_shown) << "no dump showed the text window\n" << err;
  ASSERT_TRUE(rolling) << "no dump showed the lootbox reel\n" << err;
  ASSERT_EQ(text_shown->width, before->width);
  EXPECT_EQ(gold_marker(*before), 0);
  EXPECT_EQ(gold_marker(*text_shown), 0);

  // The hint button at its place in the default layout (default_view.hpp), in its accent colour.
  const auto accent = [](int r, int g, int b) { return r > 200 && g > 140 && g < 215 && b < 100; };
  const auto button_pixels = [&accent](const Shot& shot) {
    return count_pixels(shot, k_hint_button_left - 10, k_hint_button_top - 8, k_hint_button_right + 8,
                        k_hint_button_bottom + 10, accent);
  };
  EXPECT_EQ(button_pixels(*before), 0);
  EXPECT_GT(button_pixels(*text_shown), 10);
}

}  // namespace
}  // namespace kavra::e2e
