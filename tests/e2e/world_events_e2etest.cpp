// The world follows the server in the running program: against the fake game server, an item
// added beside the player changes that tile's pixels in the next frame dump, and a world light of
// intensity 0 darkens the middle of the dump after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/bounded_wait.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_pelmora_test_key = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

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

// An item of the demo assets (101, another colour than the ground) added on a tile.
test::ByteVec add_item(int x, int y) {
  test::WireBuilder out;
  out.u8(0x6A).pos(x, y, 7);
  test::FakeMap::write_thing(out, test::FakeItem{.id = 101, .count = std::nullopt});
  return out.take();
}

std::size_t occurrences(const fs::path& file, std::string_view text) {
  const std::string all = read_all(file);
  std::size_t n = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
  return n;
}

bool wait_for_count(const fs::path& file, std::string_view text, std::size_t n) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (occurrences(file, text) < n) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

struct Pixel {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

Pixel pixel_at(const fs::path& png_file, int dx) {
  const std::string text = read_all(png_file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()));
  if (!png) return {-1, -1, -1};
  const std::size_t at = (std::size_t{png->height} / 2 * png->width + png->width / 2 + dx) * 4;
  return {png->rgba[at], png->rgba[at + 1], png->rgba[at + 2]};
}

class WorldEventsRun : public ClientRunTest {};

TEST_F(WorldEventsRun, AnAddedItemAndADarkWorldLightReachTheFrameDumps) {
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
  o.env["PELMORA_LOG"] = "debug";
  o.env["PELMORA_LOGIN_HOST"] = "127.0.0.1";
  o.env["PELMORA_LOGIN_PORT"] = std::to_string(login.port());
  o.env["PELMORA_AUTOLOGIN_ACCOUNT"] = "ann@example.org";
  o.env["PELMORA_AUTOLOGIN_PASSWORD"] = "secret";
  o.env["PELMORA_AUTOLOGIN_NOSELECT"] = std::nullopt;

  const fs::path err_path = root_ / "stderr.txt";
  // The picture is written after its log line: the next server message waits for the file.
  const auto dump = [&](std::size_t n) {
    keyboard.tap("F10", 100ms);
    if (!wait_for_count(err_path, "frame dump ", n)) return false;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (dumps("world").size() < n) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    keyboard.point_at_centre();
    if (!dump(1)) return;
    // Beside the player and one further, whatever the dump's zoom puts two tiles' pixels on.
    game.send(add_item(6, 5));
    game.send(add_item(7, 5));
    if (!wait_for_count(err_path, "0x6A at ", 2) || !dump(2)) return;
    test::WireBuilder light;
    light.u8(0x82).u8(0).u8(215);
    game.send(light.take());
    // A marker the log names once the light (sent before it) has been read.
    game.send(add_item(3, 3));
    if (!wait_for_count(err_path, "0x6A at ", 3) || !dump(3)) return;
    game.close_connection();
  });

  // Named by their milliseconds, all of the same length: the name order is the time order.
  std::vector<fs::path> world = dumps("world");
  std::ranges::sort(world);
  ASSERT_EQ(world.size(), 3u) << err;
  // Right of the player: the ground before, the item after; on the left: unchanged.
  EXPECT_NE(pixel_at(world[0], 64), pixel_at(world[1], 64));
  EXPECT_EQ(pixel_at(world[0], -64), pixel_at(world[1], -64));
  // The dark world light: the middle's ground two tiles left is darker than before.
  const Pixel lit = pixel_at(world[1], -64);
  const Pixel dark = pixel_at(world[2], -64);
  EXPECT_LT(dark.r + dark.g + dark.b, lit.r + lit.g + lit.b) << lit.g << " -> " << dark.g;
}

}  // namespace
}  // namespace kavra::e2e
