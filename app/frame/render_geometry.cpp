/*
 * Computes where the world view, floors, missiles and light of a frame go, from plain values and
 * with no state kept between calls. The view geometry fixes the render target's size and zoom,
 * which light_uv_rect later takes back to find the visible part of the light grid. Floors 0 to 7
 * follow other rules than 8 to 15: the upper ones are limited by the roof cut, the lower ones by a
 * distance of two floors. Tiles measure 32 world pixels throughout.
 */
#include "app/frame/render_geometry.hpp"

#include "app/frame/floor_lists.hpp"

#include <algorithm>
#include <cmath>

namespace kavra::app {

ViewGeometry view_geometry(std::array<float, 2> panel_min, std::array<float, 2> panel_max, float pixels_per_point) {
  const auto or_zero = [](float value) { return std::isnan(value) ? 0.0f : value; };
  const float origin_x = or_zero(panel_min[0] * pixels_per_point);
  const float origin_y = or_zero(panel_min[1] * pixels_per_point);
  const float w = (panel_max[0] - panel_min[0]) * pixels_per_point;
  const float h = (panel_max[1] - panel_min[1]) * pixels_per_point;
  // fmin takes the other ratio when one is not a number, whichever side it is; a panel with no
  // size at all falls to the smallest view.
  float scale = std::fmin(w / k_base_view_width, h / k_base_view_height);
  // Not-a-number is tested first because clamp would pass it through, and the casts to integer
  // sizes below need a real number.
  scale = std::isnan(scale) ? 0.1f : std::clamp(scale, 0.1f, 8.0f);
  // Rounding up renders the world no smaller than it is shown: scale 1.5 gives zoom 2, so a 960 ×
  // 704 target is shrunk to 720 × 528.
  const float zoom = std::clamp(std::ceil(scale), 1.0f, 8.0f);

  ViewGeometry view;
  view.display_scale = scale;
  view.render_zoom = zoom;
  view.target_size = {static_cast<std::uint32_t>(k_base_view_width * zoom),
                      static_cast<std::uint32_t>(k_base_view_height * zoom)};
  // A 1000 × 704 panel gives ratios 2.08 and 2, so scale 2, a 960 × 704 view and bars of 20 pixels
  // left and right.
  const float view_w = std::max(1.0f, std::round(k_base_view_width * scale));
  const float view_h = std::max(1.0f, std::round(k_base_view_height * scale));
  // A side that is not a number has no bars to centre in: the view starts at the panel's corner.
  view.view_rect = {std::round(origin_x + or_zero((w - view_w) / 2.0f)),
                    std::round(origin_y + or_zero((h - view_h) / 2.0f)), view_w, view_h};
  return view;
}

std::array<float, 2> world_camera_centre(std::array<float, 2> camera_centre) {
  return {std::round(camera_centre[0] + 16.0f), std::round(camera_centre[1] + 16.0f)};
}

// Holds at least the floors that floor_draw_lists names for the same floor, so a caller can
// prepare tiles before drawing. Floor 9 gives 9, 8, 10, 11; floor 15 gives 15, 13, 14, as the last
// loop is then empty.
FloorList prepared_floor_list(std::uint8_t z) {
  FloorList floors;
  floors.push_back(z);
  if (z <= 7) {
    for (std::uint8_t f = 0; f <= 7; ++f) {
      if (f != z) floors.push_back(f);
    }
  } else {
    for (int f = std::max(z - 2, 8); f <= z - 1; ++f) floors.push_back(static_cast<std::uint8_t>(f));
    for (int f = z + 1; f <= std::min(z + 2, 15); ++f) floors.push_back(static_cast<std::uint8_t>(f));
  }
  return floors;
}

FloorDrawLists floor_draw_lists(std::uint8_t z, std::int8_t roof_cut) {
  FloorDrawLists order;
  order.viewed = z;
  // The roof cut plays no part down here, and nothing is drawn after the viewed floor. Floor 10
  // gives 8, 9, 12, 11 before it.
  if (z >= 8) {
    for (int f = std::max(z - 2, 8); f <= z - 1; ++f) order.before.push_back(static_cast<std::uint8_t>(f));
    for (int f = std::min(z + 2, 15); f >= z + 1; --f) order.before.push_back(static_cast<std::uint8_t>(f));
  } else {
    // Deepest first, so nearer floors paint over farther ones. Floor 5 with roof cut 3 gives 7, 6
    // before and 4, 3 after; a cut of 5 or more leaves the second list empty.
    for (int f = 7; f >= z + 1; --f) order.before.push_back(static_cast<std::uint8_t>(f));
    for (int f = z - 1; f >= roof_cut && f >= 0; --f) order.after.push_back(static_cast<std::uint8_t>(f));
  }
  return order;
}

float floor_pixel_offset(std::uint8_t floor, std::uint8_t viewed_floor) {
  // Negative for floors above, which have lower numbers: floor 5 seen from floor 7 gives −64.
  return 32.0f * (static_cast<float>(floor) - static_cast<float>(viewed_floor));
}

double missile_flight_ms(std::int32_t dx, std::int32_t dy) {
  // The casts come before the products, so large distances can't overflow 32-bit integers.
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  // Time grows with the square root of the distance: 4 tiles take 300 ms and 16 tiles 600 ms.
  return 150.0 * std::sqrt(distance);
}

std::array<float, 2> missile_position(core::Position origin, core::Position destination, double elapsed_ms) {
  const std::int32_t dx = destination.x - origin.x;
  const std::int32_t dy = destination.y - origin.y;
  const double flight = missile_flight_ms(dx, dy);
  // A missile with equal end points has no flight time and counts as arrived, which avoids
  // dividing by zero. Otherwise progress is held between 0 and 1, so a late frame leaves it on the
  // destination.
  const double progress = flight == 0.0 ? 1.0 : std::min(1.0, std::max(0.0, elapsed_ms) / flight);
  return {static_cast<float>(origin.x * 32.0 + dx * 32.0 * progress),
          static_cast<float>(origin.y * 32.0 + dy * 32.0 * progress)};
}

std::array<std::uint32_t, 2> missile_pattern(core::Direction direction) {
  // The cells form a 3 by 3 compass: x grows to the east, y to the south, and the centre is left
  // for a value not listed.
  switch (direction) {
    case core::Direction::North:
      return {1, 0};
    case core::Direction::East:
      return {2, 1};
    case core::Direction::South:
      return {1, 2};
    case core::Direction::West:
      return {0, 1};
    case core::Direction::NorthEast:
      return {2, 0};
    case core::Direction::SouthEast:
      return {2, 2};
    case core::Direction::SouthWest:
      return {0, 2};
    case core::Direction::NorthWest:
      return {0, 0};
  }
  return {1, 1};
}

std::size_t missile_sprite_index(std::array<std::uint32_t, 2> pattern, std::uint32_t pattern_width,
                                 std::uint32_t layers, std::uint32_t layer, std::uint32_t height, std::uint32_t row,
                                 std::uint32_t width, std::uint32_t column) {
  const std::size_t cell = std::size_t{pattern[1]} * pattern_width + pattern[0];
  // Columns vary fastest, then rows, layers and pattern cells. Cell {2, 1} in a pattern 3 wide is
  // 5; with two layers and a single tile, its layer 1 is at 5 × 2 + 1 = 11.
  return (((cell * layers + layer) * height + row) * width) + column;
}

std::array<std::int32_t, 2> light_grid_origin(std::array<float, 2> world_camera) {
  // Floor, not truncation, keeps negative coordinates in the right tile. The offsets leave the 15
  // by 11 tile view at least half a tile inside the 18 by 14 grid on every side.
  return {static_cast<std::int32_t>(std::floor(world_camera[0] / 32.0f)) - 8,
          static_cast<std::int32_t>(std::floor(world_camera[1] / 32.0f)) - 6};
}

std::array<std::uint8_t, 2> light_floor_range(std::uint8_t z, std::int8_t roof_cut) {
  // A roof cut outside 0 to 7 is clamped, so the range is never reversed.
  if (z <= 7) return {static_cast<std::uint8_t>(std::clamp<int>(roof_cut, 0, 7)), 7};
  return {z, static_cast<std::uint8_t>(std::min(z + 2, 15))};
}

std::array<float, 3> faded_light(std::array<float, 3> from, std::array<float, 3> to, double seconds) {
  // Two seconds give 0.5; past four the result stays at the target colour.
  const float t = static_cast<float>(std::clamp(seconds * 0.25, 0.0, 1.0));
  return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t};
}

