// The world follows the server in the running program: against the fake game server, an item
// added beside the player changes that tile's pixels in the next frame dump, and a world light of
// intensity 0 darkens the middle of the dump after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// An item of the demo assets (101, another colour than the ground) added on a tile.
test::ByteVec add_item(int x, int y) {
  test::WireBuilder out;
  out.u8(0x6A).pos(x, y, 7);
  test::FakeMap::write_thing(out, test::FakeItem{.id = 101, .count = std::nullopt});
  return out.take();
}

struct EventPixel {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const EventPixel&, const EventPixel&) = default;
};

EventPixel event_pixel_at(const fs::path& png_file, int dx) {
  const std::string text = read_all(png_file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()));
  if (!png) return {-1, -1, -1};
  const std::size_t at = (std::size_t{png->height} / 2 * png->width + png->width / 2 + dx) * 4;
  return {png->rgba[at], png->rgba[at + 1], png->rgba[at + 2]};
}

class WorldEventsRun : public GameSessionRun {};

TEST_F(WorldEventsRun, AnAddedItemAndADarkWorldLightReachTheFrameDumps) {
  start_servers();
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    if (!frame_dump(1)) return;
    // Beside the player and one further, whatever the dump's zoom puts two tiles' pixels on.
    game_->send(add_item(6, 5));
    game_->send(add_item(7, 5));
    if (!wait_for_count(err_path(), "0x6A at ", 2) || !frame_dump(2)) return;
    test::WireBuilder light;
    light.u8(0x82).u8(0).u8(215);
    game_->send(light.take());
    // A marker the log names once the light (sent before it) has been read.
    game_->send(add_item(3, 3));
    if (!wait_for_count(err_path(), "0x6A at ", 3) || !frame_dump(3)) return;
    game_->close_connection();
  });

  const std::vector<fs::path> world = dumps("world");
  ASSERT_EQ(world.size(), 3u) << err;
  // Right of the player: the ground before, the item after; on the left: unchanged.
  EXPECT_NE(event_pixel_at(world[0], 64), event_pixel_at(world[1], 64));
  EXPECT_EQ(event_pixel_at(world[0], -64), event_pixel_at(world[1], -64));
  // The dark world light: the middle's ground two tiles left is darker than before.
  const EventPixel lit = event_pixel_at(world[1], -64);
  const EventPixel dark = event_pixel_at(world[2], -64);
  EXPECT_LT(dark.r + dark.g + dark.b, lit.r + lit.g + lit.b) << lit.g << " -> " << dark.g;
}

}  // namespace
}  // namespace kavra::e2e
