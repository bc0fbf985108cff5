#include "app/frame/screen_follow.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <utility>

#include "app/hud/game_viewport.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

ui::Vec2f scaled(ui::Vec2f pos, ui::Vec2f factors) { return {pos.x * factors.x, pos.y * factors.y}; }

// A position that waits for its window to be shown: carried by the rule alone.
void follow_waiting(std::optional<ui::Vec2f>& pos, ui::Vec2f factors, ui::Vec2f to) {
  if (pos) pos = ui::limit_position_to_screen(scaled(*pos, factors), to);
}

}  // namespace

ui::Vec2f follow_place(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f size, ui::Vec2f from,
                       ui::Vec2f to, const ui::Rect& room) {
  ui::Vec2f start = pos;
  const auto kept = state.followed.find(id);
  // Still where the last change put it: it goes on from where it would have stood.
  if (kept != state.followed.end() && kept->second.placed == pos) start = kept->second.unlimited;
  const ui::Vec2f factors = ui::screen_scale_factors(from, to);
  const ui::Vec2f unlimited = scaled(start, factors);
  const ui::Vec2f limited = ui::limit_position_to_screen(unlimited, to);
  const ui::Vec2f in_room = ui::keep_window_in_room(unlimited, size, room);
  const ui::Vec2f placed{factors.x < 1.0f ? in_room.x : limited.x, factors.y < 1.0f ? in_room.y : limited.y};
  state.followed.insert_or_assign(id, ScreenFollowState::Followed{unlimited, placed});
  return placed;
}

void follow_screen_size(ScreenFollowState& state, App& app) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (!(display.x > 0.0f) || !(display.y > 0.0f)) return;
  const ui::Vec2f to{display.x, display.y};
  const std::optional<ui::Vec2f> before = std::exchange(state.screen, to);
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) {
    // Entering the world places every window anew.
    state.followed.clear();
    return;
  }
  if (!before || *before == to) return;
  const ui::Vec2f from = *before;

  const ui::Rect room{0.0f, 0.0f, to.x, std::max(to.y - hud::bottom_bar_height(), 0.0f)};
  ImGuiContext& toolkit = *ImGui::GetCurrentContext();

  // The minimap and the game view stand where the HUD's records say. The view is fitted into the
  // room from where it stands, so it needs room for its smallest size only.
  const ui::WindowId minimap = ui::window_id(ui::kMinimapWindow);
  const ui::WindowId game_view = ui::window_id(ui::kGameViewWindow);
  if (hud->minimap.pos) {
    const ImGuiWindow* shown = ImGui::FindWindowByID(minimap);
    const ui::Vec2f size =
        shown != nullptr ? ui::Vec2f{shown->Size.x, shown->Size.y} : ui::Vec2f{hud->minimap_size, hud->minimap_size};
    hud->minimap.pos = follow_place(state, minimap, *hud->minimap.pos, size, from, to, room);
  }
  if (hud->game_view_pos) {
    hud->game_view_pos = follow_place(state, game_view, *hud->game_view_pos, hud::k_viewport_min_size, from, to, room);
  }

  // Every other window the toolkit keeps, shown or closed; menus, pop-ups and hover texts open anew
  // where they are asked for, and a child moves with its window.
  constexpr ImGuiWindowFlags k_not_placed =
      ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
  for (ImGuiWindow* window : toolkit.Windows) {
    if ((window->Flags & k_not_placed) != 0 || window->ID == minimap || window->ID == game_view) continue;
    const ui::Vec2f pos = follow_place(state, window->ID, ui::Vec2f{window->Pos.x, window->Pos.y},
                                       ui::Vec2f{window->Size.x, window->Size.y}, from, to, room);
    ImGui::SetWindowPos(window, ImVec2(pos.x, pos.y), ImGuiCond_Always);
  }

  // Positions of a layout whose windows have not been shown yet.
  const ui::Vec2f factors = ui::screen_scale_factors(from, to);
  for (ui::HudWindow* window : {&hud->stats, &hud->inventory, &hud->skills, &hud->chat, &hud->hotkeys, &hud->options}) {
    follow_waiting(window->pos, factors, to);
  }
  for (SidePanelWindow* panel : {&app.panels.battle_list, &app.panels.kill_tracker, &app.panels.quest_tracker}) {
    follow_waiting(panel->pos, factors, to);
  }
  for (auto& [index, container] : app.container_restore_slots) follow_waiting(container.pos, factors, to);
}

}  // namespace kavra::app
