/*
 * Tests three layers on top of the tile store: questions about a single tile, path finding across
 * the map, and building the map from a parsed map file and its item table. Small item tables and
 * maps made by the helpers are passed side by side to the functions under test. Path finding is
 * also checked against itself: the same terrain is searched through its map blocks and then tile
 * by tile, and the routes or their costs have to agree. The random maps use fixed seeds, so a
 * round that fails will fail again on the next run.
 */
#include "assets/world_map.hpp"

#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"
#include "core/pathfind_steps.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace kavra::assets {
namespace {

using core::Position;

// The creature record of the session model is all but its position to the map store.
struct TestCreature {
  // This is what ties a creature to a tile, floor included; the key in map.creatures is just its
  // id.
  Position position;
};
using TestWorldMap = BasicWorldMap<TestCreature>;

// Item types 100 to 109:
//   100 ground, speed 150     101 ground, no speed      102 plain item
//   103 not walkable          104 avoid                 105 elevation 8
//   106 elevation 0 (set)     107 ground, speed 10      108 ground, speed 0
//   109 plain item
DatFile test_things() {
  DatFile dat;
  dat.items.resize(10);
  // Types are found by index, so entry i has to describe id 100 + i. Ids below 100 and from 110 on
  // are unknown to this table.
  for (std::size_t i = 0; i < dat.items.size(); ++i) dat.items[i].id = static_cast<std::uint16_t>(100 + i);
  dat.items[0].set_ground_speed(150);
  dat.items[3].not_walkable = true;
  dat.items[4].avoid = true;
  dat.items[5].set_elevation(8);
  dat.items[6].set_elevation(0);
  dat.items[7].set_ground_speed(10);
  dat.items[8].set_ground_speed(0);
  return dat;
}

Tile tile(std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items = {}) {
  Tile t;
  t.ground = ground;
  for (auto id : items) t.items.push_back(TileItem{id, std::nullopt, 0});
  return t;
}

TEST(FloorChangeKind, AnswersTheClassOfListedIdsAnd255ForOthers) {
  // 293 and 294 answer class 0 while 292 and 295 on either side are unlisted and answer 255, as do
  // both ends of the 16-bit range.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> cases = {
      {5081, 0}, {3688, 4}, {3312, 255}, {293, 0},  {294, 0},  {292, 255},  {295, 255}, {411, 0},
      {1385, 1}, {1392, 2}, {1388, 3},   {1390, 4}, {3687, 1}, {3686, 255}, {0, 255},   {65535, 255},
  };
  for (auto [id, kind] : cases) EXPECT_EQ(floor_change_kind(id), kind) << id;
}

TEST(WorldMapStore, TileAtAnswersTheStoredTileOrNone) {
  TestWorldMap map;
  map.tiles[Position{5, 6, 7}] = tile(100, {102});
  ASSERT_NE(map.tile_at(Position{5, 6, 7}), nullptr);
  EXPECT_EQ(map.tile_at(Position{5, 6, 7})->ground, 100);
  EXPECT_EQ(map.tile_at(Position{5, 6, 6}), nullptr);
  EXPECT_EQ(map.tile_at(Position{6, 6, 7}), nullptr);
}

struct TileCase {
  const char* name;
  std::optional<Tile> tile;  // none: no tile at all
  bool walkable;
  bool passable;
};

