/*
 * Builds and caches coloured squares for the tiles of each floor asked for, and converts between
 * widget points and tiles. ensure_minimap_floor makes a floor once, as a grid of one-byte codes
 * where the picture can hold it, else as a list of records. update_minimap_tile then changes
 * single squares in whichever form the floor has. Both forms order squares by x, then y, so a
 * square's place is the same number in either. The point conversions share one scale and camera
 * coordinate, so they have to change together.
 */
#include "app/frame/minimap.hpp"

#include <algorithm>
#include <cmath>

#include "app/frame/frame_collections.hpp"
#include "core/text.hpp"

namespace kavra::app {
namespace {

constexpr float k_tile = 32.0f;
constexpr float k_texture_span = 512.0f;  // world pixels of the baked texture at scale 1

// The colour index of an id: its thing type's, else the augment's override, else none.
std::optional<std::uint16_t> id_colour(const MinimapSources& sources, std::uint16_t id) {
  // Returned even when it is 0, which callers take as no colour, so a thing type's 0 also shuts
  // out the override.
  if (const assets::ThingType* type = sources.things.item(id); type != nullptr && type->minimap_color()) {
    return *type->minimap_color();
  }
  if (const auto it = sources.colour_overrides.find(id); it != sources.colour_overrides.end()) return it->second;
  return std::nullopt;
}

// 2 on-top, 1 on-bottom, 0 ground-like (has a ground speed), 3 anything else.
int item_class(const MinimapSources& sources, std::uint16_t id) {
  // An id without a thing type is class 3 and is skipped among a tile's items, so an override for
  // such an id shows only when it is the tile's ground.
  const assets::ThingType* type = sources.things.item(id);
  if (type == nullptr) return 3;
  if (type->on_top) return 2;
  if (type->on_bottom) return 1;
  if (type->ground_speed()) return 0;
  return 3;
}

// Compared by x, then y, the order of the record lists that the binary searches rely on.
struct TileXY {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend auto operator<=>(const TileXY&, const TileXY&) = default;
};

TileXY instance_tile(const render::FlatInstance& instance) {
  return {core::saturating_cast<std::int32_t>(static_cast<double>(instance.world_pos[0]) / k_tile),
          core::saturating_cast<std::int32_t>(static_cast<double>(instance.world_pos[1]) / k_tile)};
}

// The widget shows texture coordinates c − 0.25 to c + 0.25 per axis.
std::array<float, 2> camera_coordinate(const MinimapView& view, float s) {
  std::array<float, 2> c{};
  for (int axis = 0; axis < 2; ++axis) {
    // The texture origin sits at coordinate 0.5. The clamp keeps the shown half inside 0 to 1 near
    // the texture's edges: an offset of 160 world pixels at scale 1 gives 160 / 512 + 0.5 =
    // 0.8125, held at 0.75.
    const float t =
        (view.camera_centre[axis] + 16.0f + view.pan[axis] - view.texture_origin[axis]) * s / k_texture_span + 0.5f;
    c[axis] = std::clamp(t, 0.25f, 0.75f);
  }
  return c;
}

// At least 1, since callers divide by it; fmax also turns a NaN side into 1.
float widget_side(const MinimapView& view) { return std::fmax(view.widget_side, 1.0f); }

}  // namespace

// Indices 1 to 215 are three base-6 digits, red first, each step worth 51 of 255: 86 gives 2, 2, 2
// and so 0.4 per channel. Index 30 would come out as pure green and has its own colour instead.
MinimapRgb minimap_index_rgb(std::uint16_t c) {
  if (c == 0 || c >= 216) return {0.0f, 0.0f, 0.0f};
  if (c == 30) return {0.6f, 1.0f, 0.4f};
  const auto channel = [](int step) { return static_cast<float>(step * 51) / 255.0f; };
  return {channel(c / 36), channel((c / 6) % 6), channel(c % 6)};
}

namespace {

// The colour index minimap_tile_colour shows, or none.
std::optional<std::uint16_t> tile_colour_index(const MinimapSources& sources, const assets::TileView& tile) {
  std::optional<std::pair<int, std::uint16_t>> choice;  // (class, colour index)
  if (tile.ground) {
    if (const auto c = id_colour(sources, *tile.ground); c && *c != 0) choice = {{0, *c}};
  }
  for (const assets::TileItem& item : tile.items) {
    const int cls = item_class(sources, item.item_id);
    if (cls == 3) continue;
    const auto c = id_colour(sources, item.item_id);
    if (!c || *c == 0) continue;
    // An equal class replaces the choice too, so among the coloured things the last one of the
    // highest class wins.
    if (!choice || cls >= choice->first) choice = {{cls, *c}};
  }
  if (!choice) return std::nullopt;
  return choice->second;
}

}  // namespace

std::optional<MinimapRgb> minimap_tile_colour(const MinimapSources& sources, const assets::TileView& tile) {
  const std::optional<std::uint16_t> index = tile_colour_index(sources, tile);
  if (!index) return std::nullopt;
  return minimap_index_rgb(*index);
}

namespace {

// Per item id, what minimap_tile_colour reads of it, so that a whole floor is coloured without a
// thing-type or override look-up per item: the colour index (0: none; indices from 216 on, all
// black, kept as 216) and the class (item_class).
class IdColours {
 public:
  // One entry for each 16-bit id, so look-ups need no bounds check. The low byte holds the colour
  // and the high byte the class: colour 86 with class 2 is 86 + 512 = 598.
  explicit IdColours(const MinimapSources& sources) : entries_(std::size_t{1} << 16) {
    for (std::size_t id = 0; id < entries_.size(); ++id) {
      const auto item = static_cast<std::uint16_t>(id);
      const std::optional<std::uint16_t> c = id_colour(sources, item);
      const std::uint16_t colour = c ? std::min<std::uint16_t>(*c, 216) : 0;
      entries_[id] = static_cast<std::uint16_t>(colour | (item_class(sources, item) << 8));
    }
  }
  std::uint8_t colour(std::uint16_t id) const { return static_cast<std::uint8_t>(entries_[id] & 0xFF); }
  int cls(std::uint16_t id) const { return entries_[id] >> 8; }

