#include "assets/tile_map.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "tests/support/heap_bytes.hpp"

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

// A game session starts from a copy of the loaded world: the copy shares the tiles' memory, and
// each side pays for a sector (and the item pool) only when it changes it, without the other side
// seeing the change.
TEST(TileMap, ACopySharesTheTilesUntilOneSideChangesThem) {
  const std::size_t before_map = test::heap_bytes_in_use();
  TileMap map;
  for (std::int32_t x = 0; x < 256; ++x) {
    for (std::int32_t y = 0; y < 256; ++y) map[Position{x, y, 7}] = make_tile(100, {});
  }
  map[Position{10, 10, 7}] = make_tile(100, {200, 201});
  map[Position{0, 0, 7}] = make_tile(100, {200, 201});
  const std::size_t map_bytes = test::heap_bytes_in_use() - before_map;

  const std::size_t before_copy = test::heap_bytes_in_use();
  const TileMap copy = map;
  const std::size_t copy_cost = test::heap_bytes_in_use() - before_copy;
  EXPECT_LT(copy_cost, map_bytes / 20) << "the copy took its own tiles";

  // A change copies one sector and the item pool, not the map.
  const std::size_t before_change = test::heap_bytes_in_use();
  map[Position{10, 10, 7}] = make_tile(101, {202});
  map.erase(Position{11, 10, 7});
  EXPECT_LT(test::heap_bytes_in_use() - before_change, map_bytes / 4);

  EXPECT_EQ(copy.at(Position{10, 10, 7}), TileView(make_tile(100, {200, 201})));
  EXPECT_EQ(copy.at(Position{11, 10, 7}), TileView(make_tile(100, {})));
  EXPECT_EQ(map.at(Position{10, 10, 7}), TileView(make_tile(101, {202})));
  EXPECT_FALSE(map.contains(Position{11, 10, 7}));
  EXPECT_EQ(copy.size(), 256u * 256u);
  EXPECT_EQ(map.size(), 256u * 256u - 1);

  // A change of a copy leaves the map it was copied from alone, too.
  TileMap second = copy;
  second[Position{300, 300, 7}] = make_tile(102, {});
  second[Position{0, 0, 7}] = make_tile(103, {203, 204, 205});
  EXPECT_FALSE(copy.contains(Position{300, 300, 7}));
  EXPECT_EQ(copy.at(Position{0, 0, 7}), TileView(make_tile(100, {200, 201})));
  EXPECT_EQ(second.at(Position{0, 0, 7}), TileView(make_tile(103, {203, 204, 205})));
}

// The session reads its copy on its own thread while the main thread changes the world's tiles.
TEST(TileMap, ACopyReadOnAnotherThreadKeepsItsTilesWhileTheOriginalChanges) {
  TileMap map;
  for (std::int32_t x = 0; x < 64; ++x) {
    for (std::int32_t y = 0; y < 64; ++y) map[Position{x, y, 7}] = make_tile(100, {200});
  }
  auto copy = std::make_unique<const TileMap>(map);
  std::size_t unchanged = 0;
  std::thread reader([&copy, &unchanged] {
    for (int pass = 0; pass < 20; ++pass) {
      for (const auto& [position, view] : *copy) {
        if (view == TileView(make_tile(100, {200}))) ++unchanged;
      }
    }
  });
  for (std::int32_t x = 0; x < 64; ++x) {
    for (std::int32_t y = 0; y < 64; ++y) map[Position{x, y, 7}] = make_tile(101, {201, 202});
  }
  reader.join();
  EXPECT_EQ(unchanged, 20u * 64u * 64u);
  EXPECT_EQ(map.at(Position{5, 5, 7}), TileView(make_tile(101, {201, 202})));
}

}  // namespace
}  // namespace kavra::assets
