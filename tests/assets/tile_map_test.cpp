#include "assets/tile_map.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace kavra::assets {
namespace {

using core::Position;

Tile make_tile(std::optional<std::uint16_t> ground, std::vector<std::uint16_t> ids, std::uint16_t top_count = 0) {
  Tile tile;
  tile.ground = ground;
  for (const std::uint16_t id : ids) tile.items.push_back(TileItem{id, std::nullopt, 0});
  tile.top_count = top_count;
  return tile;
}

using Key = std::tuple<std::int32_t, std::int32_t, std::int8_t>;

// Every tile of the map, keyed for comparing with a plain ordered map.
std::map<Key, Tile> contents(const TileMap& map) {
  std::map<Key, Tile> out;
  for (const auto& [position, view] : map) {
    const bool fresh = out.emplace(Key{position.x, position.y, position.z},
                                   Tile{{view.items.begin(), view.items.end()}, view.ground, view.top_count})
                           .second;
    EXPECT_TRUE(fresh) << "a position came twice";
  }
  return out;
}

TEST(TileMap, AgreesWithAPlainMapThroughPutsReplacementsAndRemovals) {
  // Positions spread over sector edges, negative coordinates, far-apart sectors and odd floors.
  const std::vector<Position> spots = {
      {0, 0, 7},
      {31, 31, 7},
      {32, 0, 7},
      {-1, -1, 7},
      {-32, 5, 7},
      {-33, 5, 7},
      {65535, 65535, 15},
      {100, 200, -2},
      {100, 200, 8},
      {2147483647, -2147483647 - 1, 0},
      {-2147483647 - 1, 2147483647, 127},
      {5, 6, -128},
  };
  std::mt19937 random(7);
  TileMap map;
  std::map<Key, Tile> expected;
  for (int round = 0; round < 400; ++round) {
    const Position p = spots[random() % spots.size()];
    const Key key{p.x, p.y, p.z};
    if (random() % 4 == 0) {
      EXPECT_EQ(map.erase(p), expected.erase(key) == 1);
    } else {
      std::vector<std::uint16_t> ids(random() % 6);
      for (auto& id : ids) id = static_cast<std::uint16_t>(random() % 500);
      const Tile tile = make_tile(random() % 2 ? std::optional<std::uint16_t>(random() % 500) : std::nullopt, ids,
                                  static_cast<std::uint16_t>(random() % 3));
      map[p] = tile;
      expected[key] = tile;
    }
    ASSERT_EQ(map.size(), expected.size()) << round;
  }
  EXPECT_EQ(contents(map), expected);
  for (const Position& p : spots) {
    const auto it = expected.find(Key{p.x, p.y, p.z});
    const TileRef found = map.find(p);
    ASSERT_EQ(found == nullptr, it == expected.end());
    if (found) {
      EXPECT_EQ(*found, TileView(it->second));
    }
  }
  EXPECT_EQ(map.find(Position{1, 1, 7}), nullptr);
  EXPECT_THROW((void)map.at(Position{1, 1, 7}), std::out_of_range);
}

TEST(TileMap, ASectorIsVisitedXOuterYInnerAndCopiesCompareEqual) {
  TileMap map;
  map[Position{33, 40, 7}] = make_tile(100, {});
  map[Position{32, 63, 7}] = make_tile(101, {5, 6});
  map[Position{63, 32, 7}] = make_tile(std::nullopt, {7});
  map[Position{64, 32, 7}] = make_tile(102, {});  // the next sector
  map[Position{40, 40, 6}] = make_tile(103, {});  // another floor
  std::vector<Position> seen;
  map.for_each_in_sector(7, 50, 50, [&](Position p, const TileView&) { seen.push_back(p); });
  EXPECT_EQ(seen, (std::vector<Position>{{32, 63, 7}, {33, 40, 7}, {63, 32, 7}}));

  TileMap copy = map;
  EXPECT_EQ(copy, map);
  copy[Position{33, 40, 7}] = make_tile(100, {1});
  EXPECT_NE(copy, map);
  EXPECT_EQ(map.at(Position{33, 40, 7}).items.size(), 0u);
}

}  // namespace
}  // namespace kavra::assets
