/*
 * Checks the rules that decide whether a tile can be stood on, stepped to, or used in a path, and
 * what ground speed it gives. Each test fills a TileWorld, a small item table plus a map, and
 * hands both to the rule with a position. Table-driven cases build a fresh world each time, so no
 * tile or creature carries over. Walking and path finding are separate questions here: a staircase
 * passes the first and fails the second, a wall the reverse.
 */
#include "app/frame/tile_rules.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kavra::app {
namespace {

using core::Direction;
using core::Position;

// Item ids of the fixture's table (100 and up).
constexpr std::uint16_t k_grass = 100;       // ground speed 150
constexpr std::uint16_t k_road = 101;        // ground speed 100
constexpr std::uint16_t k_tile_wall = 102;   // not walkable
constexpr std::uint16_t k_box = 103;         // elevated
constexpr std::uint16_t k_bush = 104;        // avoid
constexpr std::uint16_t k_tile_plain = 105;  // nothing special
// The highest id in the table, so it sets the table's size. The fixture gives it no property,
// which means a path refuses it for its id alone.
constexpr std::uint16_t k_stairs = 1385;     // leads to another floor (kept inside the table)
constexpr std::uint16_t k_no_speed = 106;    // a ground without a ground speed
constexpr std::uint16_t k_zero_speed = 107;  // a ground with ground speed 0
// Beyond the last entry, 1385, to check that an unknown id is refused and not looked up.
constexpr std::uint16_t k_past_table = 5000;

// Holds the item table and the map that the rules read. The constructor sets properties only on
// the items that need one; the others keep their defaults.
struct TileWorld {
  assets::DatFile things;
  WorldMap map;

