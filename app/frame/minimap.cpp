#include "app/frame/minimap.hpp"

#include <algorithm>
#include <cmath>

#include "core/text.hpp"

namespace kavra::app {
namespace {

constexpr float k_tile = 32.0f;
constexpr float k_texture_span = 512.0f;  // world pixels of the baked texture at scale 1

// The colour index of an id: its thing type's, else the augment's override, else none.
std::optional<std::uint16_t> id_colour(const MinimapSources& sources, std::uint16_t id) {
  if (const assets::ThingType* type = sources.things.item(id); type != nullptr && type->minimap_color()) {
    return *type->minimap_color();
  }
  if (const auto it = sources.colour_overrides.find(id); it != sources.colour_overrides.end()) return it->second;
  return std::nullopt;
}

// 2 on-top, 1 on-bottom, 0 ground-like (has a ground speed), 3 anything else.
int item_class(const MinimapSources& sources, std::uint16_t id) {
  const assets::ThingType* type = sources.things.item(id);
  if (type == nullptr) return 3;
  if (type->on_top) return 2;
  if (type->on_bottom) return 1;
  if (type->ground_speed()) return 0;
  return 3;
}

struct TileXY {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend auto operator<=>(const TileXY&, const TileXY&) = default;
};

TileXY instance_tile(const render::FlatInstance& instance) {
  return {core::saturating_cast<std::int32_t>(static_cast<double>(instance.world_pos[0]) / k_tile),
          core::saturating_cast<std::int32_t>(static_cast<double>(instance.world_pos[1]) / k_tile)};
}

render::FlatInstance square(std::int32_t x, std::int32_t y, const MinimapRgb& rgb) {
  return {{k_tile * static_cast<float>(x), k_tile * static_cast<float>(y)}, {rgb[0], rgb[1], rgb[2], 1.0f}};
}

// The widget shows texture coordinates c − 0.25 to c + 0.25 per axis.
std::array<float, 2> camera_coordinate(const MinimapView& view, float s) {
  std::array<float, 2> c{};
  for (int axis = 0; axis < 2; ++axis) {
    const float t =
        (view.camera_centre[axis] + 16.0f + view.pan[axis] - view.texture_origin[axis]) * s / k_texture_span + 0.5f;
    c[axis] = std::clamp(t, 0.25f, 0.75f);
  }
  return c;
}

float widget_side(const MinimapView& view) { return std::fmax(view.widget_side, 1.0f); }

}  // namespace

MinimapRgb minimap_index_rgb(std::uint16_t c) {
  if (c == 0 || c >= 216) return {0.0f, 0.0f, 0.0f};
  if (c == 30) return {0.6f, 1.0f, 0.4f};
  const auto channel = [](int step) { return static_cast<float>(step * 51) / 255.0f; };
  return {channel(c / 36), channel((c / 6) % 6), channel(c % 6)};
}

std::optional<MinimapRgb> minimap_tile_colour(const MinimapSources& sources, const assets::TileView& tile) {
  std::optional<std::pair<int, std::uint16_t>> choice;  // (class, colour index)
  if (tile.ground) {
    if (const auto c = id_colour(sources, *tile.ground); c && *c != 0) choice = {{0, *c}};
  }
  for (const assets::TileItem& item : tile.items) {
    const int cls = item_class(sources, item.item_id);
    if (cls == 3) continue;
    const auto c = id_colour(sources, item.item_id);
    if (!c || *c == 0) continue;
    if (!choice || cls >= choice->first) choice = {{cls, *c}};
  }
  if (!choice) return std::nullopt;
  return minimap_index_rgb(choice->second);
}

namespace {

// Per item id, what minimap_tile_colour reads of it, so that a whole floor is coloured without a
// thing-type or override look-up per item: the colour index (0: none; indices from 216 on, all
// black, kept as 216) and the class (item_class).
class IdColours {
 public:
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

}  // namespace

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
    const auto fit = static_cast<float>(256.0 / std::max(extent, 32.0) * 0.9);
    entry.fit_scale = std::clamp(fit, 0.0005f, 4.0f);

