#pragma once
// Opening the marker editor from a right-click on the minimap and applying its result: the frame's
// side of the minimap markers.

#include <optional>
#include <string_view>
#include <vector>

#include "app/frame/markers_file.hpp"
#include "app/windows/marker_editor.hpp"
#include "core/types.hpp"

namespace kavra::app {

// The editor for the clicked tile on the floor the minimap shows: the nearest marker of that floor
// (the larger of |dx| and |dy|, the first of equally near ones) when it is at most 2 tiles away,
// else a new marker there with icon 0.
windows::MarkerEditorState marker_editor_at(std::span<const MinimapMarker> markers, std::int32_t x, std::int32_t y,
                                            std::uint8_t shown_floor);

// Applies one frame's editor buttons: "Cancel" closes the editor; "OK" and "Delete" take it, remove
// every marker at its position, append the edited one on "OK" (icon at most 9) and save the file.
struct MarkerFile {
  std::string_view character_name;
  bool unreadable = false;  // the load could not read it: saves leave it alone
};
std::optional<MarkersSave> apply_marker_editor_clicks(std::optional<windows::MarkerEditorState>& editor,
                                                      const windows::MarkerEditorClicks& clicks,
                                                      std::vector<MinimapMarker>& markers, const MarkerFile& file);

}  // namespace kavra::app
