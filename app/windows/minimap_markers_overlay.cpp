/*
 * Converts marker and area positions from tiles to screen points and paints them into a draw list,
 * noting which marker lies under the pointer. draw_minimap_markers finds the minimap's window and
 * sets the clip rectangle; paint_minimap_markers draws highlight, icons and label in that order,
 * so that later parts cover earlier ones.
 */
#include "app/windows/minimap_markers_overlay.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "app/hud/hud_widgets.hpp"

namespace kavra::app::windows {

namespace {
constexpr float k_icon_side = 11.0f;
constexpr float k_label_size = 11.0f;
}  // namespace

std::optional<std::size_t> paint_minimap_markers(ImDrawList& painter, const MinimapOverlay& overlay, ImVec2 pointer) {
  const ImVec2 origin = overlay.minimap.min;
  // Points per tile, used for both axes: a picture 110 points wide that spans 55 tiles gives 2, so
  // an offset of 10 tiles lies 20 points from the corner. A span below 1 counts as 1, which also
  // avoids dividing by zero.
  const float s = (overlay.minimap.max.x - overlay.minimap.min.x) / std::max(overlay.view_span_tiles, 1.0f);

  if (overlay.highlight) {
    const MinimapTileRect& r = *overlay.highlight;
    painter.AddRect(ImVec2(origin.x + r.min[0] * s - 1.5f, origin.y + r.min[1] * s - 1.5f),
                    ImVec2(origin.x + r.max[0] * s + 1.5f, origin.y + r.max[1] * s + 1.5f), k_minimap_highlight_colour,
                    1.0f, 0, 2.0f);
  }

  std::optional<std::size_t> hovered;
  ImRect hovered_square;
  for (std::size_t i = 0; i < overlay.markers.size(); ++i) {
    const MinimapMarkerPoint& point = overlay.markers[i];
    // Skipped entries still count in i, so the returned index fits the caller's span.
    if (point.marker == nullptr || point.marker->icon >= overlay.icons.size()) continue;
    const ui::IconTexture& icon = overlay.icons[point.marker->icon];
    const ImVec2 centre(origin.x + point.offset[0] * s, origin.y + point.offset[1] * s);
    const ImRect square(centre.x - k_icon_side / 2, centre.y - k_icon_side / 2, centre.x + k_icon_side / 2,
                        centre.y + k_icon_side / 2);
    painter.AddImage(icon.texture_id, square.Min, square.Max, ImVec2(icon.uv[0], icon.uv[1]),
                     ImVec2(icon.uv[2], icon.uv[3]));
    // A marker without a description is never reported as hovered.
    if (!point.marker->description.empty() && square.Contains(pointer)) {
      hovered = i;
      hovered_square = square;
    }
  }

  if (hovered) {
    ImFont* font = overlay.font != nullptr ? overlay.font : ImGui::GetFont();
    hud::draw_outlined_text(painter, ImVec2(hovered_square.GetCenter().x, hovered_square.Max.y + 2.0f),
                            ImVec2(0.5f, 0.0f), overlay.markers[*hovered].marker->description, font, k_label_size,
                            IM_COL32(255, 255, 255, 255));
  }
  return hovered;
}

std::optional<std::size_t> draw_minimap_markers(const MinimapOverlay& overlay) {
  ImGuiWindow* window = ImGui::FindWindowByID(overlay.minimap.window);
  if (window == nullptr) return std::nullopt;
  ImDrawList& painter = *window->DrawList;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  // This replaces the window's clip rectangle instead of narrowing it, so a label near the
  // minimap's edge is not cut off there.
  painter.PushClipRect(screen->Pos, ImVec2(screen->Pos.x + screen->Size.x, screen->Pos.y + screen->Size.y));
  const std::optional<std::size_t> hovered = paint_minimap_markers(painter, overlay, ImGui::GetIO().MousePos);
  painter.PopClipRect();
  return hovered;
}

}  // namespace kavra::app::windows