TEST(TileQueries, WalkableAndPassableFollowTheThingsOnTheTile) {
  // The two answers are independent. A not-walkable type or an unknown id spoils only walkable; an
  // avoid type or a second thing with height spoils only passable. Id 1385 fails both, being
  // unknown to the table and a listed floor change. In the last case two of the three things have
  // elevation 0, so just one counts.
  const std::vector<TileCase> cases = {
      {"no tile", std::nullopt, false, false},
      {"plain ground", tile(100), true, true},
      {"ground and items", tile(100, {102, 109}), true, true},
      {"neither ground nor items", tile(std::nullopt), false, true},
      {"items without ground", tile(std::nullopt, {102}), true, true},
      {"ground id below 100", tile(99), false, true},
      {"ground id past the table", tile(110), false, true},
      {"not-walkable ground", tile(103), false, true},
      {"not-walkable item", tile(100, {102, 103}), false, true},
      {"item id below 100", tile(100, {5}), false, true},
      {"item id 0", tile(100, {0}), false, true},
      {"avoid item", tile(100, {104}), true, false},
      {"avoid ground", tile(104), true, false},
      {"floor-change id outside the table", tile(100, {1385}), false, false},
      {"one elevated thing", tile(100, {105}), true, true},
      {"two elevated things", tile(100, {105, 105}), true, false},
      {"elevated ground and item", tile(105, {105}), true, false},
      {"elevation present but 0", tile(106, {106, 105}), true, true},
  };
  const DatFile things = test_things();
  for (const auto& c : cases) {
    TestWorldMap map;
    const Position p{10, 10, 7};
    if (c.tile) map.tiles[p] = *c.tile;
    EXPECT_EQ(tile_walkable(map, things, p), c.walkable) << c.name;
    EXPECT_EQ(tile_passable_for_path(map, things, p), c.passable) << c.name;
  }
}

// With 300 entries id 293 is a known, plain type at index 193, so its tile can be stood on; the
// floor-change list alone keeps it out of routes. The id fields stay unset, as lookups go by
// index.
TEST(TileQueries, AFloorChangeItemInsideTheTableBlocksRoutes) {
  DatFile things;
  things.items.resize(300);  // ids 100 to 399
  TestWorldMap map;
  map.tiles[Position{1, 1, 7}] = tile(100, {293});
  EXPECT_TRUE(tile_walkable(map, things, Position{1, 1, 7}));
  EXPECT_FALSE(tile_passable_for_path(map, things, Position{1, 1, 7}));
}

TEST(TileQueries, ACreatureMakesItsTileUnwalkable) {
  const DatFile things = test_things();
  TestWorldMap map;
  map.tiles[Position{3, 3, 7}] = tile(100);
  map.tiles[Position{3, 3, 6}] = tile(100);
  // Blocks standing on floor 7 but not on floor 6 below the same x and y. The passable answer
  // ignores creatures, so a search has to ask both questions.
  map.creatures[0x10000001] = TestCreature{Position{3, 3, 7}};
  EXPECT_FALSE(tile_walkable(map, things, Position{3, 3, 7}));
  EXPECT_TRUE(tile_walkable(map, things, Position{3, 3, 6}));
  EXPECT_TRUE(tile_passable_for_path(map, things, Position{3, 3, 7}));
}

TEST(TileQueries, GroundSpeedFallsBackTo250) {
  const DatFile things = test_things();
  // The answer is 250 when the ground has no speed, speed 0 or an unknown id, when there is no
  // ground (a ground type among the items does not count), and when there is no tile. Speed 10
  // comes back as it is; the minimum of 50 belongs to step costs.
  const std::vector<std::pair<std::optional<Tile>, std::uint32_t>> cases = {
      {tile(100), 150},
      {tile(107), 10},
      {tile(101), 250},
      {tile(108), 250},
      {tile(99), 250},
      {tile(110), 250},
      {tile(std::nullopt, {100}), 250},
      {std::nullopt, 250},
  };
  for (const auto& [t, speed] : cases) {
    EXPECT_EQ(tile_ground_speed(t ? &*t : nullptr, things), speed);
  }
}

// A floor drawn as rows: '.' ground 100, '#' not walkable, 'c' ground with a creature on it,
// 'x' ground with a floor-change item (listed id 293, inside the table), ' ' no tile.
struct DrawnMap {
  TestWorldMap map;
  DatFile things;
};

// The row number is y and the column is x, all on floor 7, so the first row is the northernmost.
// Rows may differ in length, and an unlisted character leaves no tile.
DrawnMap draw(const std::vector<std::string>& rows) {
  DrawnMap d;
  d.things.items.resize(300);
  d.things.items[3].not_walkable = true;  // id 103
  std::uint32_t next_creature = 1;
  for (std::int32_t y = 0; y < std::int32_t(rows.size()); ++y) {
    for (std::int32_t x = 0; x < std::int32_t(rows[y].size()); ++x) {
      const Position p{x, y, 7};
      switch (rows[y][x]) {
        case '.':
          d.map.tiles[p] = tile(100);
          break;
        case '#':
          d.map.tiles[p] = tile(100, {103});
          break;
        case 'x':
          d.map.tiles[p] = tile(100, {293});
          break;
        case 'c':
          d.map.tiles[p] = tile(100);
          d.map.creatures[next_creature++] = TestCreature{p};
          break;
        default:
          break;
      }
    }
  }
  return d;
}

