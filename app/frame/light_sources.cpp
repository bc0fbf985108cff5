/*
 * Gathers the light sources of one floor and marks which cells of the view grid hold ground or
 * floor-changing things. The grid is first moved to the tiles of the requested floor. Player,
 * creatures, effects, projectiles and tiles then pass their lights through one LightList, which
 * turns world pixels into pixels from the camera floor's grid origin. The cell flags are set in
 * the two tile passes at the end, through cell_index, so the bitsets share one numbering.
 */
#include "app/frame/light_sources.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/fatal.hpp"
#include "core/text.hpp"

namespace kavra::app {
namespace {

constexpr float k_tile = 32.0f;

// The thing type's light when it has one of non-zero intensity.
std::optional<assets::ThingLight> lit(const assets::ThingType* type) {
  if (type == nullptr) return std::nullopt;
  const std::optional<assets::ThingLight> light = type->light();
  // A light of level 0 counts as no light, so callers need no intensity check of their own.
  if (!light || light->level == 0) return std::nullopt;
  return light;
}

// Appends lights with the floor offset and the grid origin applied.
class LightList {
 public:
  // The 16 moves a tile's corner to its centre. With offset 0 and x0 = 100, tile x = 102 has its
  // corner at 3264 and lands at 3264 + 16 - 3200 = 80, the middle of column 2.
  LightList(std::vector<LightSource>& out, float offset, std::int32_t x0, std::int32_t y0)
      : out_(out),
        shift_x_(offset + 16.0f - k_tile * static_cast<float>(x0)),
        shift_y_(offset + 16.0f - k_tile * static_cast<float>(y0)) {}

  void add(std::array<float, 2> p, const std::array<float, 3>& rgb, std::uint16_t intensity) {
    out_.push_back({p[0] + shift_x_, p[1] + shift_y_, rgb[0], rgb[1], rgb[2], intensity});
  }
  void add(std::array<float, 2> p, const assets::ThingLight& light) {
    add(p, light_colour_rgb(light.color), light.level);
  }

