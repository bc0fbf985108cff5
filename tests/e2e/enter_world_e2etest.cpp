// From the automatic login into the world and back, with the test variant of the program (it trusts
// the tests' server key) against the fake login and game servers under a display of its own: the
// log tells the road, a frame dump shows the world, a held key reaches the server as a step, and
// the server's close brings back the login screen with its reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_pelmora_test_key = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// The demo assets' ground (item 100) covers floor 7 from (0, 0) to (9, 9), the client's own map
// without data files; the fake world has the same ground and starts the player in its middle.
test::FakeGameServer::Options demo_world() {
  test::FakeGameServer::Options options;
  options.start = {5, 5, 7};
  test::FakeMap map;
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) map.put({x, y, 7}, test::FakeItem{.id = 100, .count = std::nullopt});
  }
  map.put({5, 5, 7}, test::FakeCreature{.id = options.player_id, .name = "Ana"});
  options.map = std::move(map);
  return options;
}

class EnterWorld : public ClientRunTest {};

TEST_F(EnterWorld, auto_login_enters_the_world_walks_east_and_a_server_close_returns_to_login) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(demo_world());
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
  bool walked_east = false;
  std::optional<Shot> ground;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    keyboard.point_at_centre();
    ScreenDumps world(keyboard, root_ / "work" / "frame-dumps", "world");
    ground = world.until(ground_beside_player);
    if (!ground) return;
    // Hold D until the server has read a step east (0x66), then let go.
    keyboard.key("d", true);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!walked_east && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game.requests()) walked_east = walked_east || request == test::ByteVec{0x66};
      std::this_thread::sleep_for(50ms);
    }
    keyboard.key("d", false);
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });

  // The road into the world, in order.
  const std::vector<std::string> road = {
      "PELMORA_AUTOLOGIN_* set — auto-connecting to login server 127.0.0.1:" + std::to_string(login.port()),
      "PELMORA_AUTOLOGIN_* set — auto-selecting character Ana",
      "connecting to game world 127.0.0.1:" + std::to_string(game.port()) + " as Ana",
      "entered world: player_id=268435456 position=Position { x: 5, y: 5, z: 7 }",
      "game session ended: ",
      "left the game for the login screen: ",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
  // The reason the session ended is the one the login screen shows.
  const std::size_t ended = err.find("game session ended: ") + std::string("game session ended: ").size();
  const std::string reason = err.substr(ended, err.find('\n', ended) - ended);
  EXPECT_NE(err.find("left the game for the login screen: " + reason), std::string::npos) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos) << "the password reached the log";

  // The game server got the numeric account, the character and a step east.
  ASSERT_TRUE(game.login().has_value());
  EXPECT_EQ(game.login()->account, 7u);
  EXPECT_EQ(game.login()->character, "Ana");
  EXPECT_TRUE(walked_east);

  // A dump of the game view showed the world's ground (the demo ground's grass green) around the
  // player in the middle.
  EXPECT_TRUE(ground) << "no world dump showed the ground beside the player\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