// The ground here has no speed and costs 250 a step, three times that on a diagonal. The way round
// through the north therefore takes four straight steps for 1000 instead of two diagonals for
// 1500. The wall in the bottom row closes the equal way round the south. When the goal cannot be
// entered, the route ends beside it.
TEST(WorldPath, RoutesGoRoundCreaturesWallsAndFloorChanges) {
  using D = core::Direction;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    core::GoalRule rule;
    std::expected<core::Route, core::PathError> expected;
  };
  // From (0, 1) to (2, 1).
  const std::vector<Case> cases = {
      {"open", {"...", "...", "..."}, core::GoalRule::Walkable, core::Route{D::East, D::East}},
      {"creature in the way",
       {"...", ".c.", "###"},
       core::GoalRule::Walkable,
       core::Route{D::North, D::East, D::East, D::South}},
      {"floor change in the way",
       {"...", ".x.", "###"},
       core::GoalRule::Walkable,
       core::Route{D::North, D::East, D::East, D::South}},
      {"creature on the goal", {"...", "..c", "###"}, core::GoalRule::Walkable, core::Route{D::East}},
      {"floor change on the goal, lenient",
       {"...", "..x", "###"},
       core::GoalRule::Walkable,
       core::Route{D::East, D::East}},
      {"floor change on the goal, strict",
       {"...", "..x", "###"},
       core::GoalRule::WalkablePassable,
       core::Route{D::East}},
  };
  for (const auto& c : cases) {
    const DrawnMap d = draw(c.rows);
    EXPECT_EQ(find_path(Position{0, 1, 7}, Position{2, 1, 7}, d.map, d.things, c.rule), c.expected) << c.name;
  }
}

// Answers tile by tile only, through the three plain tile questions, so that the search can
// neither read the map's blocks nor the terrain's combined answer.
class TileByTileTerrain : public core::PathTerrain {
 public:
  // Keeps a reference, so the wrapped terrain has to outlive this object. Whatever else the base
  // class can be asked is left at its own default answer.
  explicit TileByTileTerrain(const core::PathTerrain& inner) : inner_(inner) {}
  bool walkable(Position p) const override { return inner_.walkable(p); }
  bool passable_for_path(Position p) const override { return inner_.passable_for_path(p); }
  std::uint32_t ground_speed(Position p) const override { return inner_.ground_speed(p); }

 private:
  const core::PathTerrain& inner_;
};