 private:
  // Borrowed: the vector must outlive this object.
  std::vector<LightSource>& out_;
  float shift_x_;
  float shift_y_;
};

std::array<float, 2> tile_corner(std::int32_t x, std::int32_t y) {
  return {k_tile * static_cast<float>(x), k_tile * static_cast<float>(y)};
}

bool changes_floor(const assets::DatFile& things, std::uint16_t id) {
  const assets::ThingType* type = things.item(id);
  return type != nullptr && type->floor_change;
}

// Row-major bit number: column 2 of row 3 is 3 × 18 + 2 = 56, and the last cell is 251. A cell
// outside the grid is a broken caller, so it ends in a fatal error instead of setting another
// cell's bit.
std::size_t cell_index(std::int32_t column, std::int32_t row) {
  if (column < 0 || column >= k_light_grid_columns || row < 0 || row >= k_light_grid_rows) {
    core::fatal(fmt::format("light grid cell ({}, {}) is outside the {} x {} grid", column, row, k_light_grid_columns,
                            k_light_grid_rows));
  }
  return static_cast<std::size_t>(row * k_light_grid_columns + column);
}

}  // namespace

// Splits the index into base-6 digits, red highest, each worth 51. Index 215 has digits 5, 5, 5
// and gives white (255, 255, 255); index 216 gives red 6 × 51 = 306, since red is not wrapped.
std::array<float, 3> light_colour_rgb(std::uint16_t index) {
  const float c = index;
  return {std::floor(c / 36.0f) * 51.0f, std::fmod(std::floor(c / 6.0f), 6.0f) * 51.0f, std::fmod(c, 6.0f) * 51.0f};
}

FloorLightData floor_light_sources(const LightInputs& in, std::uint8_t floor, std::int32_t x0, std::int32_t y0) {
  FloorLightData data;
  floor_light_sources(in, floor, x0, y0, data);
  return data;
}

void floor_light_sources(const LightInputs& in, std::uint8_t floor, std::int32_t x0, std::int32_t y0,
                         FloorLightData& data) {
  const FrameState& frame = in.frame;
  const assets::DatFile& things = in.things;
  // The record may still hold the previous frame, and the code below only sets bits, so stale
  // flags would survive without these resets.
  data.lights.clear();
  data.ground_cells.reset();
  data.floor_change_cells.reset();
  data.surface_cells.reset();

  // One tile of shift for each floor below the camera. With the camera on 7 and floor 8, offset is
  // 32 and m is 1, so the grid starts at tile x0 - 1; that tile's light lands at -32 + 32 + 16 =
  // 16, the centre of column 0.
  const float offset = k_tile * (static_cast<float>(floor) - static_cast<float>(frame.camera_floor));
  const std::int32_t m = core::saturating_cast<std::int32_t>(std::round(offset / k_tile));
  // The floor's grid, in its own tiles.
  const std::int64_t left = std::int64_t{x0} - m;
  const std::int64_t top = std::int64_t{y0} - m;
  // The bounds are 64-bit, so a view near the edge of the 32-bit range cannot wrap.
  const auto in_grid = [&](std::int64_t x, std::int64_t y) {
    return x >= left && x < left + k_light_grid_columns && y >= top && y < top + k_light_grid_rows;
  };
  LightList lights(data.lights, offset, x0, y0);

  // The player.
  const PlayerState& player = frame.player;
  if (player.position.z == floor && !player.dead) {
    if (player.light_level != 0)
      lights.add(player.camera_centre, light_colour_rgb(player.light_colour), player.light_level);
    // A weak or missing own light is backed by a white one of intensity 2. Level 0 gives only this
    // light, level 1 gives both, and level 2 or more only the player's own.
    if (player.light_level <= 1) lights.add(player.camera_centre, {255.0f, 255.0f, 255.0f}, 2);
  }

  // Creatures standing inside the grid.
  for (const auto& [id, creature] : in.world.creatures) {
    const core::Position& at = creature.position;
    // The grid test uses the creature's tile, even when a running step places its light elsewhere.
    if (at.z != floor || !in_grid(at.x, at.y)) continue;
    std::array<float, 2> p = tile_corner(at.x, at.y);
    // A creature in mid-step carries its light along the glide, rounded to whole pixels: from 3200
    // to 3232 at progress 0.3 is 3209.6, so 3210.
    if (const auto step = frame.creature_anims.find(id); step != frame.creature_anims.end()) {
      const StepAnimation& glide = step->second;
      const float progress = step_progress(glide, frame.now);
      p = {std::round(glide.from[0] + (glide.to[0] - glide.from[0]) * progress),
           std::round(glide.from[1] + (glide.to[1] - glide.from[1]) * progress)};
    }
    if (creature.light_level != 0) lights.add(p, light_colour_rgb(creature.light_colour), creature.light_level);
    // An outfit shown as an item adds that item's light to the creature's own, so one creature can
    // give two entries.
    if (creature.outfit.shows_item && creature.outfit.item_look >= assets::k_first_item_id) {
      if (const std::optional<assets::ThingLight> light = lit(things.item(creature.outfit.item_look)))
        lights.add(p, *light);
    }
  }

  // Map effects anywhere on the floor.
  for (const MapEffect& effect : frame.map_effects) {
    if (effect.position.z != floor) continue;
    if (const std::optional<assets::ThingLight> light = lit(things.effect(effect.effect_id))) {
      lights.add(tile_corner(effect.position.x, effect.position.y), *light);
    }
  }

  // Projectiles in flight: the flight takes √(distance in tiles) × 150 ms, whole milliseconds.
  for (const Projectile& shot : frame.projectiles) {
    if (shot.floor != floor) continue;
    const std::optional<assets::ThingLight> light = lit(things.missile(shot.missile_id));
    if (!light) continue;
    // Subtracting as doubles keeps far-apart tiles from overflowing. A shot over 4 tiles flies √4
    // × 150 = 300 ms, so 75 ms after its start t is 0.25 and the light is one tile along.
    const double dx = static_cast<double>(shot.to_x) - shot.from_x;
    const double dy = static_cast<double>(shot.to_y) - shot.from_y;
    const double flight_ms = std::trunc(std::sqrt(std::sqrt(dx * dx + dy * dy)) * 150.0);
    // A shot whose flight rounds to 0 ms stays at its target, which also avoids dividing by zero.
    double t = 1.0;
    if (flight_ms > 0.0) {
      // A start later than now counts as no time elapsed, so the light waits at the source; the
      // cap at 1 holds an overdue shot at its target.
      const double elapsed_ms =
          frame.now > shot.start ? std::chrono::duration<double, std::milli>(frame.now - shot.start).count() : 0.0;
      t = std::min(1.0, elapsed_ms / flight_ms);
    }
    lights.add(
        {static_cast<float>((shot.from_x + dx * t) * k_tile), static_cast<float>((shot.from_y + dy * t) * k_tile)},
        *light);
  }

  // Tiles of the grid, column by column, each column top to bottom: the runs of each column's
  // tiles in the chunks it crosses, in the chunks' order.
  if (const auto index = frame.floor_tiles.find(floor); index != frame.floor_tiles.end()) {
    const FloorChunks& chunks = index->second;
    // Clamped to 32 bits so that the casts of y_first and of the chunk rows below lose nothing.
    const std::int64_t y_first = std::max<std::int64_t>(top, INT32_MIN);
    const std::int64_t y_last = std::min<std::int64_t>(top + k_light_grid_rows - 1, INT32_MAX);
    for (std::int32_t column = 0; column < k_light_grid_columns; ++column) {
      const std::int64_t x = left + column;
      if (x < INT32_MIN || x > INT32_MAX || y_first > y_last) continue;
      const auto x32 = static_cast<std::int32_t>(x);
      // The shift divides by 32 rounding down, for negative tiles too. Rows 60 to 73 cross chunk
      // rows 1 and 2.
      for (std::int64_t cy = y_first >> 5; cy <= (y_last >> 5); ++cy) {
        const auto chunk = chunks.find(ChunkKey{x32 >> 5, static_cast<std::int32_t>(cy)});
        if (chunk == chunks.end()) continue;
        const ChunkTiles& tiles = chunk->second;
        // Chunks are sorted by x then y, so a binary search finds the column's first tile at or
        // below y_first, and the run ends where x changes or y passes y_last.
        auto it = std::partition_point(tiles.begin(), tiles.end(), [&](const IndexedTile& t) {
          return tile_before(t, x32, static_cast<std::int32_t>(y_first));
        });
        const IndexedTile* previous = nullptr;
        for (; it != tiles.end() && it->position.x == x32 && it->position.y <= y_last; ++it) {
          const IndexedTile& tile = *it;
          // A position held twice counts once, as a lookup finds only the first.
          if (previous != nullptr && previous->position.y == tile.position.y) continue;
          previous = &tile;
          const std::size_t k = cell_index(column, static_cast<std::int32_t>(tile.position.y - top));
          if (tile.ground) data.ground_cells.set(k);
          // Handles one thing of the tile. Unknown ids are skipped, and each luminous thing adds
          // its own entry, so a tile can give several lights at one point.
          const auto visit = [&](std::uint16_t id) {
            const assets::ThingType* type = things.item(id);
            if (type == nullptr) return;
            if (type->floor_change) data.floor_change_cells.set(k);
            if (const std::optional<assets::ThingLight> light = lit(type)) {
              lights.add(tile_corner(tile.position.x, tile.position.y), *light);
            }
          };
          if (tile.ground) visit(*tile.ground);
          for (const TileItem& item : tile.items) visit(item.item_id);
        }
      }
    }
  }

  // The first floor below ground: floor-changing things on the surface right above.
  if (floor == 8) {
    // Reads the floor 7 tiles at the same x and y as this floor's cells, so bit k here and bit k
    // of the other flags mean the same column and row. On other floors surface_cells stays empty.
    for (std::int32_t row = 0; row < k_light_grid_rows; ++row) {
      for (std::int32_t column = 0; column < k_light_grid_columns; ++column) {
        const std::int64_t x = left + column;
        const std::int64_t y = top + row;
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
        const assets::TileRef above = in.world.tile_at({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), 7});
        if (above == nullptr) continue;
        bool stairs = above->ground && changes_floor(things, *above->ground);
        for (const assets::TileItem& item : above->items) stairs = stairs || changes_floor(things, item.item_id);
        if (stairs) data.surface_cells.set(cell_index(column, row));
      }
    }
  }
}

}  // namespace kavra::app
