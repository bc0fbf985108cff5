#include "app/windows/side_panel_window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "app/hud/hud_places.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/windows/panel_frame.hpp"
#include "ui/layout_ops.hpp"
#include "ui/short_text.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

// What a side panel measures for the next frame, in the toolkit's storage of its window: where its
// rows start below the window's top and the height its content took in the last frame.
ImGuiID rows_top_key(const ImGuiWindow& panel) { return ImHashStr("side_panel_rows_top", 0, panel.ID); }
ImGuiID content_height_key(const ImGuiWindow& panel) { return ImHashStr("side_panel_content_height", 0, panel.ID); }

// True while the player drags one of the window's edges or corners that change its height.
bool height_dragged(ImGuiWindow* window) {
  const ImGuiID active = ImGui::GetActiveID();
  if (active == 0) return false;
  for (int corner = 0; corner < 4; ++corner) {
    if (active == ImGui::GetWindowResizeCornerID(window, corner)) return true;
  }
  return active == ImGui::GetWindowResizeBorderID(window, ImGuiDir_Up) ||
         active == ImGui::GetWindowResizeBorderID(window, ImGuiDir_Down);
}

// The height a window whose height follows its content gets in this frame: its content's height in
// the last frame, within the height limit and the room's height above the menu bar (a window low on
// the screen is moved up by the room's rule, not cut), and never less than its header. None before
// its content has been measured.
std::optional<float> content_height(const ImGuiWindow& panel, float max_height) {
  const float content = panel.StateStorage.GetFloat(content_height_key(panel), 0.0f);
  if (content <= 0.0f) return std::nullopt;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float room = screen->Size.y - hud::bottom_bar_height();
  const float header = panel.StateStorage.GetFloat(rows_top_key(panel), 0.0f) + panel.WindowPadding.y;
  return std::max(std::min({content, max_height, room}), header);
}

}  // namespace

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
  const ui::ShortText<128> name("###{}", id_source);
  const ImGuiWindow* known = ImGui::FindWindowByName(name.c_str());
  // The layout's place and size, when the panel is first shown in the session: also at an entry
  // after a logout, where the toolkit still keeps the window from the earlier session.
  const bool again = known != nullptr && ui::shown_again_after_entry(known->ID);
  if (placement.position) {
    ImGui::SetNextWindowPos(*placement.position, again ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
  }
  if (again && placement.size_chosen) {
    // A height of 0 follows the content, which is measured in this frame.
    const float height = placement.size.y > 0.0f ? placement.size.y : known->SizeFull.y;
    ImGui::SetNextWindowSize(ImVec2(placement.size.x, height), ImGuiCond_Always);
  } else {
    ImGui::SetNextWindowSize(placement.size, ImGuiCond_FirstUseEver);
  }
  ImVec2 min_size(placement.min_content_width + 2.0f * style.WindowPadding.x, 0.0f);
  ImVec2 max_size(FLT_MAX, placement.max_height);
  const bool follows = placement.height == PanelHeight::FollowsContent && placement.player_height != nullptr;
  if (follows && !*placement.player_height && known != nullptr) {
    if (const std::optional<float> height = content_height(*known, placement.max_height)) {
      min_size.y = *height;
      max_size.y = *height;
    }
  }
  ImGui::SetNextWindowSizeConstraints(min_size, max_size);
  push_panel_frame(panel_window_frame(style, opacity));
  // The window itself never scrolls: its title bar stays put and the rows region scrolls instead.
  const bool drawn =
      ui::begin_window(name.c_str(), nullptr,
                       ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse));
  pop_panel_frame();
  // A height given by a saved layout or a preset is the player's, as is one the player drags.
  if (follows && (placement.size.y > 0.0f || height_dragged(ImGui::GetCurrentWindow())))
    *placement.player_height = true;
  return drawn;
}

void end_side_panel() { ImGui::End(); }

bool begin_panel_rows(const char* id) {
  ImGuiWindow* panel = ImGui::GetCurrentWindow();
  panel->StateStorage.SetFloat(rows_top_key(*panel), ImGui::GetCursorScreenPos().y - panel->Pos.y);
  // A height of 0 fills the rest of the window.
  return ImGui::BeginChild(id, ImVec2(0.0f, 0.0f));
}

void end_panel_rows() {
  ImGuiWindow* rows = ImGui::GetCurrentWindow();
  ImGuiWindow* panel = rows->ParentWindow;
  if (!rows->SkipItems && panel != nullptr) {
    const float taken = rows->DC.CursorMaxPos.y - rows->DC.CursorStartPos.y;
    const float rows_top = panel->StateStorage.GetFloat(rows_top_key(*panel), 0.0f);
    panel->StateStorage.SetFloat(content_height_key(*panel), std::ceil(rows_top + taken + panel->WindowPadding.y));
  }
  ImGui::EndChild();
}

}  // namespace kavra::app