TEST(WorldPath, RoutesReadFromMapBlocksEqualTheTileByTileRoutes) {
  // Random floors of mixed speeds, walls, avoid items, elevations and creatures, crossing sector
  // edges and negative coordinates; goals near and far, some outside the map.
  const DatFile things = test_things();
  // The output of std::mt19937 for a seed is fixed by the standard, and taking remainders avoids
  // the standard distributions, whose results may differ between libraries.
  std::mt19937 random(11);
  int routes_found = 0;
  for (int round = 0; round < 12; ++round) {
    TestWorldMap map;
    const std::int32_t x0 = -40 + static_cast<std::int32_t>(random() % 80);
    const std::int32_t y0 = -40 + static_cast<std::int32_t>(random() % 80);
    for (std::int32_t x = 0; x < 90; ++x) {
      for (std::int32_t y = 0; y < 70; ++y) {
        const unsigned roll = random() % 100;
        if (roll < 6) continue;  // no tile
        // Of the rolls that leave a tile, 40 to 59 give speed 10, 60 to 74 no speed, and the
        // others 150. The items hang on the same roll: 63 is ground 101 with a wall and an
        // elevated item, 52 is ground 107 with an avoid item.
        const std::uint16_t ground = roll < 40 ? 100 : roll < 60 ? 107 : roll < 75 ? 101 : 100;
        std::vector<std::uint16_t> items;
        if (roll % 9 == 0) items.push_back(103);
        if (roll % 13 == 0) items.push_back(104);
        if (roll % 7 == 0) items.push_back(105);
        if (roll % 17 == 0) items.push_back(105);
        map.tiles[Position{x0 + x, y0 + y, 7}] = tile(ground, items);
        // No creature is removed while the map is filled, so the size plus one is an unused id.
        if (roll % 23 == 0)
          map.creatures[static_cast<std::uint32_t>(map.creatures.size() + 1)] =
              TestCreature{Position{x0 + x, y0 + y, 7}};
      }
    }
    for (int search = 0; search < 8; ++search) {
      const Position start{x0 + static_cast<std::int32_t>(random() % 90), y0 + static_cast<std::int32_t>(random() % 70),
                           7};
      const Position goal{x0 - 5 + static_cast<std::int32_t>(random() % 100),
                          y0 - 5 + static_cast<std::int32_t>(random() % 80), 7};
      const core::GoalRule rule = search % 2 ? core::GoalRule::Walkable : core::GoalRule::WalkablePassable;
      const TilePathTerrain terrain = path_terrain(map, things);
      const auto by_blocks = core::find_path(start, goal, terrain, rule);
      const auto by_tiles = core::find_path(start, goal, TileByTileTerrain(terrain), rule);
      // The routes must match step for step, not just in cost. Ground of speed 10 counts as 50 a
      // step, which is also the plain estimate, so both searches are steered alike.
      EXPECT_EQ(by_blocks, by_tiles) << round << " " << search;
      routes_found += by_blocks.has_value() ? 1 : 0;
    }
  }
  // Two searches that both fail also compare equal, so more than 20 of the 96 must find a route
  // for the comparison to mean anything.
  EXPECT_GT(routes_found, 20);
}

TEST(WorldPath, TheLeastStepCostIsTheCheapestGroundOfTheFloor) {
  struct Placed {
    Position position;
    Tile tile;
  };
  struct Case {
    const char* name;
    std::vector<Placed> tiles;
    std::uint32_t expected;  // on floor 7
  };
  // The bound covers one floor of the whole map: the tile at x = -40 lies far from the other and
  // still lowers it. A step costs at least 50, hence 50 and not 10 for ground 107.
  const std::vector<Case> cases = {
      {"no tiles", {}, 250},
      {"grounds of speed 150", {{{1, 1, 7}, tile(100)}, {{2, 1, 7}, tile(100, {102})}}, 150},
      {"a ground of speed 10 counts as 50", {{{1, 1, 7}, tile(100)}, {{-40, 9, 7}, tile(107)}}, 50},
      {"grounds without a usable speed cost 250", {{{1, 1, 7}, tile(101)}, {{2, 1, 7}, tile(108)}}, 250},
      {"tiles without a ground cost 250", {{{1, 1, 7}, tile(std::nullopt, {102})}}, 250},
      {"grounds outside the table cost 250", {{{1, 1, 7}, tile(99)}, {{2, 1, 7}, tile(400)}}, 250},
      {"other floors do not count", {{{1, 1, 7}, tile(100)}, {{1, 1, 6}, tile(107)}, {{1, 1, 8}, tile(107)}}, 150},
  };
  const DatFile things = test_things();
  for (const Case& c : cases) {
    TestWorldMap map;
    for (const Placed& p : c.tiles) map.tiles[p.position] = p.tile;
    EXPECT_EQ(path_terrain(map, things).least_step_cost(7), c.expected) << c.name;
  }
}

