#pragma once
// What the application keeps for the minimap: the per-floor squares, the follow and bake memory,
// the minimap window's state, this frame's overlay facts and the marker editor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame/minimap.hpp"
#include "app/frame/minimap_view.hpp"
#include "app/hud/minimap_window.hpp"
#include "app/windows/marker_editor.hpp"
#include "app/windows/minimap_markers_overlay.hpp"

namespace kavra::app {

// The picture form of a floor's squares (minimap_grid_picture), worked out with the squares
// while the application state was built.
struct PreparedMinimapPicture {
  std::uint8_t floor = 0;
  std::size_t squares = 0;  // of the squares it was made from
  std::optional<render::FlatPicture> picture;
};

struct MinimapState {
  MinimapCache cache;
  // The start floor's; the first frame's minimap phase takes it for its upload of that list, and
  // drops it either way.
  std::optional<PreparedMinimapPicture> prepared_picture;
  MinimapFollow follow;
  hud::MinimapWindowState window;
  // This frame's facts for the marker overlay: the tiles across the picture, the highlighted area
  // and the markers on the picture, in tiles from its top-left corner.
  float view_span_tiles = 1.0f;
  std::optional<windows::MinimapTileRect> highlight;
  std::vector<windows::MinimapMarkerPoint> marker_points;
  // Present while the marker editor is open.
  std::optional<windows::MarkerEditorState> marker_editor;
};

}  // namespace kavra::app
