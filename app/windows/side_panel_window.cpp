#include "app/windows/side_panel_window.hpp"

#include <cfloat>

#include "app/hud/hud_places.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/windows/panel_frame.hpp"
#include "ui/layout_ops.hpp"
#include "ui/short_text.hpp"

namespace kavra::app {

SidePanelPlacement default_panel_placement(std::string_view id) {
  SidePanelPlacement placement;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const std::optional<hud::DefaultPlace> place =
      hud::default_hud_place(id, ui::Vec2f{screen->Size.x, screen->Size.y}, screen->Size.y - hud::bottom_bar_height());
  if (!place) return placement;
  placement.position = ImVec2(screen->Pos.x + place->pos.x, screen->Pos.y + place->pos.y);
  if (place->size) placement.size = ImVec2(place->size->x, place->size->y);
  return placement;
}

bool begin_side_panel(std::string_view id_source, float opacity, const SidePanelPlacement& placement) {
  const ImGuiStyle& style = ImGui::GetStyle();
  if (placement.position) ImGui::SetNextWindowPos(*placement.position, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(placement.size, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(placement.min_content_width + 2.0f * style.WindowPadding.x, 0.0f),
                                      ImVec2(FLT_MAX, placement.max_height));
  push_panel_frame(panel_window_frame(style, opacity));
  const ui::ShortText<128> name("###{}", id_source);
  const bool drawn = ImGui::Begin(
      name.c_str(), nullptr,
      ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar));
  pop_panel_frame();
  return drawn;
}

void end_side_panel() { ImGui::End(); }

}  // namespace kavra::app