TEST(WorldPath, TheLeastStepCostFollowsChangesOfTheMap) {
  const DatFile things = test_things();
  TestWorldMap map;
  map.tiles[Position{0, 0, 7}] = tile(100);
  map.tiles[Position{1, 0, 7}] = tile(101);
  EXPECT_EQ(path_terrain(map, things).least_step_cost(7), 150u);
  // A cheaper ground arrives, in the map and in a copy of it.
  map.tiles[Position{5000, -7, 7}] = tile(107);
  EXPECT_EQ(path_terrain(map, things).least_step_cost(7), 50u);
  const TestWorldMap copy = map;
  EXPECT_EQ(path_terrain(copy, things).least_step_cost(7), 50u);
  // Replaced or removed, it may still be counted: a bound below the true least cost keeps routes
  // the cheapest, one above would not.
  map.tiles[Position{5000, -7, 7}] = tile(100);
  map.tiles.erase(Position{1, 0, 7});
  // Two grounds were cheap or slow and are gone; what is left has speed 150, so that is the true
  // least cost. A bound still at 50 from the replaced tile is accepted as well.
  const std::uint32_t after = path_terrain(map, things).least_step_cost(7);
  EXPECT_GE(after, 50u);
  EXPECT_LE(after, 150u);
}

// The item table path finding keeps with the item types is the table of the types it reads:
// a copy changed before any search, a table assigned anew and a list that grows each answer for
// their own types.
TEST(WorldPath, TheKeptItemTableFollowsTheItemTypes) {
  TestWorldMap map;
  map.tiles[Position{1, 1, 7}] = tile(100);
  // Item 110 is one past the table's last id, 109. An unknown item makes the tile impossible to
  // enter, so entry_speed answers nothing until the table grows.
  map.tiles[Position{2, 1, 7}] = tile(101, {110});
  const Position ground{1, 1, 7};
  const Position past_table{2, 1, 7};
  DatFile things = test_things();
  EXPECT_EQ(path_terrain(map, things).entry_speed(ground), 150u);
  EXPECT_EQ(path_terrain(map, things).entry_speed(past_table), std::nullopt);

  // Copied after a search on things, so a table kept by the original must not answer for the copy
  // once the copy's types change, nor the copy's for the original.
  DatFile walled = things;
  walled.items[0].not_walkable = true;
  EXPECT_EQ(path_terrain(map, walled).entry_speed(ground), std::nullopt);
  EXPECT_EQ(path_terrain(map, things).entry_speed(ground), 150u);

  things = walled;
  EXPECT_EQ(path_terrain(map, things).entry_speed(ground), std::nullopt);

  DatFile grown = test_things();
  EXPECT_EQ(path_terrain(map, grown).entry_speed(past_table), std::nullopt);
  // The new entry lands at index 10, which is the place of id 110. The tile can now be entered, at
  // 250 because ground 101 has no speed.
  grown.items.emplace_back().id = 110;
  EXPECT_EQ(path_terrain(map, grown).entry_speed(past_table), 250u);
  // The kept table takes no part in comparing tables.
  EXPECT_TRUE(DatFile(grown) == grown);
}

// What a route from `start` costs on the map, with the step into the goal when it ends beside
// it; none when it does not end at or beside the goal.
std::optional<std::uint64_t> route_cost(Position start, Position goal, const core::Route& route,
                                        const TestWorldMap& map, const DatFile& things) {
  // A step is paid by the ground it leads onto: 150 straight onto ground 100, 3 * 250 = 750
  // diagonally onto ground without a speed. Speeds under 50 cost 50.
  const auto step_cost = [&](Position to, bool diagonal) -> std::uint64_t {
    return std::max<std::uint64_t>(tile_ground_speed(map.tile_at(to), things), 50) * (diagonal ? 3 : 1);
  };
  std::uint64_t cost = 0;
  Position at = start;
  for (const core::Direction dir : route) {
    const auto& step = core::pathfind_detail::step_of(dir);
    at = Position{at.x + step.dx, at.y + step.dy, at.z};
    cost += step_cost(at, step.dx != 0 && step.dy != 0);
  }
  if (at == goal) return cost;
  if (std::abs(goal.x - at.x) > 1 || std::abs(goal.y - at.y) > 1) return std::nullopt;
  // A route may stop beside the goal. Adding the missing step lets it be compared with one that
  // enters the goal; from (1, 1) to (2, 2) that step is a diagonal. The goal has to be on the
  // start's floor, as z is not checked.
  return cost + step_cost(goal, goal.x != at.x && goal.y != at.y);
}

