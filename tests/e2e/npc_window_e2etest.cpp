// An NPC's window in the real program: in a game session against the fake servers, a right-click
// on the NPC beside the player opens its window and greets it; a click walk four tiles away from
// the NPC closes the window in the frame the player gets there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "default_view.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_npc_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// The HUD's default game view (default_view.hpp), with the middle of the player's tile at its centre.
constexpr int k_player_x = k_view_centre_x;
constexpr int k_player_y = k_view_centre_y;
constexpr int k_tile = k_view_tile;

class NpcWindow : public ClientRunTest {};

TEST_F(NpcWindow, walking_four_tiles_away_from_the_npc_closes_its_window) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard pointer(display.name());
  if (!pointer.ready()) GTEST_SKIP() << "no X test extension";

  // Grass from (0, 0) to (11, 11); Ana on (5, 5), the NPC Ferrin east of her.
  test::FakeGameServer::Options world;
  world.start = {5, 5, 7};
  test::FakeMap map;
  for (int x = 0; x < 12; ++x) {
    for (int y = 0; y < 12; ++y) map.put({x, y, 7}, test::FakeItem{.id = 100, .count = std::nullopt});
  }
  map.put({5, 5, 7}, test::FakeCreature{.id = world.player_id, .name = "Ana"});
  map.put({6, 5, 7}, test::FakeCreature{.id = 0x80000010, .name = "Ferrin"});
  world.map = std::move(map);
  test::FakeGameServer game(std::move(world));
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) {
    return test::LoginAction::reply(
        test::LoginReplyBuilder().account_id(7).characters({{"Ana", "Aurora", {127, 0, 0, 1}, game.port()}}));
  });
  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "info";
  o.env["PELMORA_LOGIN_HOST"] = "127.0.0.1";
  o.env["PELMORA_LOGIN_PORT"] = std::to_string(login.port());
  o.env["PELMORA_AUTOLOGIN_ACCOUNT"] = "ann@example.org";
  o.env["PELMORA_AUTOLOGIN_PASSWORD"] = "secret";
  o.env["PELMORA_AUTOLOGIN_NOSELECT"] = std::nullopt;
  const fs::path err_path = root_ / "stderr.txt";

  const std::string err = run_while(k_npc_program, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    // The program's 1280 × 720 window opens in the middle of the screen.
    const int left = (pointer.screen_width() - 1280) / 2;
    const int top = (pointer.screen_height() - 720) / 2;
    // F10 until a screen dump newer than the last one exists: the frame that took it ran after
    // everything sent before.
    const auto frame_ran = [&] {
      const std::size_t dumped = dumps("screen").size();
      pointer.key("F10", true);
      const auto give_up = std::chrono::steady_clock::now() + 60s;
      while (dumps("screen").size() <= dumped && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(20ms);
      }
      pointer.key("F10", false);
    };
    const auto click = [&](int x, int y, unsigned button) {
      pointer.point_at(left + x, top + y);
      frame_ran();
      pointer.button(button, true);
      frame_ran();
      pointer.button(button, false);
      frame_ran();
    };
    // The clicks land on the world where the HUD's game view shows it.
    pointer.point_at_centre();
    if (!ScreenDumps(pointer, root_ / "work" / "frame-dumps").until(hud_settled())) return;
    // A right-click on Ferrin opens his window.
    click(k_player_x + k_tile, k_player_y, 3);
    if (!wait_for_text(err_path, "handle_secondary_click: found Ferrin at ", 30s)) return;
    // A click three tiles west of Ana: from (2, 5) Ferrin is four tiles away.
    click(k_player_x - 3 * k_tile, k_player_y, 1);
    if (!wait_for_text(err_path, "NPC window of Ferrin closed: out of range", 60s)) return;
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });

  const std::vector<std::string> road = {
      "entered world: ",
      "handle_secondary_click: found Ferrin at Position { x: 6, y: 5, z: 7 }",
      "NPC window of Ferrin closed: out of range",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
  // The window closed when Ana stood four tiles away.
  EXPECT_EQ(game.player_position(), (test::FakePos{2, 5, 7}));
}

}  // namespace
}  // namespace kavra::e2e
