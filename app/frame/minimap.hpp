#pragma once
// The minimap: one floor of the world map as one coloured square per tile.
//
// Per floor, the squares are built the first time the floor is needed and kept current as world
// map tiles change: as a list of flat-quad instances, or, for a floor whose list the flat-quad
// pipeline would keep as a picture anyway (a large compact floor), as one byte per tile of their
// rectangle. The frame bakes the shown floor's squares into the minimap texture with the flat-quad
// pipeline and shows a quarter of that texture in the widget; the conversions below map between
// widget points and tiles at the current zoom.
//
// Zoom: at level 0 the widget shows one tile per widget pixel, each level up doubles that, and
// zooming out stops once the whole floor fits (the floor's fit scale). The baked texture spans
// 512 ÷ s world pixels around its origin; the widget shows half of it in each direction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"
#include "render/flat_pipeline.hpp"

namespace kavra::app {

using MinimapRgb = std::array<float, 3>;  // 0..1

// The squares of a floor as a grid over the rectangle of their tiles (render::flat_picture_fits
// holds for it): one code per tile, column by column (x outer, y inner: the list's order).
struct MinimapGrid {
  std::array<std::int32_t, 2> first_tile = {0, 0};
  std::array<std::uint32_t, 2> tiles = {0, 0};  // across, down
  // 0 no square, 1 to 216 the colour index (216 for any from 216 on), k_minimap_grey_code a tile
  // that lost its colour.
  std::vector<std::uint8_t> codes;
  std::size_t squares = 0;                    // the codes that are not 0
  std::vector<std::uint32_t> column_squares;  // of them, per column
};

inline constexpr std::uint8_t k_minimap_grey_code = 217;

struct MinimapFloor {
  // One square per tile with a colour (and per tile that lost it), sorted by tile x, then y;
  // world_pos (32·x, 32·y), tint (r, g, b, 1). Empty while the floor is kept as a grid.
  std::vector<render::FlatInstance> instances;
  // The same squares, kept so instead of the list when their list would be drawn as a picture.
  std::optional<MinimapGrid> grid;
  // The smallest zoom scale: the one at which the whole floor fits the view.
  float fit_scale = 1.0f;
  // The list changed since it was last uploaded.
  bool dirty = true;
};

// Floor → its squares; an entry is made once per floor and never removed.
using MinimapCache = std::unordered_map<std::uint8_t, MinimapFloor>;

// The frame's minimap view state, read here (update_minimap_tile clears baked_floor).
struct MinimapView {
  std::uint8_t floor = 7;         // the floor the minimap shows
  std::uint8_t camera_floor = 7;  // the floor the view follows
  std::int32_t zoom_level = 0;
  float widget_side = 0.0f;                            // pixels
  std::array<float, 2> texture_origin = {0.0f, 0.0f};  // world pixels at the baked texture's centre
  std::array<float, 2> pan = {0.0f, 0.0f};             // world pixels
  std::array<float, 2> camera_centre = {0.0f, 0.0f};   // world pixels of the player's glide position
  std::optional<std::uint8_t> uploaded_floor;          // whose squares are in the flat-quad instance buffer
  std::optional<std::uint8_t> baked_floor;             // whose texture is up to date
};

// Where the colours come from: the world map's tiles, the item thing types and the item
// augment's minimap colour overrides (item id → colour index).
struct MinimapSources {
  const assets::TileMap& tiles;
  const assets::DatFile& things;
  const std::unordered_map<std::uint16_t, std::uint16_t>& colour_overrides;
};

// The grey of a square whose tile lost its colour: the minimap pass's clear colour.
inline constexpr MinimapRgb k_minimap_background = {0.05f, 0.05f, 0.05f};

// A colour index as RGB: 0 and 216 up black, 30 a light green, else the 6 × 6 × 6 colour cube.
MinimapRgb minimap_index_rgb(std::uint16_t index);

// The tile's colour: the ground's unless an item of a higher or equal class (on-top over
// on-bottom over ground-like) has one; the last of equal class wins. None when nothing has one.
std::optional<MinimapRgb> minimap_tile_colour(const MinimapSources& sources, const assets::TileView& tile);

// Builds the floor's squares unless the cache has them.
void ensure_minimap_floor(MinimapCache& cache, const MinimapSources& sources, std::uint8_t floor);

// How many squares the floor has, in either form.
std::size_t minimap_square_count(const MinimapFloor& floor);

// The picture form of a grid's squares: what render::flat_picture_of gives for their list.
render::FlatPicture minimap_grid_picture(const MinimapGrid& grid);

// Writes one square into the flat-quad pipeline's instance buffer in place (index, square).
using MinimapInstanceWriter = std::function<void(std::uint32_t, const render::FlatInstance&)>;

// Brings the square of `position` in line with the world map after its tile changed. When the
// floor is the uploaded one, a changed square goes straight to the GPU through `write_in_place`
// (FlatQuadPipeline::write_instance, with its place in the list's order) instead of dirtying the
// floor. A grid that a new square would take beyond what a picture holds becomes a list.
void update_minimap_tile(MinimapCache& cache, MinimapView& view, const MinimapSources& sources, core::Position position,
                         const MinimapInstanceWriter& write_in_place);

// The zoom scale s for a floor's fit scale.
float minimap_zoom_scale(const MinimapView& view, float fit_scale);

// The widget point's tile on the camera floor; none only when the minimap floor has no entry
// after ensure_minimap_floor.
std::optional<core::Position> minimap_point_to_tile(MinimapCache& cache, const MinimapView& view,
                                                    const MinimapSources& sources, std::array<float, 2> point);

// The widget point of the tile's centre on the minimap floor; none when it lies outside the
// widget or the floor has no entry.
std::optional<std::array<float, 2>> minimap_tile_to_point(const MinimapCache& cache, const MinimapView& view,
                                                          std::int32_t x, std::int32_t y);

}  // namespace kavra::app