TEST(WorldPath, RoutesOnAFloorWithoutCheapGroundCostWhatThePlainEstimateFinds) {
  // Grounds of speed 150 and 250 only, so the map's terrain searches with an estimate of 150 a
  // tile; answered tile by tile, the search keeps the plain 50.
  const DatFile things = test_things();
  std::mt19937 random(23);
  int routes = 0;
  for (int round = 0; round < 8; ++round) {
    TestWorldMap map;
    for (std::int32_t x = 0; x < 60; ++x) {
      for (std::int32_t y = 0; y < 50; ++y) {
        const unsigned roll = random() % 100;
        if (roll < 5) continue;
        std::vector<std::uint16_t> items;
        if (roll % 9 == 0) items.push_back(103);
        if (roll % 13 == 0) items.push_back(104);
        if (roll % 7 == 0) items.push_back(105);
        // Rolls 5 to 54 give speed 150. Ground 101 has no speed and 108 has speed 0, so both cost
        // 250 and nothing on the floor is cheaper than 150.
        map.tiles[Position{x, y, 7}] = tile(roll < 55 ? 100 : roll < 80 ? 101 : 108, items);
        if (roll % 29 == 0)
          map.creatures[static_cast<std::uint32_t>(map.creatures.size() + 1)] = TestCreature{Position{x, y, 7}};
      }
    }
    const TilePathTerrain terrain = path_terrain(map, things);
    ASSERT_EQ(terrain.least_step_cost(7), 150u);
    for (int search = 0; search < 10; ++search) {
      const Position start{static_cast<std::int32_t>(random() % 60), static_cast<std::int32_t>(random() % 50), 7};
      const Position goal{static_cast<std::int32_t>(random() % 60), static_cast<std::int32_t>(random() % 50), 7};
      const core::GoalRule rule = search % 2 ? core::GoalRule::Walkable : core::GoalRule::WalkablePassable;
      const auto found = core::find_path(start, goal, terrain, rule);
      const auto plain = core::find_path(start, goal, TileByTileTerrain(terrain), rule);
      ASSERT_EQ(found.has_value(), plain.has_value()) << round << " " << search;
      if (!found) {
        EXPECT_EQ(found.error(), plain.error()) << round << " " << search;
        continue;
      }
      // A route as long as the limit may have been cut off there, and its cost would say nothing
      // about the cheapest way.
      ASSERT_LT(plain->size(), core::k_max_route_steps) << round << " " << search;
      const auto cost = route_cost(start, goal, *found, map, things);
      ASSERT_TRUE(cost.has_value()) << round << " " << search;
      // Costs are compared and not the steps, because searches with different estimates may settle
      // on different routes of equal cost.
      EXPECT_EQ(cost, route_cost(start, goal, *plain, map, things)) << round << " " << search;
      ++routes;
    }
  }
  EXPECT_GT(routes, 30);
}

// -- Building from a parsed map file ---------------------------------------------------------

// Server ids are the client ids plus 1000 unless a test says otherwise.
struct KvxEntry {
  std::uint16_t server_id;
  std::uint16_t client_id;
  // The tests give grounds group 1; items left at 0 are stacked on the tile.
  std::uint8_t group = 0;
  bool always_on_top = false;
  std::uint8_t top_order = 0;
};

ItemsKvx items_table(const std::vector<KvxEntry>& entries) {
  ItemsKvx table;
  for (const KvxEntry& e : entries) {
    table.by_server_id[e.server_id] =
        ItemTypeEntry{std::nullopt, e.server_id, e.client_id, e.always_on_top, false, e.group, e.top_order};
    // Client id 0 means that the type has none, so it gets no top order, though its server id
    // stays known.
    if (e.client_id != 0) insert_top_order(table.by_client_id, e.client_id, e.always_on_top ? 1 : 0, e.top_order);
  }
  return table;
}

// One tile at (x, 5, 7) with a ground property and items, as a parsed file holds it.
void add_file_tile(KvxwMap& map, std::uint32_t x, std::optional<std::uint16_t> ground,
                   const std::vector<std::uint16_t>& items, std::uint8_t z = 7) {
  KvxwTile tile;
  // All tiles share one item list and each names its slice of it, so the start has to be taken
  // before the items are pushed. After a first tile with 4 items, a second one with 5 has
  // first_item 4 and item_count 5.
  tile.first_item = static_cast<std::uint32_t>(map.items.size());
  tile.item_count = static_cast<std::uint32_t>(items.size());
  tile.set_ground(ground);
  tile.x = x;
  tile.y = 5;
  tile.z = z;
  for (auto id : items) map.items.push_back(KvxwItem{std::nullopt, std::nullopt, id});
  map.tiles.push_back(tile);
}