  // The same choice as minimap_tile_colour, as a colour index with 0 for none.
  std::uint8_t tile_colour(const assets::TileView& tile) const {
    // Starts below class 0 so that an item of class 0 is taken when the ground gave no colour. The
    // rule has to stay equal to tile_colour_index, or a tile could change colour between the
    // building of its floor and its first update.
    int chosen_class = -1;
    std::uint8_t chosen = 0;
    if (tile.ground) {
      if (const std::uint8_t c = colour(*tile.ground); c != 0) {
        chosen_class = 0;
        chosen = c;
      }
    }
    for (const assets::TileItem& item : tile.items) {
      const int item_cls = cls(item.item_id);
      if (item_cls == 3) continue;
      const std::uint8_t c = colour(item.item_id);
      if (c == 0) continue;
      if (item_cls >= chosen_class) {
        chosen_class = item_cls;
        chosen = c;
      }
    }
    return chosen;
  }

 private:
  std::vector<std::uint16_t> entries_;
};

// The limits mean something only once any is true; tiles counts the calls of add, so a tile is to
// be added once.
struct FloorBounds {
  bool any = false;
  std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  std::size_t tiles = 0;
  void add(std::int32_t x, std::int32_t y) {
    if (!any) {
      x_min = x_max = x;
      y_min = y_max = y;
      any = true;
    } else {
      x_min = std::min(x_min, x);
      x_max = std::max(x_max, x);
      y_min = std::min(y_min, y);
      y_max = std::max(y_max, y);
    }
    ++tiles;
  }
};

// The dense form is used while its grid costs at most a few bytes per tile of the floor.
constexpr double k_grid_cells_per_tile = 4.0;
constexpr double k_grid_cells_always = 1 << 20;

// A grid code of a colour index (not 0).
std::uint8_t colour_code(std::uint16_t index) { return static_cast<std::uint8_t>(std::min<std::uint16_t>(index, 216)); }

// The tint of a square with this code (not 0), as the list form holds it.
std::array<float, 4> code_tint(std::uint8_t code) {
  const MinimapRgb rgb = code == k_minimap_grey_code ? k_minimap_background : minimap_index_rgb(code);
  return {rgb[0], rgb[1], rgb[2], 1.0f};
}

// The colour of the square of a tile with this code (not 0).
MinimapTileColour code_colour(std::int32_t x, std::int32_t y, std::uint8_t code) {
  const std::array<float, 4> tint = code_tint(code);
  return {x, y, tint[0], tint[1], tint[2]};
}

render::FlatInstance code_square(std::int32_t x, std::int32_t y, std::uint8_t code) {
  return render_record(code_colour(x, y, code));
}

// Whether the squares whose tiles `bounds` gathered are kept as a grid.
bool grid_fits(const FloorBounds& bounds) {
  // With nothing gathered the limits are still 0 and would describe a one-tile rectangle.
  return bounds.any &&
         render::flat_picture_fits({bounds.x_min, bounds.y_min}, {bounds.x_max, bounds.y_max}, bounds.tiles);
}

// An empty grid over the tiles from `first` to `last`.
MinimapGrid empty_grid(std::array<std::int64_t, 2> first, std::array<std::int64_t, 2> last) {
  MinimapGrid grid;
  grid.first_tile = {static_cast<std::int32_t>(first[0]), static_cast<std::int32_t>(first[1])};
  // Both ends belong to the grid, hence the + 1: tiles 100 to 104 make 5.
  grid.tiles = {static_cast<std::uint32_t>(last[0] - first[0] + 1), static_cast<std::uint32_t>(last[1] - first[1] + 1)};
  grid.codes.assign(std::size_t{grid.tiles[0]} * grid.tiles[1], 0);
  return grid;
}

MinimapGrid empty_grid(const FloorBounds& squares) {
  return empty_grid({squares.x_min, squares.y_min}, {squares.x_max, squares.y_max});
}

// The cell of a tile inside the grid, or none.
std::optional<std::size_t> grid_cell(const MinimapGrid& grid, std::int32_t x, std::int32_t y) {
  // Widened first, as the distance between two 32-bit tiles can exceed 32 bits.
  const std::int64_t column = std::int64_t{x} - grid.first_tile[0];
  const std::int64_t row = std::int64_t{y} - grid.first_tile[1];
  if (column < 0 || row < 0 || column >= grid.tiles[0] || row >= grid.tiles[1]) return std::nullopt;
  // Cells run down one column before the next. In a grid from (100, 50) with 3 rows, tile (102,
  // 51) is cell 2 * 3 + 1 = 7.
  return static_cast<std::size_t>(column) * grid.tiles[1] + static_cast<std::size_t>(row);
}

// Counts the grid's squares, in all and per column.
void count_squares(MinimapGrid& grid) {
  // Needed after a grid is filled in bulk; update_grid_square keeps the counts itself when it adds
  // one square inside the rectangle, and square_place gives wrong places if they drift.
  const std::size_t rows = grid.tiles[1];
  grid.column_squares.assign(grid.tiles[0], 0);
  grid.squares = 0;
  for (std::size_t column = 0; column < grid.column_squares.size(); ++column) {
    const auto begin = grid.codes.begin() + static_cast<std::ptrdiff_t>(column * rows);
    const auto count =
        std::count_if(begin, begin + static_cast<std::ptrdiff_t>(rows), [](std::uint8_t c) { return c != 0; });
    grid.column_squares[column] = static_cast<std::uint32_t>(count);
    grid.squares += static_cast<std::size_t>(count);
  }
}

// The place of a square in the list's order: the squares of the columns before it and those above
// it in its column.
std::uint32_t square_place(const MinimapGrid& grid, std::size_t cell) {
  // With 4 and 2 squares in the first two columns and one above it in the third, a square has
  // place 4 + 2 + 1 = 7. Empty cells do not count, so the place can differ from the cell.
  const std::size_t rows = grid.tiles[1];
  const std::size_t column = cell / rows;
  std::size_t place = 0;
  for (std::size_t c = 0; c < column; ++c) place += grid.column_squares[c];
  const auto top = grid.codes.begin() + static_cast<std::ptrdiff_t>(column * rows);
  place += static_cast<std::size_t>(std::count_if(top, grid.codes.begin() + static_cast<std::ptrdiff_t>(cell),
                                                  [](std::uint8_t c) { return c != 0; }));
  return static_cast<std::uint32_t>(place);
}

// Calls visit(x, y, code) for each square of the grid, in the list's order.
template <class Visit>
void for_each_grid_square(const MinimapGrid& grid, Visit visit) {
  const std::size_t rows = grid.tiles[1];
  for (std::size_t cell = 0; cell < grid.codes.size(); ++cell) {
    if (grid.codes[cell] == 0) continue;
    visit(static_cast<std::int32_t>(grid.first_tile[0] + static_cast<std::int64_t>(cell / rows)),
          static_cast<std::int32_t>(grid.first_tile[1] + static_cast<std::int64_t>(cell % rows)), grid.codes[cell]);
  }
}

std::vector<render::FlatInstance> grid_list(const MinimapGrid& grid) {
  std::vector<MinimapTileColour> tiles;
  // The count only sizes the reserve, so a grid not yet counted still gives its full list.
  tiles.reserve(grid.squares);
  for_each_grid_square(
      grid, [&](std::int32_t x, std::int32_t y, std::uint8_t code) { tiles.push_back(code_colour(x, y, code)); });
  return collect_render_records(std::move(tiles));
}

}  // namespace

std::size_t minimap_square_count(const MinimapFloor& floor) {
  return floor.grid ? floor.grid->squares : floor.instances.size();
}

render::FlatPicture minimap_grid_picture(const MinimapGrid& grid) {
  // Each code is turned into a texel once, and entry 0 stays 0 for cells without a square.
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t code = 1; code < palette.size(); ++code) {
    palette[code] = render::flat_picture_texel(code_tint(static_cast<std::uint8_t>(code)));
  }
  render::FlatPicture picture;
  picture.first_tile = grid.first_tile;
  picture.tiles = grid.tiles;
  const std::size_t columns = grid.tiles[0];
  const std::size_t rows = grid.tiles[1];
  picture.texels.assign(columns * rows, 0);
  // The grid runs down the columns and the picture along the rows: blocks keep both in the cache.
  constexpr std::size_t k_block = 64;
  for (std::size_t column0 = 0; column0 < columns; column0 += k_block) {
    const std::size_t column_end = std::min(columns, column0 + k_block);
    for (std::size_t row0 = 0; row0 < rows; row0 += k_block) {
      const std::size_t row_end = std::min(rows, row0 + k_block);
      for (std::size_t column = column0; column < column_end; ++column) {
        const std::uint8_t* codes = grid.codes.data() + column * rows;
        // Swaps the axes: with 5 columns and 3 rows, column 3, row 1 is code 3 * 3 + 1 = 10 and
        // texel 1 * 5 + 3 = 8.
        for (std::size_t row = row0; row < row_end; ++row) picture.texels[row * columns + column] = palette[codes[row]];
      }
    }
  }
  return picture;
}

