/*
 * Turns a minimap click into the state of the marker editor, and the editor's buttons into a
 * changed marker list that is then saved.
 */
#include "app/frame/marker_edits.hpp"

#include <algorithm>
#include <utility>

#include "app/frame/list_lifetimes.hpp"

namespace kavra::app {

windows::MarkerEditorState marker_editor_at(std::span<const MinimapMarker> markers, std::int32_t x, std::int32_t y,
                                            std::uint8_t shown_floor) {
  if (const auto nearest = nearest_marker_on_floor(markers, shown_floor, x, y); nearest && nearest->second <= 2) {
    const MinimapMarker& marker = markers[nearest->first];
    // The fifth value is true for an existing marker and false for a new one.
    return {marker.description, marker.x, marker.y, marker.z, true, marker.icon};
  }
  // The floor shown, not the player's: a marker placed while looking at another floor lands where
  // it was clicked.
  return {"", x, y, static_cast<std::int8_t>(shown_floor), false, 0};
}

std::optional<MarkersSave> apply_marker_editor_clicks(std::optional<windows::MarkerEditorState>& editor,
                                                      const windows::MarkerEditorClicks& clicks,
                                                      std::vector<MinimapMarker>& markers, const MarkerFile& file) {
  // Cancel comes first, so it wins over OK or Delete in the same frame and nothing is saved.
  if (clicks.cancel) editor.reset();
  if (!(clicks.ok || clicks.remove) || !editor) return std::nullopt;
  const windows::MarkerEditorState taken = *std::exchange(editor, std::nullopt);
  // Removing before the append makes OK replace the marker instead of adding a second one at its
  // position.
  retain_not_at_position(markers, core::Position{taken.x, taken.y, taken.z});
  if (clicks.ok)
    markers.push_back({taken.description, taken.x, taken.y, taken.z, std::min<std::uint8_t>(taken.icon, 9)});
  return save_minimap_markers(markers, file.character_name, file.unreadable);
}

}  // namespace kavra::app
