/*
 * Builds small maps around one player spot and checks from which floor upward the world is hidden
 * so that a roof does not cover the player. Floor numbers fall with height, and the cut is the
 * number of the covering floor plus one, or 0 when nothing covers. Each test makes its own
 * RoofWorld, places tiles with put and reads the answer through cut, which runs roof_cut_floor on
 * that map.
 */
#include "app/frame/roof_cut.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kavra::app {
namespace {

using core::Position;

constexpr std::uint16_t k_floor = 100;      // plain ground
constexpr std::uint16_t k_awning = 101;     // see-through ground
constexpr std::uint16_t k_wall = 102;       // on bottom, blocking
constexpr std::uint16_t k_border = 103;     // on bottom, not blocking
constexpr std::uint16_t k_grate = 104;      // on bottom, blocking, see-through
constexpr std::uint16_t k_table = 105;      // nothing special
constexpr std::uint16_t k_augmented = 106;  // on bottom and blocking only through the augment sets

constexpr Position k_player_spot{100, 100, 7};

struct RoofWorld {
  assets::DatFile things;
  ItemAugment augment;
  assets::TileMap tiles;

  // The flags are set on entries of a ten-entry table, so it has to be sized first. The augmented
  // item keeps a plain entry there, so whatever it covers comes from the sets.
  RoofWorld() {
    things.items.resize(10);
    item(k_awning).dont_hide = true;
    item(k_wall).on_bottom = true;
    item(k_wall).block_projectile = true;
    item(k_border).on_bottom = true;
    item(k_grate).on_bottom = true;
    item(k_grate).block_projectile = true;
    item(k_grate).dont_hide = true;
    augment.on_bottom.insert(k_augmented);
    augment.block_projectile.insert(k_augmented);
    // The player's own tile, open.
    put(k_player_spot, k_floor);
  }
  assets::ThingType& item(std::uint16_t id) { return things.items[id - assets::k_first_item_id]; }
  // Replaces the whole tile at the position, so a second put on the player's spot drops the first.
  // Items keep the order given, the last one on top; an empty ground leaves the items alone to
  // decide.
  void put(Position p, std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items = {}) {
    assets::Tile tile;
    tile.ground = ground;
    for (std::uint16_t id : items) tile.items.push_back({id, std::nullopt, 0});
    tiles[p] = std::move(tile);
  }
  // The player's position stays on floor 7 whichever floor is viewed.
  std::uint8_t cut(std::uint8_t viewed = 7) const {
    return roof_cut_floor(tiles, RoofItemRules{things, augment}, k_player_spot, viewed);
  }
};

TEST(RoofCut, nothing_above_gives_zero) {
  RoofWorld w;
  EXPECT_EQ(w.cut(), 0);
}

TEST(RoofCut, viewed_floor_zero_never_scans) {
  RoofWorld w;
  // The tile lies on the viewed floor itself, and no floor is above it.
  w.put({100, 100, 0}, k_floor);
  EXPECT_EQ(w.cut(0), 0);
}

// The roof is on floor 5, so the cut is 5 + 1 = 6 and floor 6 stays in view.
TEST(RoofCut, roof_two_floors_up_cuts_from_the_floor_between) {
  RoofWorld w;
  w.put({100, 100, 5}, k_floor);
  EXPECT_EQ(w.cut(), 6);
}

TEST(RoofCut, roof_straight_above_cuts_at_the_viewed_floor) {
  RoofWorld w;
  w.put({100, 100, 6}, k_floor);
  EXPECT_EQ(w.cut(), 7);
}

// Besides the tile straight above, the one shifted by one in x and y for each floor up counts:
// (101, 101) on floor 6, (102, 102) on floor 5.
TEST(RoofCut, tile_shifted_by_the_floor_distance_covers_too) {
  RoofWorld w;
  w.put({101, 101, 6}, k_floor);
  EXPECT_EQ(w.cut(), 7);
  RoofWorld two_up;
  two_up.put({102, 102, 5}, k_floor);
  EXPECT_EQ(two_up.cut(), 6);
}

TEST(RoofCut, see_through_and_unknown_grounds_never_cover) {
  RoofWorld w;
  w.put({100, 100, 6}, k_awning);
  // This id lies before the first entry of the item table and the next one after its last; both
  // must be passed over without a lookup.
  w.put({100, 100, 5}, 50);
  w.put({100, 100, 4}, 900);  // past the table
  EXPECT_EQ(w.cut(), 0);
}

TEST(RoofCut, on_bottom_items_cover_by_the_players_tile) {
  struct Case {
    const char* name;
    bool own_tile;
    std::vector<std::uint16_t> above;
    std::uint8_t cut;
  };
  // Over an open tile an on-bottom item covers when it also blocks projectiles; over a closed or
  // absent one, blocking is not needed. See-through items cover in neither case. In the stack of
  // four, the border is the highest on-bottom item and does not block, so the wall beneath it is
  // not considered and the cut is 0.
  const std::vector<Case> cases = {
      {"open tile, low border above", true, {k_border}, 0},
      {"open tile, wall above", true, {k_wall}, 7},
      {"open tile, augment wall above", true, {k_augmented}, 7},
      {"open tile, see-through blocking grate", true, {k_grate}, 0},
      {"no own tile, low border above", false, {k_border}, 7},
      {"no own tile, see-through grate", false, {k_grate}, 0},
      {"topmost on-bottom item decides", true, {k_wall, k_table, k_border, k_table}, 0},
      {"items not on bottom never cover", false, {k_table}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoofWorld w;
    if (!c.own_tile) w.tiles.erase(k_player_spot);
    w.put({100, 100, 6}, std::nullopt, c.above);
    EXPECT_EQ(w.cut(), c.cut);
  }
}

// The same border leaves an open tile uncovered; the wall on the player's own tile makes it
// enough, and the cut is 7.
TEST(RoofCut, own_wall_tile_counts_as_closed) {
  RoofWorld w;
  w.put(k_player_spot, k_floor, {k_wall});
  w.put({100, 100, 6}, std::nullopt, {k_border});
  EXPECT_EQ(w.cut(), 7);
}

TEST(RoofCut, neighbour_tiles_count_unless_they_are_walls_or_missing) {
  RoofWorld open_west;
  open_west.put({99, 100, 7}, k_floor);
  open_west.put({99, 100, 6}, k_floor);
  EXPECT_EQ(open_west.cut(), 7);

  RoofWorld wall_west;
  wall_west.put({99, 100, 7}, k_floor, {k_wall});
  wall_west.put({99, 100, 6}, k_floor);
  EXPECT_EQ(wall_west.cut(), 0);

  // Unlike the player's own tile, which is still checked when absent, a neighbour with no tile on
  // the player's floor is left out.
  RoofWorld missing_west;
  missing_west.put({99, 100, 6}, k_floor);
  EXPECT_EQ(missing_west.cut(), 0);
}

// The larger cut number wins, which belongs to the lower roof: floor 5 gives 6 and floor 4 gives
// 5. A cut of 5 would leave the roof over the south neighbour drawn.
TEST(RoofCut, highest_roof_over_all_offsets_wins) {
  RoofWorld w;
  w.put({100, 100, 4}, k_floor);  // over the player: cut 5
  w.put({100, 101, 7}, k_floor);
  w.put({100, 101, 5}, k_floor);  // over the south neighbour: cut 6
  EXPECT_EQ(w.cut(), 6);
}

}  // namespace
}  // namespace kavra::app
