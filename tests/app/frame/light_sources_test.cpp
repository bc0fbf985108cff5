// The light sources and cell flags of one floor.
#include "app/frame/light_sources.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

using assets::ThingLight;
using assets::ThingType;
using core::Position;
using namespace std::chrono_literals;

// Item ids start at 100, so an id's place in the table is id - 100, and the four entries cover 100
// to 103.
enum : std::uint16_t {
  kPlainGround = 100,
  kStairs = 101,     // floor change
  kTorch = 102,      // light 6, colour 215
  kLitStairs = 103,  // floor change and light 3, colour 30
};

// Effect and missile ids start at 1 and index their tables at id - 1. The two kinds have separate
// tables, so the flame effect and the arrow can both be 2.
constexpr std::uint8_t kFlameEffect = 2;  // light 4, colour 180
constexpr std::uint8_t kFireball = 1;     // light 5, colour 43
constexpr std::uint8_t kArrow = 2;        // no light

assets::DatFile thing_table() {
  assets::DatFile dat;
  dat.items.resize(4);
  dat.items[kStairs - 100].floor_change = true;
  dat.items[kTorch - 100].set_light(ThingLight{6, 215});
  dat.items[kLitStairs - 100].floor_change = true;
  dat.items[kLitStairs - 100].set_light(ThingLight{3, 30});
  dat.effects.resize(2);
  dat.effects[kFlameEffect - 1].set_light(ThingLight{4, 180});
  dat.missiles.resize(2);
  dat.missiles[kFireball - 1].set_light(ThingLight{5, 43});
  return dat;
}

class LightSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.camera_floor = 7;
    frame.player.position = {1000, 1000, 15};  // off the tested floors unless a test moves him
    // Ten seconds after the clock's start leaves room for effects and flights that began a little
    // before now.
    frame.now = frame.clock_start + 10s;
  }

  // x0 and y0 are the map tile at the grid's top-left corner as seen on the camera floor,
  // whichever floor is asked for.
  FloorLightData collect(std::uint8_t floor) const {
    return floor_light_sources({things, world, frame}, floor, x0, y0);
  }

  // Puts a tile into its chunk at the place tile_before gives it, so the chunk stays sorted even
  // when a test adds its tiles in another order.
  void index_tile(Position p, std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items = {}) {
    IndexedTile tile{p, ground, {}};
    for (std::uint16_t id : items) tile.items.push_back({id, std::nullopt, 0});
    ChunkTiles& chunk = frame.floor_tiles[static_cast<std::uint8_t>(p.z)][chunk_of(p.x, p.y)];
    const auto at = std::lower_bound(chunk.begin(), chunk.end(), p,
                                     [](const IndexedTile& t, Position q) { return tile_before(t, q.x, q.y); });
    chunk.insert(at, std::move(tile));
  }

  net::CreatureInfo creature(std::uint32_t id, Position p, std::uint8_t level, std::uint8_t colour) {
    net::CreatureInfo c;
    c.id = id;
    c.position = p;
    c.light_level = level;
    c.light_colour = colour;
    c.outfit.looktype = 128;
    return c;
  }

  // The pixel position of a tile corner's light on the camera floor.
  std::array<float, 2> at_tile(std::int32_t x, std::int32_t y) const {
    return {32.0f * (x - x0) + 16.0f, 32.0f * (y - y0) + 16.0f};
  }

  assets::DatFile things = thing_table();
  WorldMap world;
  FrameState frame;
  std::int32_t x0 = 100;
  std::int32_t y0 = 200;
};

