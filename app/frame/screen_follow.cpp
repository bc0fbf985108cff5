#include "app/frame/screen_follow.hpp"

#include <imgui_internal.h>

#include <utility>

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

ui::Vec2f follow_place(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f from, ui::Vec2f to) {
  ui::Vec2f start = pos;
  const auto kept = state.unlimited.find(id);
  // Still where the last change put it: it goes on from where it would have stood.
  if (kept != state.unlimited.end() && ui::limit_position_to_screen(kept->second, from) == pos) start = kept->second;
  const ui::Vec2f unlimited = scaled(start, ui::screen_scale_factors(from, to));
  state.unlimited.insert_or_assign(id, unlimited);
  return ui::limit_position_to_screen(unlimited, to);
}

void follow_screen_size(ScreenFollowState& state, App& app) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (!(display.x > 0.0f) || !(display.y > 0.0f)) return;
  const ui::Vec2f to{display.x, display.y};
  const std::optional<ui::Vec2f> before = std::exchange(state.screen, to);
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) {
    // Entering the world places every window anew.
    state.unlimited.clear();
    return;
  }
  if (!before || *before == to) return;
  const ui::Vec2f from = *before;

  // The minimap and the game view stand where the HUD's records say.
  const ui::WindowId minimap = ui::window_id(ui::kMinimapWindow);
  const ui::WindowId game_view = ui::window_id(ui::kGameViewWindow);
  if (hud->minimap.pos) hud->minimap.pos = follow_place(state, minimap, *hud->minimap.pos, from, to);
  if (hud->game_view_pos) hud->game_view_pos = follow_place(state, game_view, *hud->game_view_pos, from, to);

  // Every other window the toolkit keeps, shown or closed; menus, pop-ups and hover texts open anew
  // where they are asked for, and a child moves with its window.
  ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  constexpr ImGuiWindowFlags k_not_placed =
      ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
  for (ImGuiWindow* window : toolkit.Windows) {
    if ((window->Flags & k_not_placed) != 0 || window->ID == minimap || window->ID == game_view) continue;
    const ui::Vec2f pos = follow_place(state, window->ID, ui::Vec2f{window->Pos.x, window->Pos.y}, from, to);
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
