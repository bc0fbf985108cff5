// The world follows the server in the running program: against the fake game server, an item
// added beside the player changes that tile's pixels in the frame dumps after it, and a world light
// of intensity 0 darkens the middle of the dumps after that.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::e2e {
namespace {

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

EventPixel event_pixel_at(const Shot& world, int dx) {
  const Rgb p = world.at(world.width / 2 + dx, world.height / 2);
  return {p[0], p[1], p[2]};
}

int brightness(const EventPixel& p) { return p.r + p.g + p.b; }

class WorldEventsRun : public GameSessionRun {};

TEST_F(WorldEventsRun, AnAddedItemAndADarkWorldLightReachTheFrameDumps) {
  start_servers();
  // The world before, then the first dump after the items' marker with the item right of the
  // player, then the first after the light's marker with the middle darker. F10 held dumps every
  // frame: the dumps are looked at, never counted.
  std::optional<Shot> before;
  std::optional<Shot> added;
  std::optional<Shot> dark;
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps world(*keyboard_, root_ / "work" / "frame-dumps", "world");
    before = world.until(ground_beside_player);
    if (!before) return;
    const EventPixel ground = event_pixel_at(*before, 64);
    // Beside the player and one further, whatever the dump's zoom puts two tiles' pixels on.
    game_->send(add_item(6, 5));
    game_->send(add_item(7, 5));
    if (!wait_for_count(err_path(), "0x6A at ", 2)) return;
    added = world.until([&](const Shot& shot) { return event_pixel_at(shot, 64) != ground; });
    if (!added) return;
    const int lit = brightness(event_pixel_at(*added, -64));
    test::WireBuilder light;
    light.u8(0x82).u8(0).u8(215);
    game_->send(light.take());
    // A marker the log names once the light (sent before it) has been read.
    game_->send(add_item(3, 3));
    if (!wait_for_count(err_path(), "0x6A at ", 3)) return;
    dark = world.until([&](const Shot& shot) { return brightness(event_pixel_at(shot, -64)) < lit; });
    game_->close_connection();
  });

  ASSERT_TRUE(before) << "no world dump\n" << err;
  // Right of the player: the item shows; on the left: unchanged.
  ASSERT_TRUE(added) << "no dump showed the added item\n" << err;
  EXPECT_EQ(event_pixel_at(*before, -64), event_pixel_at(*added, -64));
  // The dark world light: the middle's ground two tiles left is darker than before.
  EXPECT_TRUE(dark) << "no dump showed the dark world light\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