  TileWorld() {
    // Entries start at the first item id, so ids 100 to 1385 need 1385 - 100 + 1 = 1286 of them.
    things.items.resize(k_stairs - assets::k_first_item_id + 1);
    item(k_grass).set_ground_speed(150);
    item(k_road).set_ground_speed(100);
    item(k_tile_wall).not_walkable = true;
    item(k_box).set_elevation(8);
    item(k_bush).avoid = true;
    item(k_zero_speed).set_ground_speed(0);
  }
  // Has no range check, so it takes ids inside the table only. Ids such as 50 or 5000 go through
  // put, which stores them without a lookup.
  assets::ThingType& item(std::uint16_t id) { return things.items[id - assets::k_first_item_id]; }
  // Replaces whatever tile was at the position. Without a ground and items it still creates a
  // tile, which is a different case from no tile at all.
  void put(Position p, std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items = {}) {
    assets::Tile tile;
    tile.ground = ground;
    for (std::uint16_t id : items) tile.items.push_back({id, std::nullopt, 0});
    map.tiles[p] = std::move(tile);
  }
  // Creatures are kept by id beside the tiles and carry their own position, so a tile does not
  // know who stands on it.
  void put_creature(std::uint32_t id, Position p) {
    net::CreatureInfo creature;
    creature.id = id;
    creature.position = p;
    map.creatures[id] = creature;
  }
};

constexpr Position k_here{100, 100, 7};

TEST(TileWalkable, follows_ground_items_and_creatures) {
  struct Case {
    const char* name;
    std::optional<std::uint16_t> ground;
    std::vector<std::uint16_t> items;
    bool walkable;
  };
  // The ground and every item must be walkable, and an id outside the table blocks in either
  // place. Without a ground the items can carry the tile, but there must be at least one.
  const std::vector<Case> cases = {
      {"plain ground", k_grass, {}, true},
      {"ground with a walkable item", k_grass, {k_tile_plain}, true},
      {"not-walkable ground", k_tile_wall, {}, false},
      {"not-walkable item", k_grass, {k_tile_wall}, false},
      {"ground id below 100", 50, {}, false},
      {"ground past the table", k_past_table, {}, false},
      {"item id below 100", k_grass, {99}, false},
      {"no ground, walkable items", std::nullopt, {k_tile_plain, k_box}, true},
      {"no ground, one item not walkable", std::nullopt, {k_tile_plain, k_tile_wall}, false},
      {"no ground and no items", std::nullopt, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileWorld w;
    w.put(k_here, c.ground, c.items);
    EXPECT_EQ(tile_walkable(w.map, w.things, k_here), c.walkable);
  }
}

TEST(TileWalkable, missing_tile_and_a_creature_block) {
  TileWorld w;
  EXPECT_FALSE(tile_walkable(w.map, w.things, k_here));
  w.put(k_here, k_grass);
  w.put_creature(0x40000001, k_here);
  EXPECT_FALSE(tile_walkable(w.map, w.things, k_here));
  // The map holds just this creature, so begin() is the one that blocked. Moving its position is
  // enough to free the tile; the entry itself stays.
  w.map.creatures.begin()->second.position = {101, 100, 7};
  EXPECT_TRUE(tile_walkable(w.map, w.things, k_here));
}

TEST(CanStepTo, climbs_at_most_one_elevated_item) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> here;
    std::vector<std::uint16_t> there;
    bool allowed;
  };
  // What counts is the number of elevated items there minus the number here, which may be at most
  // 1. From one box to three is 3 - 1 = 2 and refused; from three to none is -3 and allowed.
  const std::vector<Case> cases = {
      {"flat to flat", {}, {}, true},
      {"one up from flat", {}, {k_box}, true},
      {"two up from flat", {}, {k_box, k_box}, false},
      {"elevation 1 to 2", {k_box}, {k_box, k_box}, true},
      {"elevation 1 to 3", {k_box}, {k_box, k_box, k_box}, false},
      {"down is always allowed", {k_box, k_box, k_box}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileWorld w;
    w.put(k_here, k_grass, c.here);
    w.put(step_destination(k_here, Direction::East), k_grass, c.there);
    EXPECT_EQ(can_step_to(w.map, w.things, k_here, Direction::East), c.allowed);
  }
}

// No tile is ever put at k_here, so each climb is measured from 0: one box to the north-east is
// allowed, two to the north are not.
TEST(CanStepTo, refuses_unwalkable_destinations_and_counts_a_missing_own_tile_as_flat) {
  TileWorld w;
  w.put({101, 99, 7}, k_grass, {k_box});
  EXPECT_TRUE(can_step_to(w.map, w.things, k_here, Direction::NorthEast));
  EXPECT_FALSE(can_step_to(w.map, w.things, k_here, Direction::North));  // no tile there
  w.put({100, 99, 7}, k_grass, {k_box, k_box});
  EXPECT_FALSE(can_step_to(w.map, w.things, k_here, Direction::North));
  // Takes the place of the tile with the box, so there is nothing to climb and the refusal comes
  // from the ground alone.
  w.put({101, 99, 7}, k_tile_wall);
  EXPECT_FALSE(can_step_to(w.map, w.things, k_here, Direction::NorthEast));
}

TEST(TilePassableForPath, refuses_avoid_floor_change_and_high_stacks) {
  struct Case {
    const char* name;
    std::optional<std::uint16_t> ground;
    std::vector<std::uint16_t> items;
    bool passable;
  };
  // The limit of one elevated item holds for the tile by itself, whatever the tile before it. A
  // second box is refused here even though can_step_to allows going from one box to two.
  // Walkability is not part of this rule, hence the wall that passes.
  const std::vector<Case> cases = {
      {"plain ground", k_grass, {}, true},
      {"avoid item", k_grass, {k_bush}, false},
      {"avoid ground", k_bush, {}, false},
      {"floor-change item", k_grass, {k_stairs}, false},
      {"floor-change ground", k_stairs, {}, false},
      {"one elevated item", k_grass, {k_box}, true},
      {"two elevated items", k_grass, {k_box, k_box}, false},
      {"not walkable but passable", k_grass, {k_tile_wall}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileWorld w;
    w.put(k_here, c.ground, c.items);
    EXPECT_EQ(tile_passable_for_path(w.map, w.things, k_here), c.passable);
  }
  TileWorld w;
  EXPECT_FALSE(tile_passable_for_path(w.map, w.things, k_here));
}

TEST(TilePassableForPath, a_staircase_stays_walkable) {
  TileWorld w;
  w.put(k_here, k_grass, {k_stairs});
  EXPECT_TRUE(tile_walkable(w.map, w.things, k_here));
  EXPECT_FALSE(tile_passable_for_path(w.map, w.things, k_here));
}

TEST(TileGroundSpeed, is_zero_without_a_usable_ground_and_times_as_150) {
  struct Case {
    const char* name;
    std::optional<std::uint16_t> ground;
    std::uint16_t speed;
  };
  const Case cases[] = {
      {"road", k_road, 100},
      {"grass", k_grass, 150},
      {"no ground", std::nullopt, 0},
      {"ground without a speed", k_no_speed, 0},
      {"ground speed 0", k_zero_speed, 0},
      {"ground id below 100", 50, 0},
      {"ground past the table", k_past_table, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileWorld w;
    // The plain item keeps the tile from being empty and shows that speed is read from the ground,
    // not from what lies on it.
    w.put(k_here, c.ground, {k_tile_plain});
    const std::uint16_t ground = tile_ground_speed(w.map, w.things, k_here);
    EXPECT_EQ(ground, c.speed);
    // A speed of 0 is timed as ground 150: 150 × 1000 / 220 gives 681, rounded up to 700.
    if (c.speed == 0) {
      EXPECT_EQ(player_step_duration(Direction::South, ground, 220).count(), 700);
    }
  }
  TileWorld w;
  EXPECT_EQ(tile_ground_speed(w.map, w.things, k_here), 0);
}

}  // namespace
}  // namespace kavra::app