std::array<float, 4> light_uv_rect(std::array<float, 2> world_camera, std::array<std::int32_t, 2> origin,
                                   std::array<std::uint32_t, 2> target_size, float render_zoom) {
  // Dividing by the zoom returns to world pixels: 960 / 2 / 2 = 240, the same half width as 480 at
  // zoom 1.
  const float half_x = static_cast<float>(target_size[0]) / 2.0f / render_zoom;
  const float half_y = static_cast<float>(target_size[1]) / 2.0f / render_zoom;
  const float cx = world_camera[0] - static_cast<float>(origin[0]) * 32.0f;
  const float cy = world_camera[1] - static_cast<float>(origin[1]) * 32.0f;
  const float grid_w = 32.0f * k_light_grid_width;
  const float grid_h = 32.0f * k_light_grid_height;
  return {(cx - half_x) / grid_w, (cy - half_y) / grid_h, (cx + half_x) / grid_w, (cy + half_y) / grid_h};
}

std::uint8_t preview_floor_after_keys(std::uint8_t z, bool page_up, bool page_down) {
  // The subtraction is done in int, so floor 0 gives −1 and is held at 0 instead of wrapping to
  // 255. With both keys down floor 7 stays 7, but floor 0 ends at 1.
  if (page_up) z = static_cast<std::uint8_t>(std::max(z - 1, 0));
  if (page_down) z = static_cast<std::uint8_t>(std::min(z + 1, 15));
  return z;
}

}  // namespace kavra::app
