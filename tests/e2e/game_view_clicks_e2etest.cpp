// Clicks on the game view in the real program: in a game session against the fake servers, a
// click three tiles east and two south of the player asks for one auto-walk that leads there, a
// click on a neighbouring tile for one step, and a click on the chat window for nothing.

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
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_clicks_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// The HUD's default game view (default_view.hpp), with the middle of the player's tile at its centre.
constexpr int k_player_x = k_view_centre_x;
constexpr int k_player_y = k_view_centre_y;
constexpr int k_tile = k_view_tile;
// Inside the chat window, which opens in the bottom-right corner of the window.
constexpr int k_chat_x = 1140;
constexpr int k_chat_y = 640;

bool is_walk_request(const test::ByteVec& request) {
  if (request.empty()) return false;
  const std::uint8_t op = request[0];
  return op == 0x64 || (op >= 0x65 && op <= 0x68) || (op >= 0x6A && op <= 0x6D);
}

// The tile offset the auto-walk's step bytes lead to.
std::pair<int, int> auto_walk_offset(const test::ByteVec& request) {
  int dx = 0;
  int dy = 0;
  for (std::size_t i = 2; i < request.size(); ++i) {
    switch (request[i]) {
      case 1:
        dx += 1;
        break;
      case 2:
        dx += 1;
        dy -= 1;
        break;
      case 3:
        dy -= 1;
        break;
      case 4:
        dx -= 1;
        dy -= 1;
        break;
      case 5:
        dx -= 1;
        break;
      case 6:
        dx -= 1;
        dy += 1;
        break;
      case 7:
        dy += 1;
        break;
      case 8:
        dx += 1;
        dy += 1;
        break;
      default:
        break;
    }
  }
  return {dx, dy};
}

class GameViewClicks : public ClientRunTest {
 protected:
  // One session: after entering the world, clicks at each point in turn and waits until a walk
  // request arrives (or a while passes for a click that should send none); the walk requests seen.
  std::vector<test::ByteVec> session(const std::vector<std::pair<int, int>>& points, std::string& err) {
    std::vector<test::ByteVec> walks;
    const PrivateDisplay display;
    if (display.name().empty()) return walks;
    FakeKeyboard pointer(display.name());
    if (!pointer.ready()) return walks;

    test::FakeGameServer::Options world;
    world.start = {5, 5, 7};
    test::FakeMap map;
    for (int x = 0; x < 12; ++x) {
      for (int y = 0; y < 12; ++y) map.put({x, y, 7}, test::FakeItem{.id = 100, .count = std::nullopt});
    }
    map.put({5, 5, 7}, test::FakeCreature{.id = world.player_id, .name = "Ana"});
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
    const auto walk_requests = [&] {
      std::vector<test::ByteVec> seen;
      for (const test::ByteVec& request : game.requests()) {
        if (is_walk_request(request)) seen.push_back(request);
      }
      return seen;
    };
    err = run_while(k_clicks_program, o, root_, [&] {
      if (!wait_for_text(err_path, "entered world: ", 60s)) return;
      // The program's 1280 × 720 window opens in the middle of the screen.
      const int left = (pointer.screen_width() - 1280) / 2;
      const int top = (pointer.screen_height() - 720) / 2;
      // F10 until a screen dump newer than the last one exists: the frame that took it ran after
      // everything sent before. A pointer button held on the game view leaves F10 to the frame.
      const auto frame_ran = [&] {
        const std::size_t dumped = dumps("screen").size();
        pointer.key("F10", true);
        const auto give_up = std::chrono::steady_clock::now() + 60s;
        while (dumps("screen").size() <= dumped && std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(20ms);
        }
        pointer.key("F10", false);
      };
      // The clicks land on the HUD's windows and its game view once they are laid out.
      pointer.point_at_centre();
      if (!ScreenDumps(pointer, root_ / "work" / "frame-dumps").until(hud_settled())) return;
      for (const auto& [x, y] : points) {
        const std::size_t before = walk_requests().size();
        const bool on_world = x < 20 + 960;
        // Each of pointing, pressing and letting go gets a frame of its own, however slowly frames
        // come. A button held on another window gives the toolkit the keyboard, so no dump can mark
        // a frame while it is down: there the press and the release go in as one click.
        pointer.point_at(left + x, top + y);
        frame_ran();
        if (on_world) {
          pointer.button(1, true);
          frame_ran();
          pointer.button(1, false);
        } else {
          pointer.click(100ms);
        }
        frame_ran();
        // A click on the world has its request sent by the frame that took the click.
        if (on_world) {
          const auto give_up = std::chrono::steady_clock::now() + 30s;
          while (walk_requests().size() == before && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(20ms);
          }
        }
      }
      walks = walk_requests();
      game.close_connection();
      wait_for_text(err_path, "left the game for the ", 30s);
    });
    return walks;
  }
};

TEST_F(GameViewClicks, a_click_three_east_two_south_asks_for_one_auto_walk_that_leads_there) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  std::string err;
  // The chat window first: nothing.
  const auto walks = session({{k_chat_x, k_chat_y}, {k_player_x + 3 * k_tile, k_player_y + 2 * k_tile}}, err);
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  ASSERT_EQ(walks.size(), 1u) << err;
  ASSERT_EQ(walks[0][0], 0x64);
  EXPECT_EQ(walks[0][1], walks[0].size() - 2) << "the step count leads the steps";
  EXPECT_EQ(auto_walk_offset(walks[0]), (std::pair{3, 2}));
}

TEST_F(GameViewClicks, a_click_on_a_neighbouring_tile_asks_for_one_step) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  std::string err;
  const auto walks = session({{k_player_x + k_tile, k_player_y}}, err);
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  ASSERT_EQ(walks.size(), 1u) << err;
  EXPECT_EQ(walks[0], test::ByteVec{0x66}) << "one step east";
}

}  // namespace
}  // namespace kavra::e2e
