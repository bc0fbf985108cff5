#pragma once
// The per-tile light grid of the view: one colour per cell of the 18 × 14-tile grid around the
// player, combined floor by floor from the deepest lit floor upwards out of an ambient colour,
// the world light and every floor's light sources. The light pass darkens the world with it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/frame/light_sources.hpp"

namespace kavra::app {

// One lit floor of the grid: its lights and cell flags (ground; `floor_change_cells` lets the
// light of the floor below through; `surface_cells` takes the world light), and whether the
// player stands on it.
struct FloorLightInput {
  FloorLightData data;
  bool is_player_floor = false;
};

// Red, green and blue of every cell on a 0..255 scale; cell index = row × 18 + column.
using TintGrid = std::array<std::array<float, 3>, k_light_grid_cells>;

// The grid from `floors`, ordered from the deepest floor to the highest. Pure: each call starts
// from its inputs alone.
TintGrid build_tile_tint_grid(std::span<const FloorLightInput> floors, std::array<float, 3> ambient,
                              std::array<float, 3> world_light);

// Writes the grid as 4 bytes a cell (red, green, blue clamped to 0..255 and truncated, then 255),
// at most as many cells as `out` holds whole.
void write_light_grid_bytes(const TintGrid& grid, std::span<std::uint8_t> out);

// The records of floors `range[1]` down to `range[0]` (deepest first) for the grid whose camera-
// floor origin tile is `origin`; `out` is resized and its records reused.
void collect_light_floors(const LightInputs& in, std::array<std::int32_t, 2> origin, std::array<std::uint8_t, 2> range,
                          std::vector<FloorLightInput>& out);

// What the frame's light grid step reads besides the light sources.
struct LightGridView {
  std::array<float, 2> world_camera = {0.0f, 0.0f};  // world camera centre in world pixels
  std::uint8_t viewed_floor = 7;
  std::int8_t roof_cut = 7;
  // The world light's fade: from, to, and the seconds since it began.
  std::array<float, 3> fade_from = {255.0f, 255.0f, 255.0f};
  std::array<float, 3> fade_to = {255.0f, 255.0f, 255.0f};
  double fade_seconds = 0.0;
  std::array<std::uint32_t, 2> target_size = {480, 352};
  float render_zoom = 1.0f;
};

// The frame's light grid: collects the lit floors into `floors` (reused), builds the grid and
// writes it into `grid_bytes`; answers the visible part of the grid as (u0, v0, u1, v1).
std::array<float, 4> build_frame_light_grid(const LightInputs& in, const LightGridView& view,
                                            std::vector<FloorLightInput>& floors, std::span<std::uint8_t> grid_bytes);

}  // namespace kavra::app
