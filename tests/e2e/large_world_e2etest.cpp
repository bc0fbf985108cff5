// A fake world larger than the client's 10 x 10 demo grid: the grounds are drawn from the client's
// own copy of the server's map, so with a data folder whose map holds the same grass the tiles
// beyond the demo grid show grass in the frame dump instead of the black clear colour.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int k_side = 24;
constexpr int k_tile_pixels = 32;

struct Pixel {
  int r = 0, g = 0, b = 0;
};

// The dump's pixel `dx`, `dy` tiles from its middle (the player's tile).
Pixel pixel_at(const fs::path& png_file, int dx, int dy) {
  const std::string text = read_all(png_file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()));
  if (!png) return {-1, -1, -1};
  const std::ptrdiff_t row = std::ptrdiff_t{png->height} / 2 + dy * k_tile_pixels;
  const std::ptrdiff_t column = std::ptrdiff_t{png->width} / 2 + dx * k_tile_pixels;
  if (row < 0 || column < 0 || row >= std::ptrdiff_t{png->height} || column >= std::ptrdiff_t{png->width}) {
    return {-1, -1, -1};
  }
  const auto at = static_cast<std::size_t>(row * png->width + column) * 4;
  return {png->rgba[at], png->rgba[at + 1], png->rgba[at + 2]};
}

class LargeWorldRun : public GameSessionRun {};

TEST_F(LargeWorldRun, GrassBeyondTheDemoGridIsDrawnFromTheDataFoldersMap) {
  start_servers(test::grass_world_options(k_side));
  const fs::path data = root_ / "data";
  test::write_grass_world_data(data, k_side);
  ProgramOptions options = session_options();
  options.env["PELMORA_DATA_DIR"] = data.string();
  const std::string err = run_session(options, [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    if (!next_dump()) return;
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

  // Every dump shows the world the player entered; F10 may have been seen by more than one frame.
  const std::vector<fs::path> world = dumps("world");
  ASSERT_FALSE(world.empty()) << err;
  // Tiles of the player's (12, 12) surroundings, every one outside (0..9, 0..9): grass green.
  const struct {
    int dx, dy;
  } beyond_demo_grid[] = {{-2, 0}, {2, 0}, {0, -2}, {0, 3}, {4, 3}, {-5, -2}};
  for (const auto& tile : beyond_demo_grid) {
    const Pixel p = pixel_at(world[0], tile.dx, tile.dy);
    EXPECT_GT(p.g, p.r + 40) << tile.dx << "," << tile.dy << ": " << p.r << "," << p.g << "," << p.b;
    EXPECT_GT(p.g, p.b + 40) << tile.dx << "," << tile.dy << ": " << p.r << "," << p.g << "," << p.b;
  }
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
