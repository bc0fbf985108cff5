/*
 * Tests the per-floor tile cache that groups map tiles into chunks 32 tiles on a side. Tiles go
 * from a TileMap through chunk_tiles or make_chunks_present into sorted lists, and
 * find_indexed_tile reads them back by position. Once a chunk is cached the map is no longer
 * consulted for it, so later edits must arrive through patch_chunk_tile. The expectations pin the
 * sort order and what happens to chunks that are empty or not cached.
 */
#include "app/frame/map_chunks.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kavra::app {
namespace {

using core::Position;

// The one item gets id ground + 1, so a tile put with ground 100 must come back holding item 101.
void put(assets::TileMap& tiles, Position p, std::uint16_t ground, std::uint16_t top_count = 0) {
  assets::Tile tile;
  tile.ground = ground;
  tile.items.push_back({static_cast<std::uint16_t>(ground + 1), std::nullopt, 0});
  tile.top_count = top_count;
  tiles[p] = tile;
}

std::vector<std::pair<std::int32_t, std::int32_t>> order_of(const ChunkTiles& list) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (const IndexedTile& t : list) out.emplace_back(t.position.x, t.position.y);
  return out;
}

// Division must round down, not toward zero: -1 / 32 would truncate to 0 and merge the chunks on
// either side of the axis, while -33 belongs to chunk -2.
TEST(ChunkOf, floors_negative_coordinates) {
  EXPECT_EQ(chunk_of(-32, -1), (ChunkKey{-1, -1}));
  EXPECT_EQ(chunk_of(-1, -32), (ChunkKey{-1, -1}));
  EXPECT_EQ(chunk_of(-33, 0), (ChunkKey{-2, 0}));
  EXPECT_EQ(chunk_of(0, 31), (ChunkKey{0, 0}));
  EXPECT_EQ(chunk_of(32, 63), (ChunkKey{1, 1}));
}

TEST(ChunkTiles, copies_the_chunks_tiles_sorted_by_x_then_y) {
  assets::TileMap tiles;
  put(tiles, {-1, -5, 7}, 100, 1);
  put(tiles, {-32, -1, 7}, 101);
  put(tiles, {-32, -32, 7}, 102);
  put(tiles, {-1, -32, 7}, 103);
  put(tiles, {0, -5, 7}, 104);   // chunk (0, -1)
  put(tiles, {-5, -5, 6}, 105);  // another floor
  // Chunk (-1, -1) spans -32..-1 on both axes, so the four corner and edge tiles are in and x = 0
  // is out.
  const ChunkTiles list = chunk_tiles(tiles, 7, -1, -1);
  EXPECT_EQ(order_of(list),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{-32, -32}, {-32, -1}, {-1, -32}, {-1, -5}}));
  EXPECT_EQ(list[3].position.z, 7);
  EXPECT_EQ(list[3].ground, std::optional<std::uint16_t>{100});
  ASSERT_EQ(list[3].items.size(), 1u);
  EXPECT_EQ(list[3].items[0].item_id, 101);
  EXPECT_EQ(list[3].top_count, 1);
}

TEST(MakeChunksPresent, stores_an_empty_chunk_and_never_rebuilds_it) {
  assets::TileMap tiles;
  FloorTileIndex index;
  make_chunks_present(index, tiles, 7, {0, 0}, {0, 0});
  ASSERT_TRUE(index[7].contains((ChunkKey{0, 0})));
  EXPECT_TRUE(index[7][(ChunkKey{0, 0})].empty());

  put(tiles, {3, 3, 7}, 100);
  // Ranges include both ends, so {0, 1} adds chunk (1, 0). Chunk (0, 0) was stored empty before
  // (3, 3) was put and has to stay so.
  make_chunks_present(index, tiles, 7, {0, 1}, {0, 0});
  EXPECT_TRUE(index[7][(ChunkKey{0, 0})].empty());
  EXPECT_TRUE(index[7][(ChunkKey{1, 0})].empty());
  EXPECT_EQ(index[7].size(), 2u);
}

TEST(MakeChunksPresent, builds_every_chunk_of_the_ranges_around_a_centre) {
  assets::TileMap tiles;
  put(tiles, {100 - 19, 100 - 17, 7}, 100);
  put(tiles, {100 + 19, 100 + 17, 7}, 100);
  FloorTileIndex index;
  make_chunks_present(index, tiles, 7, chunk_range_around(100, 19), chunk_range_around(100, 17));
  // x 81..119 → chunks 2..3; y 83..117 → chunks 2..3.
  EXPECT_EQ(index[7].size(), 4u);
  EXPECT_NE(find_indexed_tile(index, {81, 83, 7}), nullptr);
  EXPECT_NE(find_indexed_tile(index, {119, 117, 7}), nullptr);
  // 0 - 19 = -19, which rounds down to chunk -1.
  EXPECT_EQ(chunk_range_around(0, 19).first, -1);
}

TEST(PatchChunkTile, keeps_the_x_then_y_order) {
  assets::TileMap tiles;
  put(tiles, {1, 1, 7}, 100);
  put(tiles, {1, 9, 7}, 100);
  put(tiles, {5, 0, 7}, 100);
  FloorTileIndex index;
  make_chunks_present(index, tiles, 7, {0, 0}, {0, 0});

  assets::Tile changed;
  changed.ground = 200;
  patch_chunk_tile(index, {1, 5, 7}, changed);   // new, between two tiles of column 1
  patch_chunk_tile(index, {0, 31, 7}, changed);  // new, before everything
  patch_chunk_tile(index, {31, 0, 7}, changed);  // new, after everything
  patch_chunk_tile(index, {5, 0, 7}, changed);   // replaced
  const ChunkTiles& list = index[7][(ChunkKey{0, 0})];
  EXPECT_EQ(order_of(list),
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 31}, {1, 1}, {1, 5}, {1, 9}, {5, 0}, {31, 0}}));
  EXPECT_EQ(find_indexed_tile(index, {5, 0, 7})->ground, std::optional<std::uint16_t>{200});
  // A patch replaces the whole tile: the item that put() added is gone, not merged.
  EXPECT_TRUE(find_indexed_tile(index, {5, 0, 7})->items.empty());
}

TEST(PatchChunkTile, leaves_uncached_chunks_alone) {
  FloorTileIndex index;
  assets::Tile changed;
  changed.ground = 200;
  patch_chunk_tile(index, {40, 40, 7}, changed);
  EXPECT_TRUE(index.empty());
  // Creates floor 7 with no chunks, so the second patch meets a known floor but a missing chunk
  // (1, 1), where the first met no floor at all.
  index[7];
  patch_chunk_tile(index, {40, 40, 7}, changed);
  EXPECT_TRUE(index[7].empty());
}

}  // namespace
}  // namespace kavra::app
