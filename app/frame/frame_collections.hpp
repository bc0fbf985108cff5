#pragma once
// The short lists the frame and the windows build from the application state each frame: the
// rectangles of the container windows and of the visible windows (placement and snapping), the
// players and known creatures (diagnostics), the minimap markers of a floor, the inventory slots
// held by the forge, the minimap squares of a floor and the frames of an animated item icon; and
// the digit filter of the count fields.
//
// Every builder makes one pass over its source, returns a new list the caller owns, logs nothing
// and cannot fail: a source without matches gives an empty list.
//
// Builders over records that other parts of the program own (forge state, minimap view) are
// templates that take the owner's question as a callable, so they stay testable
// without the whole application.
//
// Sections:
//   [SECTION] Windows
//   [SECTION] Creatures
//   [SECTION] Minimap markers and squares
//   [SECTION] Forge slots
//   [SECTION] Icon frames and digits

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "core/types.hpp"
#include "net/model.hpp"
#include "net/protocol_types.hpp"
#include "render/flat_pipeline.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Windows
// ---------------------------------------------------------------------------------------------

// A set of container indices (one bit per index 0..255).
using ContainerIndexSet = std::bitset<256>;

// For each open container, in the list's order, whose index is in `shown`: the rectangle the
// toolkit remembers for its window. Containers whose window has no rectangle yet are skipped.
std::vector<ui::Rect> collect_container_windows(std::span<const net::OpenContainer> open_containers,
                                                const ContainerIndexSet& shown, const ui::WindowAreas& areas);

// For each visible window of the ordinary window layer, in the given order: its id with the
// rectangle the toolkit remembers for it; windows without one are skipped.
std::vector<VisibleWindowRect> collect_visible_window_rects(std::span<const VisibleWindow> visible,
                                                            const ui::WindowAreas& areas);

// The rectangles of every window but `moved` (all its entries are dropped), in order: the other
// windows a dropped window snaps against.
std::vector<ui::Rect> collect_entries_except(std::span<const VisibleWindowRect> windows, ui::WindowId moved);

// ---------------------------------------------------------------------------------------------
// [SECTION] Creatures
// ---------------------------------------------------------------------------------------------

// Creature ids up to this one are players; larger ones are other creatures.
inline constexpr std::uint32_t k_highest_player_id = 0x3FFFFFFF;

// The player entries of a creature table (creature id at most k_highest_player_id), in the table's
// iteration order. The pointers are into the table and do not outlive it.
template <class Creature>
std::vector<const Creature*> collect_player_creatures(const std::unordered_map<std::uint32_t, Creature>& creatures) {
  std::vector<const Creature*> players;
  for (const auto& entry : creatures) {
    if (entry.second.id <= k_highest_player_id) players.push_back(&entry.second);
  }
  return players;
}

struct NamedPosition {
  std::string name;
  core::Position position;
  friend bool operator==(const NamedPosition&, const NamedPosition&) = default;
};

// Every entry of a creature table as (copy of its name, its position), in iteration order.
template <class Creature>
std::vector<NamedPosition> collect_from_map_records(const std::unordered_map<std::uint32_t, Creature>& creatures) {
  std::vector<NamedPosition> records;
  records.reserve(creatures.size());
  for (const auto& entry : creatures) records.push_back({entry.second.name, entry.second.position});
  return records;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Minimap markers and squares
// ---------------------------------------------------------------------------------------------

using MinimapPoint = std::array<float, 2>;

struct MarkerPoint {
  std::size_t index = 0;  // into the whole marker list
  MinimapPoint point = {0.0f, 0.0f};
  friend bool operator==(const MarkerPoint&, const MarkerPoint&) = default;
};

// The markers of `floor` whose tile has a point on the minimap panel, with their running index
// (counted from `first_index` over every marker, kept or not). `point_of(x, y)` answers the panel
// point of a tile of the shown floor, or none when it lies outside the panel. Markers are records
// with .x, .y and .z (the floor).
template <class Marker, class PointOf>
std::vector<MarkerPoint> collect_markers_on_floor(std::span<const Marker> markers, std::size_t first_index,
                                                  std::uint8_t floor, PointOf&& point_of) {
  std::vector<MarkerPoint> kept;
  std::size_t index = first_index;
  for (const Marker& marker : markers) {
    const std::size_t this_index = index++;
    if (static_cast<std::uint8_t>(marker.z) != floor) continue;
    const std::optional<MinimapPoint> point = point_of(marker.x, marker.y);
    if (!point) continue;
    kept.push_back({this_index, *point});
  }
  return kept;
}

// One tile colour of a floor's minimap: tile coordinates and an RGB colour.
struct MinimapTileColour {
  std::int32_t x = 0;
  std::int32_t y = 0;
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

// The flat quad of one tile: world_pos (32·x, 32·y), tint (r, g, b, 1).
render::FlatInstance render_record(const MinimapTileColour& tile);

// One flat quad per tile (render_record), in order.
std::vector<render::FlatInstance> collect_render_records(std::vector<MinimapTileColour> tiles);

// ---------------------------------------------------------------------------------------------
// [SECTION] Forge slots
// ---------------------------------------------------------------------------------------------

// The inventory slots first..end-1, ascending, whose location the forge holds:
// `holds(forge, location)` is the forge's own question. Without a forge, none.
template <class Forge, class HoldsItem>
std::vector<std::uint32_t> collect_matching_indices(const std::optional<Forge>& forge, std::uint32_t first,
                                                    std::uint32_t end, HoldsItem&& holds) {
  std::vector<std::uint32_t> slots;
  if (!forge) return slots;
  for (std::uint32_t slot = first; slot < end; ++slot) {
    if (holds(*forge, net::ItemLocation::inventory(slot))) slots.push_back(slot);
  }
  return slots;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Icon frames and digits
// ---------------------------------------------------------------------------------------------

struct TextureWithRect {
  UiTextureHandle texture;
  ui::Rect rect;
};

// Each texture, in order, paired with the same rectangle (uv space for the item icon frames).
std::vector<TextureWithRect> collect_textures_with_rect(std::vector<UiTextureHandle> textures, const ui::Rect& rect);

// The ASCII digits 0-9 of the text, in order; every other character is dropped.
std::string digits_only(std::string_view text);

}  // namespace kavra::app
