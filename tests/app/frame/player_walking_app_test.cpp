// Walking over the application state: the early send of a held walking key is kept off a tile
// that leads to another floor, whatever marks the item (its id or its type's flag).
#include "app/frame/player_walking_app.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/app/frame/sent_text.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using core::Direction;
using core::Position;
using std::chrono::milliseconds;

constexpr std::uint16_t k_ground = 100;
constexpr std::uint16_t k_plain = 150;
constexpr std::uint16_t k_flagged_stairs = 151;  // a type with the floor-change flag, an id not listed as one
constexpr std::uint16_t k_hole = 5081;           // listed as leading down, its type without the flag
constexpr Position k_player{100, 100, 7};

class PlayerWalkingApp : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    auto things = std::make_shared<assets::DatFile>();
    things->items.resize(k_hole - 100 + 1);
    things->items[k_flagged_stairs - 100].floor_change = true;
    app.thing_types = things;
    tile({101, 100, 7}, std::nullopt, {});
  }
  void tile(Position at, std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items) {
    assets::Tile t;
    t.ground = ground.value_or(k_ground);
    for (const std::uint16_t id : items) t.items.push_back({id, std::nullopt, 0});
    app.world_map.tiles.insert_or_assign(at, t);
  }
};

TEST_F(PlayerWalkingApp, a_held_key_is_sent_early_only_off_floor_changing_tiles) {
  struct Case {
    const char* name;
    std::optional<std::uint16_t> ground;
    std::vector<std::uint16_t> items;
    bool early_send;
  };
  const Case cases[] = {
      {"plain tile", std::nullopt, {k_plain}, true},
      {"hole listed by id on the stack", std::nullopt, {k_plain, k_hole}, false},
      {"hole listed by id as the ground", k_hole, {}, false},
      {"item whose type has the floor-change flag", std::nullopt, {k_flagged_stairs}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tile(k_player, c.ground, c.items);
    PlayerWalk& walk = app_walk(app);
    walk = PlayerWalk{};
    walk.player_position = k_player;
    walk.camera_centre = world_pixels(k_player);
    // The confirmed step onto the tile is 80 ms from its end.
    walk.player_glide = StepAnimation{now - milliseconds(420), milliseconds(500), world_pixels({99, 100, 7}),
                                      world_pixels(k_player), static_cast<std::uint8_t>(Direction::East)};
    walk.held_walk_direction = Direction::East;
    sent();
    AppWalkWorld world(app);
    walk_keyboard(walk, world, *app.net, now);
    const std::vector<std::string> expected =
        c.early_send ? std::vector<std::string>{"walk"} : std::vector<std::string>{};
    EXPECT_EQ(testing::sent_texts(sent()), expected);
    EXPECT_EQ(walk.early_sent_step.has_value(), c.early_send);
  }
}

}  // namespace
}  // namespace kavra::app
