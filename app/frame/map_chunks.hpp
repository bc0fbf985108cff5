#pragma once
// The frame's chunked copy of the map store: per floor, 32 x 32-tile chunks of copied tiles sorted
// by x then y (FloorTileIndex, app/frame/frame_state.hpp). Chunks are built the first time a frame needs
// them and stay for the rest of the run; a tile changed by the session is patched into its chunk
// when that chunk is cached.

#include <cstdint>

#include "app/frame/frame_state.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"

namespace kavra::app {

inline constexpr std::int32_t k_chunk_side = 32;

// An inclusive range of chunk coordinates.
struct ChunkRange {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// The chunks that cover the tiles from `centre - radius` to `centre + radius` of one axis.
constexpr ChunkRange chunk_range_around(std::int32_t centre, std::int32_t radius) {
  const std::int64_t low = std::int64_t{centre} - radius;
  const std::int64_t high = std::int64_t{centre} + radius;
  return {static_cast<std::int32_t>(low >> 5), static_cast<std::int32_t>(high >> 5)};
}

// The tiles of the chunk (cx, cy) of a floor, x as the outer and y as the inner loop: every
// position holding a tile in the map store gives one copy, so the list comes out sorted by x then
// y. An empty list when the chunk holds no tile.
ChunkTiles chunk_tiles(const assets::TileMap& tiles, std::uint8_t floor, std::int32_t cx, std::int32_t cy);

// Builds every chunk of the ranges that the floor's chunk map does not hold yet (an empty chunk is
// stored too, and so never built again). Chunks already present are left as they are.
void make_chunks_present(FloorTileIndex& index, const assets::TileMap& tiles, std::uint8_t floor, ChunkRange cx,
                         ChunkRange cy);

// The session changed the map store's tile at `position`: when its chunk is cached, the copy is
// overwritten, or inserted at its sorted place when the chunk did not hold it. A chunk that is not
// cached is left to be built later from the map store.
void patch_chunk_tile(FloorTileIndex& index, core::Position position, const assets::TileView& tile);

}  // namespace kavra::app