// An index is 36 × red + 6 × green + blue, with each level worth 51. So 43 = 36 + 6 + 1 gives 51
// three times, and 216 = 6 × 36 gives a red of 306, which must come through unclamped here.
TEST(LightColourRgb, SixLevelCubeWithoutSpecialCasesOrClamping) {
  EXPECT_EQ(light_colour_rgb(215), (std::array<float, 3>{255, 255, 255}));
  EXPECT_EQ(light_colour_rgb(0), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(light_colour_rgb(30), (std::array<float, 3>{0, 255, 0}));
  EXPECT_EQ(light_colour_rgb(43), (std::array<float, 3>{51, 51, 51}));
  EXPECT_EQ(light_colour_rgb(216), (std::array<float, 3>{306, 0, 0}));
}

// Levels 0 and 1 add a white light of radius 2. At level 1 the player's own coloured light is kept
// and comes first, and at level 7 it stands alone.
TEST_F(LightSourcesTest, PlayerGetsAWhiteLightOfTwoAtLevelsZeroAndOne) {
  struct Case {
    std::uint8_t level;
    std::vector<LightSource> expected;
  };
  frame.player.position = {110, 205, 7};
  frame.player.camera_centre = {3520.5f, 6560.0f};
  frame.player.light_colour = 30;
  // The light follows the camera centre in pixels, not the tile: 3520.5 + 16 - 100 × 32 = 336.5,
  // half a pixel off the middle of tile 110.
  const float px = 3520.5f + 16 - 3200;
  const float py = 6560.0f + 16 - 6400;
  const std::vector<Case> cases = {
      {0, {{px, py, 255, 255, 255, 2}}},
      {1, {{px, py, 0, 255, 0, 1}, {px, py, 255, 255, 255, 2}}},
      {7, {{px, py, 0, 255, 0, 7}}},
  };
  for (const Case& c : cases) {
    frame.player.light_level = c.level;
    EXPECT_EQ(collect(7).lights, c.expected) << int(c.level);
  }
  frame.player.dead = true;
  EXPECT_TRUE(collect(7).lights.empty());
  frame.player.dead = false;
  // The player lights just the floor he stands on, so floor 6 gets nothing although he is alive
  // again.
  EXPECT_TRUE(collect(6).lights.empty());
}

// The grid is 18 by 14 cells, so offsets run to 17 and 13. Creatures one tile past an edge are
// left out even though their light of 9 would reach inside.
TEST_F(LightSourcesTest, CreaturesLightOnlyInsideTheGrid) {
  world.creatures[1] = creature(1, {x0, y0, 7}, 3, 215);           // top-left cell
  world.creatures[2] = creature(2, {x0 + 17, y0 + 13, 7}, 4, 30);  // bottom-right cell
  world.creatures[3] = creature(3, {x0 + 18, y0, 7}, 9, 215);      // one beyond the right edge
  world.creatures[4] = creature(4, {x0 - 1, y0 + 5, 7}, 9, 215);   // one beyond the left edge
  world.creatures[5] = creature(5, {x0 + 3, y0 + 3, 6}, 9, 215);   // another floor
  world.creatures[6] = creature(6, {x0 + 2, y0 + 2, 7}, 0, 215);   // no light
  const auto lights = collect(7).lights;
  ASSERT_EQ(lights.size(), 2u);
  // Lights are searched for, not indexed, so the test does not depend on the order in which
  // creatures are visited.
  const auto has = [&](const LightSource& l) { return std::find(lights.begin(), lights.end(), l) != lights.end(); };
  EXPECT_TRUE(has({16, 16, 255, 255, 255, 3}));
  EXPECT_TRUE(has({17 * 32 + 16, 13 * 32 + 16, 0, 255, 0, 4}));
}

// The creature's own level is 0, so the single light expected can come only from the torch it
// shows.
TEST_F(LightSourcesTest, CreatureShowingALitItemAddsTheItemsLight) {
  net::CreatureInfo c = creature(1, {x0 + 1, y0 + 1, 7}, 0, 0);
  c.outfit = {};
  c.outfit.item_look = kTorch;
  c.outfit.shows_item = true;
  world.creatures[1] = c;
  EXPECT_EQ(collect(7).lights, (std::vector<LightSource>{{48, 48, 255, 255, 255, 6}}));
}

TEST_F(LightSourcesTest, WalkingCreatureLightsFromItsRoundedGlide) {
  world.creatures[1] = creature(1, {x0 + 2, y0 + 1, 7}, 2, 215);
  StepAnimation step;
  step.start = frame.now - 100ms;
  step.duration = 400ms;  // a quarter of the way
  step.from = {32.0f * (x0 + 1), 32.0f * (y0 + 1)};
  // With a plain 32-pixel step a quarter would be exactly 8 and rounding would not show. With 34
  // it is 8.5, where cutting off the fraction would give 8 instead of 9.
  step.to = {32.0f * (x0 + 2) + 2.0f, 32.0f * (y0 + 1)};  // 34 pixels: 8.5 rounds to 9
  step.direction = static_cast<std::uint8_t>(core::Direction::East);
  frame.creature_anims[1] = step;
  const auto lights = collect(7).lights;
  ASSERT_EQ(lights.size(), 1u);
  EXPECT_FLOAT_EQ(lights[0].x, 32 + 9 + 16);
  EXPECT_FLOAT_EQ(lights[0].y, 32 + 16);
}

TEST_F(LightSourcesTest, MapEffectsLightAnywhereOnTheFloor) {
  // Unlike creatures, effects are not limited to the grid: this one lies 500 tiles to the right
  // and 3 above, at pixel (16016, -80), and is still returned.
  frame.map_effects.push_back({frame.now, {x0 + 500, y0 - 3, 7}, kFlameEffect});
  frame.map_effects.push_back({frame.now, {x0, y0, 7}, 0});             // no effect 0
  frame.map_effects.push_back({frame.now, {x0, y0, 7}, 9});             // beyond the table
  frame.map_effects.push_back({frame.now, {x0, y0, 6}, kFlameEffect});  // another floor
  const auto [x, y] = at_tile(x0 + 500, y0 - 3);
  EXPECT_EQ(collect(7).lights, (std::vector<LightSource>{{x, y, 255, 0, 0, 4}}));
}

TEST_F(LightSourcesTest, ProjectileHalfwayLightsTheMiddleOfItsFlight) {
  // 16 tiles: √16 = 4, the flight takes 600 ms; 300 ms in it is halfway.
  frame.projectiles.push_back({frame.now - 300ms, x0, y0, 7, x0 + 16, y0, kFireball});
  frame.projectiles.push_back({frame.now - 300ms, x0, y0, 7, x0 + 16, y0, kArrow});             // no light
  // A missile past its flight time is held at its target tile and goes on giving light as long as
  // it is in the list.
  frame.projectiles.push_back({frame.now - 900ms, x0, y0 + 1, 7, x0 + 16, y0 + 1, kFireball});  // arrived
  // Source and target are the same tile, so the flight time is 0; progress must not be found by
  // dividing by it, and the light sits on that tile.
  frame.projectiles.push_back({frame.now, x0 + 3, y0 + 3, 7, x0 + 3, y0 + 3, kFireball});       // no distance
  const auto lights = collect(7).lights;
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[0], (LightSource{at_tile(x0 + 8, y0)[0], at_tile(x0 + 8, y0)[1], 51, 51, 51, 5}));
  EXPECT_EQ((std::array<float, 2>{lights[1].x, lights[1].y}), at_tile(x0 + 16, y0 + 1));
  EXPECT_EQ((std::array<float, 2>{lights[2].x, lights[2].y}), at_tile(x0 + 3, y0 + 3));
}

