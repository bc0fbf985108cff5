#pragma once
// The light sources of one floor, collected once per frame for every lit floor, together with
// the tile flags the frame needs to combine the floors into the light grid: which cells of the
// 18 × 14-tile grid around the view have a ground, a floor-changing thing, or (for the first
// floor below ground) a floor-changing thing on the surface floor right above them.
//
// Light positions of all floors share one frame of reference: pixels from the camera floor's
// grid origin, each floor's drawing offset included.

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "app/frame/frame_state.hpp"
#include "assets/dat_file.hpp"

namespace kavra::app {

inline constexpr std::int32_t k_light_grid_columns = 18;
inline constexpr std::int32_t k_light_grid_rows = 14;
inline constexpr std::size_t k_light_grid_cells = k_light_grid_columns * k_light_grid_rows;

struct LightSource {
  float x = 0.0f;  // light centre in pixels from the grid origin (the tile's centre)
  float y = 0.0f;
  float r = 0.0f;  // colour on a 0..255 scale (an index above 215 goes beyond 255)
  float g = 0.0f;
  float b = 0.0f;
  std::uint16_t intensity = 0;  // light level as the data gives it
  friend bool operator==(const LightSource&, const LightSource&) = default;
};

// Cell (column j, row i) is bit i × 18 + j.
using LightCells = std::bitset<k_light_grid_cells>;

struct FloorLightData {
  std::vector<LightSource> lights;
  LightCells ground_cells;        // the tile has a ground
  LightCells floor_change_cells;  // its ground or an item has the floor-change flag
  LightCells surface_cells;       // floor 8 only: the floor-7 tile above has a floor-changing thing
};

// A light colour index of the 6 × 6 × 6 cube as (r, g, b) on a 0..255 scale, unclamped.
std::array<float, 3> light_colour_rgb(std::uint16_t index);

// What the collection reads, lent for one call.
struct LightInputs {
  const assets::DatFile& things;
  const WorldMap& world;
  const FrameState& frame;
};

// The lights and cell flags of floor `floor` for the grid whose camera-floor origin tile is
// (x0, y0). On a floor m floors below the camera floor the grid is shifted by m tiles up and
// left, as that floor is drawn. Order: the player, creatures, map effects, projectiles, then
// the tiles column by column.
FloorLightData floor_light_sources(const LightInputs& in, std::uint8_t floor, std::int32_t x0, std::int32_t y0);
// The same into `out`, which is cleared first; its light list keeps its capacity, so a frame
// that reuses one record per floor allocates nothing once the lists have grown.
void floor_light_sources(const LightInputs& in, std::uint8_t floor, std::int32_t x0, std::int32_t y0,
                         FloorLightData& out);

}  // namespace kavra::app