// A floor without tiles is cached too, as an empty entry. While a floor stays cached a later call
// returns at once, so map changes reach it only through update_minimap_tile.
void ensure_minimap_floor(MinimapCache& cache, const MinimapSources& sources, std::uint8_t floor) {
  if (cache.contains(floor)) return;
  FloorBounds bounds;
  for (const auto& [position, tile] : sources.tiles) {
    if (position.z == floor) bounds.add(position.x, position.y);
  }

  MinimapFloor entry;
  entry.dirty = true;
  if (bounds.any) {
    // In double: the extent of a floor spread over the whole coordinate range overflows 32 bits.
    const double width = static_cast<double>(bounds.x_max) - bounds.x_min + 1.0;
    const double height = static_cast<double>(bounds.y_max) - bounds.y_min + 1.0;
    const double extent = std::max(width * k_tile, height * k_tile);
    // Makes the longer side fill nine tenths of the 256 world pixels the widget shows at scale 1:
    // 100 tiles are 3200 pixels and give 256 / 3200 * 0.9 = 0.072. A single tile would give 7.2
    // and is held at 4.
    const auto fit = static_cast<float>(256.0 / std::max(extent, 32.0) * 0.9);
    entry.fit_scale = std::clamp(fit, 0.0005f, 4.0f);

    const IdColours colours(sources);
    FloorBounds squares;  // of the tiles with a colour
    // A rectangle of 5000 by 5000 tiles is 25,000,000 cells, so it goes dense only from 6,250,000
    // tiles on; a thinner floor takes the record path below.
    if (width * height <= std::max(k_grid_cells_always, k_grid_cells_per_tile * static_cast<double>(bounds.tiles))) {
      // One code per cell of the floor's rectangle, x outer and y inner, which is the list's order.
      MinimapGrid grid = empty_grid(bounds);
      for (const auto& [position, tile] : sources.tiles) {
        if (position.z != floor) continue;
        const std::uint8_t c = colours.tile_colour(tile);
        if (c == 0) continue;
        // The cell exists, as bounds took in each tile of this floor.
        grid.codes[*grid_cell(grid, position.x, position.y)] = c;
        squares.add(position.x, position.y);
      }
      if (grid_fits(squares)) {
        if (squares.x_min == bounds.x_min && squares.x_max == bounds.x_max && squares.y_min == bounds.y_min &&
            squares.y_max == bounds.y_max) {
          count_squares(grid);
          entry.grid = std::move(grid);
        } else {
          // Down to the squares' own rectangle, the one their picture covers.
          MinimapGrid cropped = empty_grid(squares);
          for_each_grid_square(grid, [&](std::int32_t x, std::int32_t y, std::uint8_t code) {
            cropped.codes[*grid_cell(cropped, x, y)] = code;
          });
          count_squares(cropped);
          entry.grid = std::move(cropped);
        }
      } else {
        // Also taken when no tile had a colour, which leaves an empty list.
        entry.instances = grid_list(grid);
      }
    } else {
      struct Record {
        TileXY tile;
        std::uint8_t colour;
      };
      std::vector<Record> records;
      for (const auto& [position, tile] : sources.tiles) {
        if (position.z != floor) continue;
        if (const std::uint8_t c = colours.tile_colour(tile); c != 0) {
          records.push_back({{position.x, position.y}, c});
          squares.add(position.x, position.y);
        }
      }
      // The coloured squares may span far less than the floor's tiles, so a grid is still possible
      // here.
      if (grid_fits(squares)) {
        MinimapGrid grid = empty_grid(squares);
        for (const Record& r : records) grid.codes[*grid_cell(grid, r.tile.x, r.tile.y)] = r.colour;
        count_squares(grid);
        entry.grid = std::move(grid);
      } else {
        std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.tile < b.tile; });
        std::vector<MinimapTileColour> tiles;
        tiles.reserve(records.size());
        for (const Record& r : records) tiles.push_back(code_colour(r.tile.x, r.tile.y, r.colour));
        entry.instances = collect_render_records(std::move(tiles));
      }
    }
  }
  cache.emplace(floor, std::move(entry));
}

