// A fake world larger than the client's 10 x 10 demo grid: the grounds are drawn from the client's
// own copy of the server's map, so with a data folder whose map holds the same grass the tiles
// beyond the demo grid show grass in the frame dump instead of the black clear colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int k_side = 24;
constexpr int k_tile_pixels = 32;

// Whether the world dump shows grass on tiles of the player's (12, 12) surroundings, every one
// outside the demo grid (0..9, 0..9).
bool grass_beyond_demo_grid(const Shot& world) {
  const struct {
    int dx, dy;
  } tiles[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 3}, {4, 3}, {-5, -2}};
  return std::ranges::all_of(tiles, [&](const auto& tile) {
    // The tile `dx`, `dy` from the dump's middle (the player's tile).
    const int x = world.width / 2 + tile.dx * k_tile_pixels;
    const int y = world.height / 2 + tile.dy * k_tile_pixels;
    return world.contains(x, y) && grass_green(world.at(x, y));
  });
}

class LargeWorldRun : public GameSessionRun {};

TEST_F(LargeWorldRun, GrassBeyondTheDemoGridIsDrawnFromTheDataFoldersMap) {
  start_servers(test::grass_world_options(k_side));
  const fs::path data = root_ / "data";
  test::write_grass_world_data(data, k_side);
  ProgramOptions options = session_options();
  options.env["PELMORA_DATA_DIR"] = data.string();
  std::optional<Shot> grass_shown;
  const std::string err = run_session(options, [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    grass_shown = ScreenDumps(*keyboard_, root_ / "work" / "frame-dumps", "world").until(grass_beyond_demo_grid);
    game_->close_connection();
  });

  // The map of the data folder is read, then the player enters the middle of the larger world.
  const std::vector<std::string> road = {
      "loaded real server map from " + data.string() + ": 576 tiles",
      "entered world: player_id=268435456 position=Position { x: 12, y: 12, z: 7 }",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }

  // A dump of the game view showed grass beyond the demo grid around the player.
  EXPECT_TRUE(grass_shown) << "no world dump showed grass beyond the demo grid\n" << err;
}

// A world of a million tiles: the session's tables of the map were made beside the start-up, so the
// choice of the character starts the session at once and the window keeps drawing while the game
// server takes its time with the first reply.
TEST_F(LargeWorldRun, ChoosingACharacterOnAMillionTilesKeepsTheWindowDrawingUntilTheWorldComes) {
  constexpr int k_large = 1024;
  test::FakeGameServer::Options world;
  world.start = {k_large / 2, k_large / 2, 7};
  world.send_burst = false;
  for (int x = world.start.x - 10; x <= world.start.x + 10; ++x) {
    for (int y = world.start.y - 8; y <= world.start.y + 8; ++y) world.map.put({x, y, 7}, test::FakeItem{.id = 100});
  }
  world.map.put(world.start, test::FakeCreature{.id = world.player_id, .name = "Ana"});
  start_servers(std::move(world));
  const fs::path data = root_ / "data";
  test::write_grass_world_data(data, k_large);
  ProgramOptions options = session_options();
  options.env["PELMORA_DATA_DIR"] = data.string();
  bool logged_in = false;
  bool drew_while_waiting = false;
  bool entered = false;
  const std::string err = run_session(options, [&] {
    logged_in = game_->wait_for_login(std::chrono::minutes(3));
    if (!logged_in) return;
    keyboard_->point_at_centre();
    drew_while_waiting = next_dump();
    game_->send(game_->default_burst());
    entered = wait_for_text(err_path(), "entered world: ", 60s);
  });
  ASSERT_TRUE(logged_in) << err;
  EXPECT_TRUE(drew_while_waiting) << err;
  EXPECT_TRUE(entered) << err;

  // The map, the choice, the session's login (the server saw it above), a frame drawn while the
  // server held its reply back, then the world.
  const std::vector<std::string> road = {
      "loaded real server map from " + data.string() + ": 1048576 tiles",
      "connecting to game world 127.0.0.1:",
      "frame dump ",
      "entered world: player_id=268435456 position=Position { x: 512, y: 512, z: 7 }",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err.substr(0, 20000);
    at = found + line.size();
  }
}

}  // namespace
}  // namespace kavra::e2e