std::vector<std::uint16_t> item_ids(const TileView& tile) {
  std::vector<std::uint16_t> ids;
  for (const TileItem& item : tile.items) {
    EXPECT_EQ(item.count, std::nullopt);
    EXPECT_EQ(item.tier, 0);
    ids.push_back(item.item_id);
  }
  return ids;
}

TEST(BuildWorldMap, StacksTopItemsByOrderThenTheOthersLastReadFirst) {
  // A (top, order 2), B, C (top, order 1), D; E and F both top order 1, in that file order.
  const ItemsKvx table = items_table({
      {1100, 100, 1},
      {1201, 201, 0, true, 2},  // A
      {1202, 202},              // B
      {1203, 203, 0, true, 1},  // C
      {1204, 204},              // D
      {1205, 205, 0, true, 1},  // E
      {1206, 206, 0, true, 1},  // F
  });
  KvxwMap map;
  // Top items come first by rising order: C (order 1), then A (order 2). The others follow in
  // reverse file order, D before B, which gives 203, 201, 204, 202 with a top_count of 2.
  add_file_tile(map, 1, 1100, {1201, 1202, 1203, 1204});
  // F, E and C share order 1 and keep their file order, even though A stands between them; A
  // follows with order 2. B is the one ordinary item, so top_count is 4.
  add_file_tile(map, 2, 1100, {1206, 1201, 1205, 1202, 1203});
  const TileMap tiles = build_world_map(map, table);
  ASSERT_EQ(tiles.size(), 2u);
  const TileView first = tiles.at(Position{1, 5, 7});
  EXPECT_EQ(first.ground, 100);
  EXPECT_EQ(item_ids(first), (std::vector<std::uint16_t>{203, 201, 204, 202}));
  EXPECT_EQ(first.top_count, 2);
  const TileView second = tiles.at(Position{2, 5, 7});
  EXPECT_EQ(item_ids(second), (std::vector<std::uint16_t>{206, 205, 203, 201, 202}));
  EXPECT_EQ(second.top_count, 4);
}

// A session's first tile descriptions go into room the built map keeps: the map's own items stay
// where they are instead of moving with the whole pool.
TEST(BuildWorldMap, ASessionsFirstDescriptionsLeaveTheMapsItemsInPlace) {
  const ItemsKvx table = items_table({{1100, 100, 1}, {1202, 202}});
  KvxwMap map;
  for (std::uint32_t x = 0; x < 64; ++x) add_file_tile(map, x, 1100, {1202, 1202});
  TileMap tiles = build_world_map(map, table);
  const TileItem* before = tiles.at(Position{0, 5, 7}).items.data();
  const std::vector<TileItem> described(9, TileItem{202, std::nullopt, 0});
  for (std::int32_t x = 0; x < 18; ++x) {
    // 18 * 14 = 252 tiles of 9 items add 2268 items to the 128 already there. They start at y = 6,
    // so the row at y = 5 is never overwritten, and a changed address below would mean that the
    // pool itself had moved.
    for (std::int32_t y = 0; y < 14; ++y) tiles.insert_or_assign(Position{x, 6 + y, 7}, 100, described, 0);
  }
  EXPECT_EQ(tiles.at(Position{0, 5, 7}).items.data(), before);
  EXPECT_EQ(item_ids(tiles.at(Position{17, 19, 7})), std::vector<std::uint16_t>(9, 202));
}