namespace {

// update_minimap_tile on a floor kept as a list, the tile's colour given; whether the square changed.
bool update_list_square(MinimapFloor& entry, const MinimapView& view, std::uint8_t floor, core::Position position,
                        const std::optional<MinimapRgb>& colour, const MinimapInstanceWriter& write_in_place) {
  const TileXY wanted{position.x, position.y};
  const auto at = std::lower_bound(entry.instances.begin(), entry.instances.end(), wanted,
                                   [](const render::FlatInstance& i, const TileXY& t) { return instance_tile(i) < t; });
  if (at != entry.instances.end() && instance_tile(*at) == wanted) {
    // A square that lost its colour turns grey instead of leaving the list, so the places of later
    // records hold.
    const std::array<float, 4> tint =
        colour ? std::array<float, 4>{(*colour)[0], (*colour)[1], (*colour)[2], 1.0f} : code_tint(k_minimap_grey_code);
    // A lost colour reports a change even if the square was grey before.
    if (colour && at->tint == tint) return false;
    at->tint = tint;
    // An uploaded floor gets just this record written, and the entry is not marked dirty for it.
    if (view.uploaded_floor == floor) {
      write_in_place(static_cast<std::uint32_t>(at - entry.instances.begin()), *at);
    } else {
      entry.dirty = true;
    }
  } else {
    if (!colour) return false;
    // Inserting at the bound keeps the list sorted but shifts the records after it, so one write
    // in place cannot do and the entry is marked dirty.
    entry.instances.insert(at, render_record({position.x, position.y, (*colour)[0], (*colour)[1], (*colour)[2]}));
    entry.dirty = true;
  }
  return true;
}

// The same on a floor kept as a grid, with the code of the tile's colour.
bool update_grid_square(MinimapFloor& entry, const MinimapView& view, std::uint8_t floor, core::Position position,
                        std::optional<std::uint8_t> code, const MinimapInstanceWriter& write_in_place) {
  MinimapGrid& grid = *entry.grid;
  if (const std::optional<std::size_t> cell = grid_cell(grid, position.x, position.y)) {
    std::uint8_t& old = grid.codes[*cell];
    if (old != 0) {
      const std::uint8_t now = code.value_or(k_minimap_grey_code);
      // Compares tints, not codes, so a new code that looks the same counts as no change and the
      // old code stays.
      if (code && code_tint(old) == code_tint(now)) return false;
      old = now;
      if (view.uploaded_floor == floor) {
        write_in_place(square_place(grid, *cell), code_square(position.x, position.y, now));
      } else {
        entry.dirty = true;
      }
      return true;
    }
    if (!code) return false;
    // From no square to one: both counts have to follow, and the places after it move up by one,
    // so the entry is dirty.
    old = *code;
    ++grid.squares;
    ++grid.column_squares[*cell / grid.tiles[1]];
    entry.dirty = true;
    return true;
  }
  if (!code) return false;
  // A square outside the rectangle: it grows to take it, unless the picture could not hold it.
  const std::array<std::int64_t, 2> first = {std::min<std::int64_t>(grid.first_tile[0], position.x),
                                             std::min<std::int64_t>(grid.first_tile[1], position.y)};
  const std::array<std::int64_t, 2> last = {
      std::max<std::int64_t>(std::int64_t{grid.first_tile[0]} + grid.tiles[0] - 1, position.x),
      std::max<std::int64_t>(std::int64_t{grid.first_tile[1]} + grid.tiles[1] - 1, position.y)};
  if (render::flat_picture_fits(first, last, grid.squares + 1)) {
    MinimapGrid grown = empty_grid(first, last);
    for_each_grid_square(
        grid, [&](std::int32_t x, std::int32_t y, std::uint8_t c) { grown.codes[*grid_cell(grown, x, y)] = c; });
    grown.codes[*grid_cell(grown, position.x, position.y)] = *code;
    count_squares(grown);
    grid = std::move(grown);
  } else {
    entry.instances = grid_list(grid);
    // grid refers into entry.grid, so it is not to be used after this reset, and the list had to
    // be made first. From here on updates keep the floor as a list; they do not turn one back into
    // a grid.
    entry.grid.reset();
    const TileXY wanted{position.x, position.y};
    const auto at =
        std::lower_bound(entry.instances.begin(), entry.instances.end(), wanted,
                         [](const render::FlatInstance& i, const TileXY& t) { return instance_tile(i) < t; });
    entry.instances.insert(at, code_square(position.x, position.y, *code));
  }
  entry.dirty = true;
  return true;
}

}  // namespace