TEST_F(LightSourcesTest, TilesSetGroundAndFloorChangeCellsAndLightInColumnOrder) {
  index_tile({x0 + 2, y0 + 5, 7}, kPlainGround, {kTorch});
  index_tile({x0 + 1, y0 + 9, 7}, kLitStairs);
  // A tile without ground can still mark a floor change through an item. Ids 55 and 9999 lie below
  // and beyond the item table and must be passed over, not looked up.
  index_tile({x0 + 1, y0 + 3, 7}, std::nullopt, {kStairs, 55, 9999});
  index_tile({x0 + 18, y0, 7}, kLitStairs);  // outside the grid
  const FloorLightData data = collect(7);
  EXPECT_EQ(data.ground_cells.count(), 2u);
  // Cell indexes are row × 18 + column, relative to the grid's corner.
  EXPECT_TRUE(data.ground_cells.test(5 * 18 + 2));
  EXPECT_TRUE(data.ground_cells.test(9 * 18 + 1));
  EXPECT_EQ(data.floor_change_cells.count(), 2u);
  EXPECT_TRUE(data.floor_change_cells.test(9 * 18 + 1));
  EXPECT_TRUE(data.floor_change_cells.test(3 * 18 + 1));
  EXPECT_TRUE(data.surface_cells.none());
  // Column 1 (top to bottom) comes before column 2.
  const auto [sx, sy] = at_tile(x0 + 1, y0 + 9);
  const auto [tx, ty] = at_tile(x0 + 2, y0 + 5);
  EXPECT_EQ(data.lights, (std::vector<LightSource>{{sx, sy, 0, 255, 0, 3}, {tx, ty, 255, 255, 255, 6}}));
}

