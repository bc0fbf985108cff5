#pragma once
// The markers drawn over the minimap picture: the highlighted area's rectangle, one icon per marker
// the frame placed on the minimap this frame, and the hovered marker's description under its icon.
// Painted on the minimap window's own layer after the window was drawn.

#include <imgui.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "app/frame/markers_file.hpp"
#include "app/hud/minimap_window.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app::windows {

// A marker on the minimap and its place in tiles from the picture's top-left corner.
struct MinimapMarkerPoint {
  const MinimapMarker* marker = nullptr;
  std::array<float, 2> offset = {0.0f, 0.0f};
};

// A rectangle in tiles from the picture's top-left corner.
struct MinimapTileRect {
  std::array<float, 2> min = {0.0f, 0.0f};
  std::array<float, 2> max = {0.0f, 0.0f};
};

struct MinimapOverlay {
  hud::MinimapHover minimap;     // the picture's rectangle and window
  float view_span_tiles = 1.0f;  // tiles across the picture
  std::optional<MinimapTileRect> highlight;
  std::span<const MinimapMarkerPoint> markers;
  std::span<const ui::IconTexture> icons;
  ImFont* font = nullptr;  // "body"; the current font when none
};

inline constexpr ImU32 k_minimap_highlight_colour = IM_COL32(0xD9, 0xB2, 0x4A, 0xFF);

// Paints into `painter`; returns the index of the hovered marker (a later one wins), if any.
std::optional<std::size_t> paint_minimap_markers(ImDrawList& painter, const MinimapOverlay& overlay, ImVec2 pointer);

// Paints on the minimap window's layer, clipped to the screen; nothing when the window is unknown.
std::optional<std::size_t> draw_minimap_markers(const MinimapOverlay& overlay);

}  // namespace kavra::app::windows