// Call it after the map has changed, since it reads the tile's new state from sources; a tile that
// is gone counts as having no colour.
void update_minimap_tile(MinimapCache& cache, MinimapView& view, const MinimapSources& sources, core::Position position,
                         const MinimapInstanceWriter& write_in_place) {
  if (position.z < 0) return;
  const auto floor = static_cast<std::uint8_t>(position.z);
  const auto found = cache.find(floor);
  if (found == cache.end()) return;  // built from the changed map later anyway
  MinimapFloor& entry = found->second;

  const assets::TileRef tile = assets::tile_at(sources.tiles, position);
  bool changed = false;
  if (entry.grid) {
    const std::optional<std::uint16_t> index = tile != nullptr ? tile_colour_index(sources, *tile) : std::nullopt;
    const std::optional<std::uint8_t> code = index ? std::optional(colour_code(*index)) : std::nullopt;
    changed = update_grid_square(entry, view, floor, position, code, write_in_place);
  } else {
    const std::optional<MinimapRgb> colour = tile != nullptr ? minimap_tile_colour(sources, *tile) : std::nullopt;
    changed = update_list_square(entry, view, floor, position, colour, write_in_place);
  }
  // Forgets the baked floor when it is this one, so that it is not taken as current; an unchanged
  // square keeps it.
  if (changed && view.baked_floor == floor) view.baked_floor.reset();
}

