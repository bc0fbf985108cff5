#pragma once
// The frame's picture of the world beyond the map store: what the frame handler keeps up to date
// from the network events and the clock, and what the draw lists (app/world_draw_list,
// app/creature_draw_list) and the light sources read each frame.
//
// Plain records, owned by the frame handler (main thread only), read-only for everybody else.
// Nothing here draws or talks to the network.
//
// Sections:
//   [SECTION] Clock and step animations
//   [SECTION] Floor tile index
//   [SECTION] Effects, projectiles and the player
//   [SECTION] FrameState

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "assets/world_map.hpp"
#include "core/types.hpp"
#include "net/model.hpp"

namespace kavra::app {

// The client's map store with the session's creature records: every tile of the world map and
// every known creature except the player (kept current from the creature snapshots).
using WorldMap = assets::BasicWorldMap<net::CreatureInfo>;

// ---------------------------------------------------------------------------------------------
// [SECTION] Clock and step animations
// ---------------------------------------------------------------------------------------------

// The application clock. Animation phases count from FrameState::clock_start.
using Clock = std::chrono::steady_clock;

// A step direction byte meaning "no direction".
inline constexpr std::uint8_t k_no_step_direction = 255;

// One running walk glide between two tiles, in pixels.
struct StepAnimation {
  Clock::time_point start;
  Clock::duration duration{};
  std::array<float, 2> from = {0.0f, 0.0f};
  std::array<float, 2> to = {0.0f, 0.0f};
  // A core::Direction code, or k_no_step_direction.
  std::uint8_t direction = k_no_step_direction;
};

// How far the glide has come at `now`: elapsed ÷ D, D being the duration, or 2/5 of it for a
// diagonal step (direction 4 to 7), and never below 2^-23 s; `clamped` stops at 1, `raw` runs on.
// Before the start both are 0.
struct StepProgress {
  float clamped = 0.0f;
  float raw = 0.0f;
};
inline StepProgress step_progress_of(const StepAnimation& step, Clock::time_point now) {
  const double elapsed = now > step.start ? std::chrono::duration<double>(now - step.start).count() : 0.0;
  double divisor = std::chrono::duration<double>(step.duration).count();
  // Scaling in floating point: a duration too large to scale cannot arise here.
  if (step.direction >= 4 && step.direction <= 7) divisor *= 2.0 / 5.0;
  divisor = std::max(divisor, 1.0 / 8388608.0);
  const double raw = elapsed / divisor;
  return {static_cast<float>(std::min(1.0, raw)), static_cast<float>(raw)};
}
inline float step_progress(const StepAnimation& step, Clock::time_point now) {
  return step_progress_of(step, now).clamped;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Floor tile index
// ---------------------------------------------------------------------------------------------

// The items of a tile as the index keeps them (the map store's and the session's record).
using TileItem = assets::TileItem;

// One tile of the index: its ground and its item stack in stack order.
struct IndexedTile {
  core::Position position;
  std::optional<std::uint16_t> ground;
  std::vector<TileItem> items;
  // The map tile's further value (how many items at the front are always-on-top), copied as is.
  std::uint16_t top_count = 0;
};

// A 32 x 32-tile chunk of a floor: (x >> 5, y >> 5), arithmetic shifts.
struct ChunkKey {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ChunkKey&, const ChunkKey&) = default;
};

constexpr ChunkKey chunk_of(std::int32_t x, std::int32_t y) { return {x >> 5, y >> 5}; }

struct ChunkKeyHash {
  std::size_t operator()(const ChunkKey& key) const noexcept {
    const std::uint64_t packed =
        (std::uint64_t{static_cast<std::uint32_t>(key.x)} << 32) | static_cast<std::uint32_t>(key.y);
    return std::hash<std::uint64_t>{}(packed);
  }
};

// The tiles of one chunk, sorted ascending by (x, y).
using ChunkTiles = std::vector<IndexedTile>;
using FloorChunks = std::unordered_map<ChunkKey, ChunkTiles, ChunkKeyHash>;
// Floor (byte) -> its chunks. A floor or chunk that is absent holds no tiles.
using FloorTileIndex = std::unordered_map<std::uint8_t, FloorChunks>;

// The order of tiles inside a chunk.
inline bool tile_before(const IndexedTile& tile, std::int32_t x, std::int32_t y) {
  return tile.position.x < x || (tile.position.x == x && tile.position.y < y);
}

// The indexed tile at exactly (x, y) of a floor, or null.
inline const IndexedTile* find_indexed_tile(const FloorTileIndex& index, core::Position position) {
  const auto floor = index.find(static_cast<std::uint8_t>(position.z));
  if (floor == index.end()) return nullptr;
  const auto chunk = floor->second.find(chunk_of(position.x, position.y));
  if (chunk == floor->second.end()) return nullptr;
  const ChunkTiles& tiles = chunk->second;
  const auto it = std::lower_bound(tiles.begin(), tiles.end(), position,
                                   [](const IndexedTile& t, core::Position p) { return tile_before(t, p.x, p.y); });
  if (it == tiles.end() || it->position.x != position.x || it->position.y != position.y) return nullptr;
  return &*it;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Effects, projectiles and the player
// ---------------------------------------------------------------------------------------------

// A map effect playing on a tile; the frame drops it when its animation is over.
struct MapEffect {
  Clock::time_point start;
  core::Position position;
  std::uint8_t effect_id = 0;
};

// A missile in flight from one tile to another on one floor.
struct Projectile {
  Clock::time_point start;
  std::int32_t from_x = 0;
  std::int32_t from_y = 0;
  std::uint8_t floor = 0;
  std::int32_t to_x = 0;
  std::int32_t to_y = 0;
  std::uint8_t missile_id = 0;
};

// An outfit as the player's own look: a look type and the colour word (head in the lowest byte,
// then body, legs, feet).
struct PlayerOutfit {
  std::uint16_t look_type = 0;
  std::uint32_t colours = 0;
  friend bool operator==(const PlayerOutfit&, const PlayerOutfit&) = default;
};

struct PlayerState {
  core::Position position;
  bool dead = false;
  bool invisible = false;
  core::Direction direction = core::Direction::South;
  std::optional<StepAnimation> walk;
  // The player's glide position in pixels: the point the camera follows.
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
  std::uint8_t light_level = 0;
  std::uint8_t light_colour = 0;
  // The outfit the server last reported.
  PlayerOutfit outfit;
  // The outfit picked in the outfit window, until the server confirms it.
  std::optional<PlayerOutfit> pending_outfit;
};

// A creature square's colour: 8-bit sRGB channels with premultiplied alpha (r, g, b, a).
using SquareColour = std::array<std::uint8_t, 4>;

// ---------------------------------------------------------------------------------------------
// [SECTION] FrameState
// ---------------------------------------------------------------------------------------------

struct FrameState {
  // The tiles the world is drawn from: the world map overlaid with the server's map messages.
  FloorTileIndex floor_tiles;
  // Creature id -> its running walk glide.
  std::unordered_map<std::uint32_t, StepAnimation> creature_anims;
  // Creature id -> the colour of the square the server framed it with.
  std::unordered_map<std::uint32_t, SquareColour> creature_squares;
  std::vector<MapEffect> map_effects;
  std::vector<Projectile> projectiles;
  PlayerState player;
  // The floor the view follows (the player's floor).
  std::uint8_t camera_floor = 7;
  // The highest floor above the player that may be drawn, from the frame's own scan.
  std::int8_t floor_cut_off = 0;
  // The application clock's start, from which the animation phases are counted.
  Clock::time_point clock_start;
  // The instant the current frame is drawn at; set once at the start of each frame so that the
  // whole frame reads one clock (and tests can set it).
  Clock::time_point now;

  // Whole milliseconds of the application clock at `now` (0 before the start).
  std::uint64_t clock_ms() const {
    if (now <= clock_start) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - clock_start).count());
  }
};

}  // namespace kavra::app