// A floor below the camera floor is drawn one tile down and right per floor: its grid starts m
// tiles up and left, and its lights carry the 32 × m pixel offset.
TEST_F(LightSourcesTest, LowerFloorsShiftTheGridAndTheLights) {
  // Floor 9 is two below the camera floor, so its grid begins at (x0 - 2, y0 - 2) and this tile is
  // cell 0.
  index_tile({x0 - 2, y0 - 2, 9}, kPlainGround, {kTorch});
  // Column 15 + 2 = 17 and row 11 + 2 = 13, which is cell 13 × 18 + 17 = 251.
  index_tile({x0 + 15, y0 + 11, 9}, kPlainGround);  // last cell of floor 9's grid
  index_tile({x0 + 16, y0 + 12, 7}, kPlainGround);
  const FloorLightData data = collect(9);
  EXPECT_EQ(data.ground_cells.count(), 2u);
  EXPECT_TRUE(data.ground_cells.test(0));
  EXPECT_TRUE(data.ground_cells.test(251));
  ASSERT_EQ(data.lights.size(), 1u);
  // The tile's -64 and the floor's +64 cancel, leaving 16: the light is drawn in the middle of the
  // grid's first cell.
  EXPECT_FLOAT_EQ(data.lights[0].x, 32.0f * -2 + 64 + 16);
  EXPECT_FLOAT_EQ(data.lights[0].y, 32.0f * -2 + 64 + 16);
}

// Stairs count whether they are the ground or an item on it. A torch, stairs on floor 6 and stairs
// outside the grid do not. Surface flags come from world.tiles, not from the frame's tile index.
TEST_F(LightSourcesTest, SurfaceCellsOnlyOnFloorEightUnderFloorSevenStairs) {
  frame.camera_floor = 8;
  world.tiles[{x0 + 4, y0 + 2, 7}] = assets::Tile{{}, kStairs, 0};
  world.tiles[{x0 + 5, y0 + 2, 7}] = assets::Tile{{{kStairs, std::nullopt, 0}}, kPlainGround, 0};
  world.tiles[{x0 + 6, y0 + 2, 7}] = assets::Tile{{{kTorch, std::nullopt, 0}}, kPlainGround, 0};
  world.tiles[{x0 + 7, y0 + 2, 6}] = assets::Tile{{}, kStairs, 0};
  world.tiles[{x0 + 18, y0 + 2, 7}] = assets::Tile{{}, kStairs, 0};  // outside the grid
  const FloorLightData eight = collect(8);
  EXPECT_EQ(eight.surface_cells.count(), 2u);
  EXPECT_TRUE(eight.surface_cells.test(2 * 18 + 4));
  EXPECT_TRUE(eight.surface_cells.test(2 * 18 + 5));
  frame.camera_floor = 9;
  // Stairs directly above floor 9 still mark nothing, since the rule holds for floor 8 alone.
  world.tiles[{x0 + 5, y0 + 3, 8}] = assets::Tile{{}, kStairs, 0};
  EXPECT_TRUE(collect(9).surface_cells.none());
}

TEST_F(LightSourcesTest, ReusedRecordIsClearedFirst) {
  // Torch and stairs together fill the lights and both flag sets, so each of the three has
  // something left over to clear in the second call.
  index_tile({x0 + 2, y0 + 5, 7}, kPlainGround, {kTorch, kStairs});
  FloorLightData reused;
  floor_light_sources({things, world, frame}, 7, x0, y0, reused);
  ASSERT_EQ(reused.lights.size(), 1u);
  frame.floor_tiles.clear();
  floor_light_sources({things, world, frame}, 7, x0, y0, reused);
  EXPECT_TRUE(reused.lights.empty());
  EXPECT_TRUE(reused.ground_cells.none());
  EXPECT_TRUE(reused.floor_change_cells.none());
}

}  // namespace
}  // namespace kavra::app
