#include "app/frame/screen_follow.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/frame/ui_context_services.hpp"
#include "app/hud/game_viewport.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

ui::Vec2f scaled(ui::Vec2f pos, ui::Vec2f factors) { return {pos.x * factors.x, pos.y * factors.y}; }

// Where the chosen place of window `id` at `pos` on `from` lies on `to`, before it is kept on the screen.
ui::Vec2f carried(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f from, ui::Vec2f to,
                  ui::Vec2f& chosen) {
  chosen = chosen_place(state, id, pos, from);
  return scaled(chosen, ui::screen_scale_factors(state.reference.value_or(from), to));
}

// A position that waits for its window to be shown. Its window's size is not known yet, so the
// place is kept on the screen by the layout's rule; a window the toolkit already keeps was followed
// with its size, and the position waits at that place.
void follow_waiting(ScreenFollowState& state, ui::WindowId id, std::optional<ui::Vec2f>& pos, ui::Vec2f from,
                    ui::Vec2f to) {
  if (!pos) return;
  if (const ImGuiWindow* window = ImGui::FindWindowByID(id)) {
    pos = ui::Vec2f{window->Pos.x, window->Pos.y};
    return;
  }
  ui::Vec2f chosen;
  const ui::Vec2f placed = ui::limit_position_to_screen(carried(state, id, *pos, from, to, chosen), to);
  state.followed.insert_or_assign(id, ScreenFollowState::Followed{chosen, placed});
  pos = placed;
}

}  // namespace

ui::Vec2f chosen_place(const ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f screen) {
  const auto kept = state.followed.find(id);
  // Still where the last change put it: the place the player chose stays.
  if (kept != state.followed.end() && kept->second.placed == pos) return kept->second.chosen;
  if (!state.reference) return pos;
  return scaled(pos, ui::screen_scale_factors(screen, *state.reference));
}

ui::Vec2f follow_place(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f size, ui::Vec2f from,
                       ui::Vec2f to, const ui::Rect& room) {
  ui::Vec2f chosen;
  const ui::Vec2f placed = ui::keep_window_in_room(carried(state, id, pos, from, to, chosen), size, room);
  state.followed.insert_or_assign(id, ScreenFollowState::Followed{chosen, placed});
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
    state.reference.reset();
    return;
  }
  // The world's layout was fitted to the screen of the pass before the entry.
  if (!state.reference) state.reference = before.value_or(to);
  const bool changed = before && *before != to;
  // Between changes only the windows a change placed are looked at: one whose size changed since
  // (its content, or a height that follows the room) is kept in the room from its chosen place.
  if (!changed && state.followed.empty()) return;
  const ui::Vec2f from = changed ? *before : to;

  const ui::Rect room{0.0f, 0.0f, to.x, std::max(to.y - hud::bottom_bar_height(), 0.0f)};
  ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  const ui::WindowId minimap = ui::window_id(ui::kMinimapWindow);
  const ui::WindowId game_view = ui::window_id(ui::kGameViewWindow);

  // Every window the toolkit keeps, shown or closed, but the minimap and the game view, which the
  // HUD places; menus, pop-ups and hover texts open anew where they are asked for, and a child moves
  // with its window.
  constexpr ImGuiWindowFlags k_not_placed =
      ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
  for (ImGuiWindow* window : toolkit.Windows) {
    if ((window->Flags & k_not_placed) != 0 || window->ID == minimap || window->ID == game_view) continue;
    const ui::Vec2f pos{window->Pos.x, window->Pos.y};
    if (!changed) {
      const auto kept = state.followed.find(window->ID);
      if (kept == state.followed.end() || kept->second.placed != pos) continue;
    }
    const ui::Vec2f placed =
        follow_place(state, window->ID, pos, ui::Vec2f{window->Size.x, window->Size.y}, from, to, room);
    if (placed != pos) ImGui::SetWindowPos(window, ImVec2(placed.x, placed.y), ImGuiCond_Always);
  }
  if (!changed) return;

  // The minimap and the game view stand where the HUD's records say. The view is fitted into the
  // room from where it stands, so it needs room for its smallest size only.
  if (hud->minimap.pos) {
    const ImGuiWindow* shown = ImGui::FindWindowByID(minimap);
    const ui::Vec2f size =
        shown != nullptr ? ui::Vec2f{shown->Size.x, shown->Size.y} : ui::Vec2f{hud->minimap_size, hud->minimap_size};
    hud->minimap.pos = follow_place(state, minimap, *hud->minimap.pos, size, from, to, room);
  }
  if (hud->game_view_pos) {
    hud->game_view_pos = follow_place(state, game_view, *hud->game_view_pos, hud::k_viewport_min_size, from, to, room);
  }

  // Positions of a layout whose windows have not been shown yet.
  const std::pair<ui::HudWindow*, std::string_view> hud_windows[] = {
      {&hud->stats, ui::kStatsWindow}, {&hud->inventory, ui::kInventoryWindow}, {&hud->skills, ui::kSkillsWindow},
      {&hud->chat, ui::kChatWindow},   {&hud->hotkeys, ui::kHotkeysWindow},     {&hud->options, ui::kOptionsWindow},
  };
  for (const auto& [window, id_source] : hud_windows) {
    follow_waiting(state, ui::window_id(id_source), window->pos, from, to);
  }
  const std::pair<SidePanelWindow*, std::string_view> panels[] = {
      {&app.panels.battle_list, ui::kBattleListWindow},
      {&app.panels.kill_tracker, ui::kKillTrackerWindow},
      {&app.panels.quest_tracker, ui::kQuestTrackerWindow},
  };
  for (const auto& [panel, id_source] : panels) follow_waiting(state, ui::window_id(id_source), panel->pos, from, to);
  for (auto& [index, container] : app.container_restore_slots) {
    follow_waiting(state, container_window_id(index), container.pos, from, to);
  }
}

void keep_chosen_places(const ScreenFollowState& state, ui::WindowLayout& layout) {
  if (!state.reference || !layout.screen_size) return;
  const ui::Vec2f screen = *layout.screen_size;
  const auto keep = [&](std::optional<ui::Vec2f>& pos, ui::WindowId id) {
    if (!pos) return;
    const ui::Vec2f chosen = chosen_place(state, id, *pos, screen);
    pos = ui::Vec2f{std::round(chosen.x), std::round(chosen.y)};
  };
  const std::pair<ui::WindowGeometry*, std::string_view> windows[] = {
      {&layout.stats, ui::kStatsWindow},
      {&layout.inventory, ui::kInventoryWindow},
      {&layout.skills, ui::kSkillsWindow},
      {&layout.chat, ui::kChatWindow},
      {&layout.minimap, ui::kMinimapWindow},
      {&layout.hotkeys, ui::kHotkeysWindow},
      {&layout.options, ui::kOptionsWindow},
      {&layout.game, ui::kGameViewWindow},
      {&layout.battle, ui::kBattleListWindow},
      {&layout.tracker, ui::kKillTrackerWindow},
      {&layout.quest_tracker, ui::kQuestTrackerWindow},
  };
  for (const auto& [geometry, id_source] : windows) keep(geometry->pos, ui::window_id(id_source));
  for (ui::ContainerLayout& container : layout.containers) keep(container.pos, container_window_id(container.index));
  layout.screen_size = state.reference;
}

}  // namespace kavra::app
