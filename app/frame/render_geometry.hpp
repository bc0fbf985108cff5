#pragma once
// The arithmetic of a frame's render passes, apart from any GPU object: where the world view sits
// in the game-view panel and at which integer zoom the world is rendered, which floors are
// prepared and in which order they are drawn, where a missile is in its flight, the light grid's
// placement, and the map-preview floor keys. Plain functions of plain values, so that every rule
// has a table test.
//
// The base view is 480 × 352 world pixels: 15 by 11 tiles of 32 pixels.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/types.hpp"

namespace kavra::app {

inline constexpr float k_base_view_width = 480.0f;
inline constexpr float k_base_view_height = 352.0f;

// The world view inside the game-view panel.
struct ViewGeometry {
  // World pixels of the base view per screen pixel, in [0.1, 8].
  float display_scale = 1.0f;
  // The integer zoom of the world pass, 1 to 8.
  float render_zoom = 1.0f;
  // 480 × zoom by 352 × zoom.
  std::array<std::uint32_t, 2> target_size = {480, 352};
  // Origin x, origin y, width, height in physical surface pixels, centred in the panel.
  std::array<float, 4> view_rect = {0.0f, 0.0f, 480.0f, 352.0f};
  friend bool operator==(const ViewGeometry&, const ViewGeometry&) = default;
};

// The view for a panel given in points (minimum and maximum corner) at `pixels_per_point`.
ViewGeometry view_geometry(std::array<float, 2> panel_min, std::array<float, 2> panel_max, float pixels_per_point);

// The world camera's centre: the glide camera plus half a tile, rounded per axis.
std::array<float, 2> world_camera_centre(std::array<float, 2> camera_centre);

// The pixel offset of floor `floor` drawn while `viewed_floor` is viewed: 32 × (floor − viewed).
float floor_pixel_offset(std::uint8_t floor, std::uint8_t viewed_floor);

// ---------------------------------------------------------------------------------------------
// Missiles
// ---------------------------------------------------------------------------------------------

// 150 × ⁴√(dx² + dy²) milliseconds.
double missile_flight_ms(std::int32_t dx, std::int32_t dy);
// The missile's world-pixel position `elapsed_ms` after its start.
std::array<float, 2> missile_position(core::Position origin, core::Position destination, double elapsed_ms);
// The (pattern x, pattern y) cell of a missile flying in `direction`.
std::array<std::uint32_t, 2> missile_pattern(core::Direction direction);
// The sprite index of one layer, row and column of a missile's pattern cell.
std::size_t missile_sprite_index(std::array<std::uint32_t, 2> pattern, std::uint32_t pattern_width,
                                 std::uint32_t layers, std::uint32_t layer, std::uint32_t height, std::uint32_t row,
                                 std::uint32_t width, std::uint32_t column);

// ---------------------------------------------------------------------------------------------
// Light grid
// ---------------------------------------------------------------------------------------------

inline constexpr std::int32_t k_light_grid_width = 18;
inline constexpr std::int32_t k_light_grid_height = 14;

// The grid's top-left tile: floor(world camera centre ÷ 32) − (8, 6).
std::array<std::int32_t, 2> light_grid_origin(std::array<float, 2> world_camera);
// The floors whose light sources are collected, lowest number first.
std::array<std::uint8_t, 2> light_floor_range(std::uint8_t viewed_floor, std::int8_t roof_cut);
// The world light `seconds` into a fade from `from` to `to` (four seconds long).
std::array<float, 3> faded_light(std::array<float, 3> from, std::array<float, 3> to, double seconds);
// The visible part of the grid in grid texture coordinates: (u0, v0, u1, v1).
std::array<float, 4> light_uv_rect(std::array<float, 2> world_camera, std::array<std::int32_t, 2> origin,
                                   std::array<std::uint32_t, 2> target_size, float render_zoom);

// ---------------------------------------------------------------------------------------------
// Map-preview floor keys
// ---------------------------------------------------------------------------------------------

// PageUp views the floor above (never above 0), PageDown the floor below (never below 15);
// PageUp is applied first.
std::uint8_t preview_floor_after_keys(std::uint8_t viewed_floor, bool page_up, bool page_down);

}  // namespace kavra::app
