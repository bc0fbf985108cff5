#include "app/frame/map_chunks.hpp"

#include <algorithm>

namespace kavra::app {

namespace {

IndexedTile copy_tile(core::Position position, const assets::Tile& tile) {
  return IndexedTile{position, tile.ground, tile.items, tile.top_count};
}

}  // namespace

ChunkTiles chunk_tiles(const assets::TileMap& tiles, std::uint8_t floor, std::int32_t cx, std::int32_t cy) {
  ChunkTiles out;
  // In 64 bits: the chunk of the last representable coordinates ends past the 32-bit range.
  const std::int64_t x0 = std::int64_t{cx} * k_chunk_side;
  const std::int64_t y0 = std::int64_t{cy} * k_chunk_side;
  for (std::int64_t x = x0; x < x0 + k_chunk_side; ++x) {
    for (std::int64_t y = y0; y < y0 + k_chunk_side; ++y) {
      const core::Position position{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                    static_cast<std::int8_t>(floor)};
      if (const assets::Tile* tile = assets::tile_at(tiles, position)) out.push_back(copy_tile(position, *tile));
    }
  }
  return out;
}

void make_chunks_present(FloorTileIndex& index, const assets::TileMap& tiles, std::uint8_t floor, ChunkRange cx,
                         ChunkRange cy) {
  FloorChunks& chunks = index[floor];
  for (std::int64_t x = cx.first; x <= cx.last; ++x) {
    for (std::int64_t y = cy.first; y <= cy.last; ++y) {
      const ChunkKey key{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      if (chunks.contains(key)) continue;
      chunks.emplace(key, chunk_tiles(tiles, floor, key.x, key.y));
    }
  }
}

void patch_chunk_tile(FloorTileIndex& index, core::Position position, const assets::Tile& tile) {
  const auto floor = index.find(static_cast<std::uint8_t>(position.z));
  if (floor == index.end()) return;
  const auto chunk = floor->second.find(chunk_of(position.x, position.y));
  if (chunk == floor->second.end()) return;
  ChunkTiles& list = chunk->second;
  const auto at = std::lower_bound(list.begin(), list.end(), position, [](const IndexedTile& t, core::Position p) {
    return tile_before(t, p.x, p.y);
  });
  if (at != list.end() && at->position.x == position.x && at->position.y == position.y) {
    *at = copy_tile(position, tile);
  } else {
    list.insert(at, copy_tile(position, tile));
  }
}

}  // namespace kavra::app
