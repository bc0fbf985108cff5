/*
 * Keeps a per-floor cache of map tiles in sorted chunks. make_chunks_present fills gaps through
 * chunk_tiles, and patch_chunk_tile keeps cached chunks in step with later changes.
 */
#include "app/frame/map_chunks.hpp"

#include <algorithm>

namespace kavra::app {

namespace {

IndexedTile copy_tile(core::Position position, const assets::TileView& tile) {
  return IndexedTile{position, tile.ground, {tile.items.begin(), tile.items.end()}, tile.top_count};
}

}  // namespace

ChunkTiles chunk_tiles(const assets::TileMap& tiles, std::uint8_t floor, std::int32_t cx, std::int32_t cy) {
  static_assert(assets::TileMap::k_sector_side == k_chunk_side, "a chunk is one sector of the map store");
  ChunkTiles out;
  // The sector's slots run x outer and y inner, the order of a chunk.
  tiles.for_each_in_sector(
      static_cast<std::int8_t>(floor), static_cast<std::int32_t>(std::int64_t{cx} * k_chunk_side),
      static_cast<std::int32_t>(std::int64_t{cy} * k_chunk_side),
      [&](core::Position position, const assets::TileView& tile) { out.push_back(copy_tile(position, tile)); });
  return out;
}

void make_chunks_present(FloorTileIndex& index, const assets::TileMap& tiles, std::uint8_t floor, ChunkRange cx,
                         ChunkRange cy) {
  FloorChunks& chunks = index[floor];
  // 64-bit counters let the loop end even when `last` is the largest 32-bit value.
  for (std::int64_t x = cx.first; x <= cx.last; ++x) {
    for (std::int64_t y = cy.first; y <= cy.last; ++y) {
      const ChunkKey key{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      // A present chunk is never refreshed here, so every later change to its tiles must go
      // through patch_chunk_tile.
      if (chunks.contains(key)) continue;
      chunks.emplace(key, chunk_tiles(tiles, floor, key.x, key.y));
    }
  }
}

void patch_chunk_tile(FloorTileIndex& index, core::Position position, const assets::TileView& tile) {
  const auto floor = index.find(static_cast<std::uint8_t>(position.z));
  if (floor == index.end()) return;
  const auto chunk = floor->second.find(chunk_of(position.x, position.y));
  if (chunk == floor->second.end()) return;
  ChunkTiles& list = chunk->second;
  // Finds the tile itself or its sorted place: with (5,1) and (5,9) held, (5,4) goes before (5,9).
  // Appending instead would break the binary searches that rely on this order.
  const auto at = std::lower_bound(list.begin(), list.end(), position,
                                   [](const IndexedTile& t, core::Position p) { return tile_before(t, p.x, p.y); });
  // The end check must come first, as a position past the last tile has no entry to compare.
  if (at != list.end() && at->position.x == position.x && at->position.y == position.y) {
    *at = copy_tile(position, tile);
  } else {
    list.insert(at, copy_tile(position, tile));
  }
}

}  // namespace kavra::app