TEST(BuildWorldMap, ALongTopListKeepsEqualOrdersInFileOrder) {
  std::vector<KvxEntry> entries;
  std::vector<std::uint16_t> file_items;
  for (std::uint16_t i = 0; i < 30; ++i) {
    // Every third item has order 1, the rest order 2, so the two groups are interleaved in the
    // file. An unstable sort often keeps a handful of equal elements in order by luck; thirty make
    // that less likely.
    entries.push_back({static_cast<std::uint16_t>(2000 + i), static_cast<std::uint16_t>(300 + i), 0, true,
                       static_cast<std::uint8_t>(i % 3 == 0 ? 1 : 2)});
    file_items.push_back(static_cast<std::uint16_t>(2000 + i));
  }
  KvxwMap map;
  add_file_tile(map, 1, std::nullopt, file_items);
  const TileMap tiles = build_world_map(map, items_table(entries));
  std::vector<std::uint16_t> expected;
  for (std::uint16_t i = 0; i < 30; i += 3) expected.push_back(static_cast<std::uint16_t>(300 + i));
  for (std::uint16_t i = 0; i < 30; ++i) {
    if (i % 3 != 0) expected.push_back(static_cast<std::uint16_t>(300 + i));
  }
  EXPECT_EQ(item_ids(tiles.at(Position{1, 5, 7})), expected);
  EXPECT_EQ(tiles.at(Position{1, 5, 7}).top_count, 30);
}

TEST(BuildWorldMap, GroundsComeFromTheGroundPropertyOrTheFirstGroundItem) {
  const ItemsKvx table = items_table({
      {1100, 100, 1},
      {1101, 101, 1},
      {1102, 102},
      {1150, 0},
  });
  struct Case {
    const char* name;
    std::optional<std::uint16_t> ground;
    std::vector<std::uint16_t> items;
    std::optional<std::uint16_t> expected_ground;
    std::vector<std::uint16_t> expected_items;
  };
  // A known ground property wins, and ground items are then dropped from the stack. An unknown
  // one, such as 9999, falls back to the first ground item. Of two ground items the first becomes
  // the ground and the second is dropped. Unknown server ids leave no trace, while a known type
  // without a client id is kept as id 0, both as ground and as item.
  const std::vector<Case> cases = {
      {"known ground property", 1100, {1102}, 100, {102}},
      {"unknown ground property, ground item", 9999, {1102, 1101}, 101, {102}},
      {"two ground items, no property", std::nullopt, {1101, 1100}, 101, {}},
      {"ground property and a ground item", 1100, {1101}, 100, {}},
      {"unknown items vanish", 1100, {9998, 1102, 9997}, 100, {102}},
      {"no client id", 1150, {1150}, 0, {0}},
  };
  for (const auto& c : cases) {
    KvxwMap map;
    add_file_tile(map, 1, c.ground, c.items);
    const TileMap tiles = build_world_map(map, table);
    const TileView tile = tiles.at(Position{1, 5, 7});
    EXPECT_EQ(tile.ground, c.expected_ground) << c.name;
    EXPECT_EQ(item_ids(tile), c.expected_items) << c.name;
  }
}

TEST(BuildWorldMap, AnEmptyItemTableLeavesTilesBare) {
  KvxwMap map;
  add_file_tile(map, 1, 1100, {1102, 1103});
  const TileMap tiles = build_world_map(map, ItemsKvx{});
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles.at(Position{1, 5, 7}), Tile{});
  // A tile with neither ground nor items cannot be stood on.
  EXPECT_FALSE(tile_things_walkable(tiles.find(Position{1, 5, 7}), DatFile{}));
}

TEST(BuildWorldMap, ALaterTileAtTheSamePlaceReplacesTheEarlier) {
  const ItemsKvx table = items_table({{1100, 100, 1}, {1102, 102}, {1103, 103}});
  KvxwMap map;
  // 65700 does not fit 16 bits; cut to 16 it would be 164 and the lookups below would find
  // nothing. The third tile differs in floor alone and must stay a tile of its own.
  add_file_tile(map, 65700, 1100, {1102});
  add_file_tile(map, 65700, 1100, {1103});
  add_file_tile(map, 65700, 1100, {1102}, 6);
  const TileMap tiles = build_world_map(map, table);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(item_ids(tiles.at(Position{65700, 5, 7})), (std::vector<std::uint16_t>{103}));
  EXPECT_EQ(item_ids(tiles.at(Position{65700, 5, 6})), (std::vector<std::uint16_t>{102}));
}

}  // namespace
}  // namespace kavra::assets
