/*
 * Builds the light grid of a frame and writes it out as bytes. build_frame_light_grid fixes the
 * grid's origin, gathers the floors deepest first, blends them into one TintGrid and converts that
 * for the caller. Each floor starts from what the floors below it left in the cells, so the floor
 * order and the steps within a floor both affect the result.
 */
#include "app/frame/light_grid.hpp"

#include <algorithm>
#include <cmath>

#include "app/frame/render_geometry.hpp"

namespace kavra::app {
namespace {

constexpr float k_grid_tile = 32.0f;
constexpr float k_dimming = 0.8f;

bool has(const LightCells& cells, std::size_t i) { return cells.test(i); }

// The cell of a coordinate in pixels: floor(v / 32), 0 for not-a-number; far-away values are held
// where they still miss the grid so that the arithmetic stays in range.
std::int32_t cell_of(float v) {
  if (std::isnan(v)) return 0;
  // floor, not a plain cast, so that -5 pixels falls in cell -1; truncation would put it in cell
  // 0, inside the grid.
  const float cell = std::floor(v / k_grid_tile);
  return static_cast<std::int32_t>(std::clamp(cell, -1.0e6f, 1.0e6f));
}

void apply_light(TintGrid& grid, const LightSource& light, const LightCells& ground) {
  const std::int32_t radius = light.intensity;
  if (radius == 0) return;
  const std::int32_t column = cell_of(light.x);
  const std::int32_t row = cell_of(light.y);
  // The light reaches radius - 1 cells each way, cut to the grid: intensity 3 in row 5 covers rows
  // 3 to 7. A light wholly outside can leave an empty range, and the loops then do nothing.
  const std::int32_t top = std::max(0, row - radius + 1);
  const std::int32_t bottom = std::min(k_light_grid_rows - 1, row + radius - 1);
  const std::int32_t left = std::max(0, column - radius + 1);
  const std::int32_t right = std::min(k_light_grid_columns - 1, column + radius - 1);
  const std::array<float, 3> colour = {light.r, light.g, light.b};
  for (std::int32_t r = top; r <= bottom; ++r) {
    for (std::int32_t c = left; c <= right; ++c) {
      const auto i = static_cast<std::size_t>(r * k_light_grid_columns + c);
      const float dx = static_cast<float>(c) * k_grid_tile + 16.0f - light.x;
      const float dy = static_cast<float>(r) * k_grid_tile + 16.0f - light.y;
      // Fades with the distance to the cell's centre. Intensity 3 gives 96 / 160 = 0.6 at its own
      // centre and (96 - 32) / 160 = 0.4 one cell along. Above intensity 5 it can exceed 1, and in
      // far corners it can be negative; the clamp below handles both.
      float strength = (static_cast<float>(radius) * k_grid_tile - std::sqrt(dx * dx + dy * dy)) / 160.0f;
      if (!has(ground, i)) strength *= k_dimming;
      for (std::size_t ch = 0; ch < 3; ++ch) {
        const float lit = strength * colour[ch];
        if (std::isnan(lit)) continue;
        // Lights do not add up: the brightest wins in each channel, so 100 and 150 give 150 in
        // whichever order they come.
        grid[i][ch] = std::max(grid[i][ch], std::clamp(lit, 0.0f, 255.0f));
      }
    }
  }
}

}  // namespace

TintGrid build_tile_tint_grid(std::span<const FloorLightInput> floors, std::array<float, 3> ambient,
                              std::array<float, 3> world_light) {
  TintGrid grid;
  grid.fill(ambient);
  bool first = true;
  for (const FloorLightInput& floor : floors) {
    const FloorLightData& data = floor.data;
    if (first) {
      for (std::size_t i = 0; i < k_light_grid_cells; ++i) {
        if (has(data.surface_cells, i)) grid[i] = world_light;
      }
    } else {
      // Dims what has come up from below before this floor adds anything. The deepest floor never
      // gets here, as nothing lies beneath it.
      if (floor.is_player_floor) {
        for (auto& cell : grid) {
          for (float& ch : cell) ch *= k_dimming;
        }
      }
      for (std::size_t i = 0; i < k_light_grid_cells; ++i) {
        if (has(data.ground_cells, i)) {
          if (has(data.floor_change_cells, i)) {
            for (std::size_t ch = 0; ch < 3; ++ch) {
              // A floor-change cell passes on 0.8 of the light below, but no less than ambient:
              // with ambient 40, 200 becomes 160 and 30 becomes 40. On the player's floor the
              // dimming above applies as well, so 200 becomes 160 and then 128.
              const float through = k_dimming * grid[i][ch];
              grid[i][ch] = std::isnan(through) ? ambient[ch] : std::max(ambient[ch], through);
            }
          } else {
            // Other ground blocks the light from below completely. Cells without ground keep it.
            grid[i] = ambient;
          }
        }
        if (has(data.surface_cells, i)) grid[i] = world_light;
      }
    }
    // Comes after the resets above, which would otherwise wipe out this floor's own lights.
    for (const LightSource& light : data.lights) apply_light(grid, light, data.ground_cells);
    first = false;
  }
  return grid;
}

void write_light_grid_bytes(const TintGrid& grid, std::span<std::uint8_t> out) {
  // A last cell that does not fit whole is left unwritten.
  const std::size_t cells = std::min(grid.size(), out.size() / 4);
  for (std::size_t i = 0; i < cells; ++i) {
    for (std::size_t ch = 0; ch < 3; ++ch) {
      const float v = grid[i][ch];
      out[i * 4 + ch] = std::isnan(v) ? 0 : static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    out[i * 4 + 3] = 255;
  }
}

void collect_light_floors(const LightInputs& in, std::array<std::int32_t, 2> origin, std::array<std::uint8_t, 2> range,
                          std::vector<FloorLightInput>& out) {
  // Both ends count, and a reversed range gives no floors. A range of 5 to 7 gives 3 records, for
  // floors 7, 6 and 5 in that order.
  const std::size_t count = range[1] >= range[0] ? std::size_t{range[1]} - range[0] + 1 : 0;
  out.resize(count);
  const auto player_floor = in.frame.player.position.z;
  for (std::size_t k = 0; k < count; ++k) {
    const auto floor = static_cast<std::uint8_t>(range[1] - k);
    floor_light_sources(in, floor, origin[0], origin[1], out[k].data);
    out[k].is_player_floor = player_floor == floor;
  }
}

std::array<float, 4> build_frame_light_grid(const LightInputs& in, const LightGridView& view,
                                            std::vector<FloorLightInput>& floors, std::span<std::uint8_t> grid_bytes) {
  const std::array<std::int32_t, 2> origin = light_grid_origin(view.world_camera);
  collect_light_floors(in, origin, light_floor_range(view.viewed_floor, view.roof_cut), floors);
  const std::array<float, 3> world_light = faded_light(view.fade_from, view.fade_to, view.fade_seconds);
  // Beyond floor 7 the ambient is black, so cells there are lit by light sources and surface cells
  // alone.
  const std::array<float, 3> ambient = view.viewed_floor <= 7 ? world_light : std::array<float, 3>{0.0f, 0.0f, 0.0f};
  write_light_grid_bytes(build_tile_tint_grid(floors, ambient, world_light), grid_bytes);
  // Takes the same origin the floors were collected with; another one would shift the light
  // against the world.
  return light_uv_rect(view.world_camera, origin, view.target_size, view.render_zoom);
}

}  // namespace kavra::app