// Level 0 is 8 / w, one tile per widget pixel, and each level up doubles it. Zooming out stops at
// the smaller of fit_scale and 8 / w: with w 160 and fit_scale 0.02, level -2 would be 0.0125 and
// is held at 0.02, while level 2 is 0.2.
float minimap_zoom_scale(const MinimapView& view, float fit_scale) {
  const float w = widget_side(view);
  const float per_pixel = 8.0f / w;
  return std::fmax(std::ldexp(1.0f, view.zoom_level) * 8.0f / w, std::fmin(fit_scale, per_pixel));
}

std::optional<core::Position> minimap_point_to_tile(MinimapCache& cache, const MinimapView& view,
                                                    const MinimapSources& sources, std::array<float, 2> point) {
  ensure_minimap_floor(cache, sources, view.floor);
  const auto found = cache.find(view.floor);
  if (found == cache.end()) return std::nullopt;
  const float w = widget_side(view);
  const float s = minimap_zoom_scale(view, found->second.fit_scale);
  const std::array<float, 2> c = camera_coordinate(view, s);
  std::array<std::int32_t, 2> tile{};
  for (int axis = 0; axis < 2; ++axis) {
    float uv = point[axis] / w;
    // A point outside the widget counts as its edge, and NaN as 0; clamp alone would pass NaN on.
    uv = std::isnan(uv) ? 0.0f : std::clamp(uv, 0.0f, 1.0f);
    const float t = uv * 0.5f + (c[axis] - 0.25f);
    const float world = (t - 0.5f) * k_texture_span / s + view.texture_origin[axis];
    // floor takes -0.5 to tile -1; cutting toward zero would make tile 0 twice as wide.
    tile[axis] = core::saturating_cast<std::int32_t>(std::floor(static_cast<double>(world / k_tile)));
  }
  // The floor returned is camera_floor, while the scale came from view.floor.
  return core::Position{tile[0], tile[1], static_cast<std::int8_t>(view.camera_floor)};
}