    const IdColours colours(sources);
    if (width * height <= std::max(k_grid_cells_always, k_grid_cells_per_tile * static_cast<double>(bounds.tiles))) {
      // One colour index per cell, x outer and y inner, which is the list's order.
      const auto rows = static_cast<std::size_t>(height);
      std::vector<std::uint8_t> grid(static_cast<std::size_t>(width) * rows, 0);
      std::size_t coloured = 0;
      for (const auto& [position, tile] : sources.tiles) {
        if (position.z != floor) continue;
        const std::uint8_t c = colours.tile_colour(tile);
        if (c == 0) continue;
        const auto column = static_cast<std::size_t>(static_cast<std::int64_t>(position.x) - bounds.x_min);
        const auto row = static_cast<std::size_t>(static_cast<std::int64_t>(position.y) - bounds.y_min);
        grid[column * rows + row] = c;
        ++coloured;
      }
      entry.instances.reserve(coloured);
      for (std::size_t cell = 0; cell < grid.size(); ++cell) {
        if (grid[cell] == 0) continue;
        const auto x = static_cast<std::int32_t>(bounds.x_min + static_cast<std::int64_t>(cell / rows));
        const auto y = static_cast<std::int32_t>(bounds.y_min + static_cast<std::int64_t>(cell % rows));
        entry.instances.push_back(square(x, y, minimap_index_rgb(grid[cell])));
      }
    } else {
      struct Record {
        TileXY tile;
        std::uint8_t colour;
      };
      std::vector<Record> records;
      for (const auto& [position, tile] : sources.tiles) {
        if (position.z != floor) continue;
        if (const std::uint8_t c = colours.tile_colour(tile); c != 0) records.push_back({{position.x, position.y}, c});
      }
      std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.tile < b.tile; });
      entry.instances.reserve(records.size());
      for (const Record& r : records)
        entry.instances.push_back(square(r.tile.x, r.tile.y, minimap_index_rgb(r.colour)));
    }
  }
  cache.emplace(floor, std::move(entry));
}

void update_minimap_tile(MinimapCache& cache, MinimapView& view, const MinimapSources& sources, core::Position position,
                         const MinimapInstanceWriter& write_in_place) {
  if (position.z < 0) return;
  const auto floor = static_cast<std::uint8_t>(position.z);
  const auto found = cache.find(floor);
  if (found == cache.end()) return;  // built from the changed map later anyway
  MinimapFloor& entry = found->second;

  const assets::TileRef tile = assets::tile_at(sources.tiles, position);
  const std::optional<MinimapRgb> colour = tile != nullptr ? minimap_tile_colour(sources, *tile) : std::nullopt;

  const TileXY wanted{position.x, position.y};
  const auto at = std::lower_bound(entry.instances.begin(), entry.instances.end(), wanted,
                                   [](const render::FlatInstance& i, const TileXY& t) { return instance_tile(i) < t; });
  if (at != entry.instances.end() && instance_tile(*at) == wanted) {
    const std::array<float, 4> tint =
        colour ? std::array<float, 4>{(*colour)[0], (*colour)[1], (*colour)[2], 1.0f}
               : std::array<float, 4>{k_minimap_background[0], k_minimap_background[1], k_minimap_background[2], 1.0f};
    if (colour && at->tint == tint) return;
    at->tint = tint;
    if (view.uploaded_floor == floor) {
      write_in_place(static_cast<std::uint32_t>(at - entry.instances.begin()), *at);
    } else {
      entry.dirty = true;
    }
  } else {
    if (!colour) return;
    entry.instances.insert(at, square(position.x, position.y, *colour));
    entry.dirty = true;
  }
  if (view.baked_floor == floor) view.baked_floor.reset();
}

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
    uv = std::isnan(uv) ? 0.0f : std::clamp(uv, 0.0f, 1.0f);
    const float t = uv * 0.5f + (c[axis] - 0.25f);
    const float world = (t - 0.5f) * k_texture_span / s + view.texture_origin[axis];
    tile[axis] = core::saturating_cast<std::int32_t>(std::floor(static_cast<double>(world / k_tile)));
  }
  return core::Position{tile[0], tile[1], static_cast<std::int8_t>(view.camera_floor)};
}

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
    const float uv = (t - (c[axis] - 0.25f)) * 2.0f;
    if (!(uv >= 0.0f && uv <= 1.0f)) return std::nullopt;
    point[axis] = uv * w;
  }
  return point;
}

}  // namespace kavra::app
