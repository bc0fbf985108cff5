// Map picking: which tile a point's large or shifted picture belongs to, which item a drag moves
// and which item a "use" means, with their stack positions.
#include "app/frame/map_picking.hpp"

#include <gtest/gtest.h>

#include "tests/app/frame/picking_fixture.hpp"

namespace kavra::app {
namespace {

using core::Position;

// Shares one world between the tests, with the tile under the pointer fixed at base. The player
// starts far from base so that it takes up no stack position there; tests that need it on the tile
// move it.
class MapPicking : public ::testing::Test {
 protected:
  testing::PickingWorld w;
  const Position base{10, 10, 7};
  Position player{50, 50, 7};

  std::optional<Position> pick(float x, float y) { return pick_thing_at(x, y, base, w.things, &w.kvx, w.map); }
  std::optional<UseTarget> use(Position at) { return use_target_at(w.map, w.things, &w.kvx, player, at); }
};

// A point in the middle of the base tile.
constexpr float k_px = 10 * 32 + 16;
constexpr float k_py = 10 * 32 + 16;

// Item 150 is two tiles wide and high, yet its own tile is not an answer because it is the one
// already under the pointer. Item 151 covers only its own tile and does not reach the point.
TEST_F(MapPicking, TheBaseTileAndSmallItemsAreNeverAnswered) {
  w.tile(base, 100, {150});
  w.type(150).width = 2;
  w.type(150).height = 2;
  w.tile({11, 10, 7}, 100, {151});  // a one-tile item without displacement
  EXPECT_EQ(pick(k_px, k_py), std::nullopt);
}

TEST_F(MapPicking, TheNearestCoveringCandidateWinsAndTiesGoToTheFirstInRowOrder) {
  for (std::uint16_t id : {150, 151, 152}) {
    w.type(id).width = 2;
    w.type(id).height = 2;
  }
  w.tile({11, 11, 7}, 100, {152});
  EXPECT_EQ(pick(k_px, k_py), (Position{11, 11, 7}));
  w.tile({10, 11, 7}, 100, {151});
  EXPECT_EQ(pick(k_px, k_py), (Position{10, 11, 7}));
  // (11, 10) and (10, 11) are both one tile from base. The former wins although it is added last,
  // since row 10 comes before row 11.
  w.tile({11, 10, 7}, 100, {150});
  EXPECT_EQ(pick(k_px, k_py), (Position{11, 10, 7}));
}

TEST_F(MapPicking, AFarItemIsHitOnlyWhenItsDisplacementReachesBack) {
  w.type(150).width = 2;
  w.type(150).height = 2;
  // Pictures extend left and up from their tile, so this one covers x 352..383 and 384..415, while
  // the point is at x 336. Shifting it left by 32 makes it start at 320 and take the point in.
  w.tile({12, 10, 7}, 100, {150});
  EXPECT_EQ(pick(k_px, k_py), std::nullopt);
  w.type(150).set_displacement(assets::ThingDisplacement{32, 0});
  EXPECT_EQ(pick(k_px, k_py), (Position{12, 10, 7}));
}

TEST_F(MapPicking, ImmovableItemsAreNeverPickedOrDragged) {
  // Four tiles wide from tile 11 reaches back to x 256, well past the point at 336, so only the
  // not_moveable flag can rule this item out.
  w.type(150).width = 4;
  w.type(150).height = 4;
  w.type(150).not_moveable = true;
  w.tile({11, 11, 7}, 100, {150});
  EXPECT_EQ(pick(k_px, k_py), std::nullopt);
  EXPECT_EQ(top_moveable_item_at(w.map, w.things, &w.kvx, player, {11, 11, 7}), std::nullopt);
}

TEST_F(MapPicking, DragStackPositions) {
  w.on_top(120);
  w.tile(base, 100, {120, 150, 151}, 7);
  auto thing = top_moveable_item_at(w.map, w.things, &w.kvx, player, base);
  ASSERT_TRUE(thing);
  EXPECT_EQ(thing->location, net::ItemLocation::ground(base, 2));  // ground + one always-on-top
  EXPECT_EQ(thing->item_id, 150);
  EXPECT_EQ(thing->count, 7);
  // A player on the tile sits between the always-on-top items and the ordinary ones, which moves
  // item 150 from position 2 to 3.
  player = base;
  EXPECT_EQ(top_moveable_item_at(w.map, w.things, &w.kvx, player, base)->location, net::ItemLocation::ground(base, 3));
  w.tile({1, 1, 7}, 100, {120});
  EXPECT_EQ(top_moveable_item_at(w.map, w.things, &w.kvx, player, {1, 1, 7}), std::nullopt);
  // Without the table the first entry moves.
  EXPECT_EQ(top_moveable_item_at(w.map, w.things, nullptr, player, {1, 1, 7})->item_id, 120);
}

TEST_F(MapPicking, UseTargetStackPositions) {
  w.on_top(120);
  w.on_top(121);
  struct Case {
    const char* what;
    std::optional<std::uint16_t> ground;
    std::initializer_list<std::uint16_t> items;
    bool player_there;
    std::optional<UseTarget> target;
  };
  w.type(160).force_use = true;
  // Positions count from the ground at 0, or from the first item when there is no ground: 120 and
  // 121 are 1 and 2 over a ground, but 0 and 1 without one. The force-use item is at 3 after
  // ground, 120 and 150, and wins over the ordinary top item.
  const Case cases[] = {
      {"the top item", 100, {120, 150, 151}, false, UseTarget{150, 2}},
      {"the player raises ordinary items", 100, {120, 150}, true, UseTarget{150, 3}},
      {"only a ground", 100, {}, false, UseTarget{100, 0}},
      {"all always-on-top: the last", 100, {120, 121}, false, UseTarget{121, 2}},
      {"all always-on-top, no ground", std::nullopt, {120, 121}, false, UseTarget{121, 1}},
      {"a force-use item under the top", 100, {120, 150, 160}, false, UseTarget{160, 3}},
      {"nothing at all", std::nullopt, {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    w.tile(base, c.ground, c.items);
    // Set for each case, so the one with the player on the tile does not raise the positions in
    // those after it.
    player = c.player_there ? base : Position{50, 50, 7};
    EXPECT_EQ(use(base), c.target) << c.what;
  }
}

TEST_F(MapPicking, StackPositionsStopAt255) {
  assets::Tile t;
  t.ground = 100;
  // With the ground at 0 these fill positions 1..300 and item 150 would be at 301. The result must
  // hold at 255; wrapping at 256 would give 45 and name another item.
  for (int i = 0; i < 300; ++i) t.items.push_back({120, std::nullopt, 0});
  t.items.push_back({150, std::nullopt, 0});
  w.on_top(120);
  w.map.tiles.insert_or_assign(base, t);
  EXPECT_EQ(use(base), (UseTarget{150, 255}));
  EXPECT_EQ(top_moveable_item_at(w.map, w.things, &w.kvx, player, base)->location,
            net::ItemLocation::ground(base, 255));
}

}  // namespace
}  // namespace kavra::app