// Works from the cache only and gives none for a floor not built yet, unlike
// minimap_point_to_tile, which builds it.
std::optional<std::array<float, 2>> minimap_tile_to_point(const MinimapCache& cache, const MinimapView& view,
                                                          std::int32_t x, std::int32_t y) {
  const auto found = cache.find(view.floor);
  if (found == cache.end()) return std::nullopt;
  const float w = widget_side(view);
  const float s = minimap_zoom_scale(view, found->second.fit_scale);
  const std::array<float, 2> c = camera_coordinate(view, s);
  const std::array<std::int32_t, 2> tile = {x, y};
  std::array<float, 2> point{};
  for (int axis = 0; axis < 2; ++axis) {
    const float t =
        ((static_cast<float>(tile[axis]) + 0.5f) * k_tile - view.texture_origin[axis]) * s / k_texture_span + 0.5f;
    // The widget spans half the texture, hence the factor 2: c 0.5 and t 0.625 give 0.75, or 120
    // on a side of 160.
    const float uv = (t - (c[axis] - 0.25f)) * 2.0f;
    // Written as a negation so that NaN gives none as well.
    if (!(uv >= 0.0f && uv <= 1.0f)) return std::nullopt;
    point[axis] = uv * w;
  }
  return point;
}

}  // namespace kavra::app
