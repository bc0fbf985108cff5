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

// A position that waits for its window to be shown, carried from a screen of size `from` to the
// current one. Its window's size is not known yet, so the place is kept on the screen by the layout's
// rule; the window is put in the room when it is first laid out. A window the toolkit already keeps
// stands where the room's rule shows it, and the position waits at that place.
void follow_waiting(ui::WindowPlaces& places, ui::WindowId id, std::optional<ui::Vec2f>& pos, ui::Vec2f from,
                    ui::Vec2f to) {
  if (!pos) return;
  if (const ImGuiWindow* window = ImGui::FindWindowByID(id)) {
    pos = ui::Vec2f{window->Pos.x, window->Pos.y};
    return;
  }
  const ui::Vec2f chosen = ui::chosen_place(places, id, *pos, from);
  const ui::Vec2f placed = ui::limit_position_to_screen(ui::carried_place(places, chosen), to);
  places.windows.insert_or_assign(id, ui::WindowPlaces::Place::at(chosen, placed));
  pos = placed;
}

}  // namespace

void follow_screen_size(ui::WindowPlaces& places, App& app) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (!(display.x > 0.0f) || !(display.y > 0.0f)) return;
  const ui::Vec2f to{display.x, display.y};
  const std::optional<ui::Vec2f> before = std::exchange(places.screen, to);
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) {
    // Entering the world places every window anew.
    places.windows.clear();
    places.reference.reset();
    places.room.reset();
    return;
  }
  // The world's layout was fitted to the screen of the pass before the entry.
  if (!places.reference) places.reference = before.value_or(to);
  places.room = ui::Rect{0.0f, 0.0f, to.x, std::max(to.y - hud::bottom_bar_height(), 0.0f)};
  if (!before || *before == to) return;
  const ui::Vec2f from = *before;

  // The game view is fitted into the room from where it stands, so it needs room for its smallest
  // size only.
  if (hud->game_view_pos) {
    const ui::WindowId game_view = ui::window_id(ui::kGameViewWindow);
    const ui::Vec2f chosen = ui::chosen_place(places, game_view, *hud->game_view_pos, from);
    const ui::Vec2f placed =
        ui::keep_window_in_room(ui::carried_place(places, chosen), hud::k_viewport_min_size, *places.room);
    places.windows.insert_or_assign(game_view, ui::WindowPlaces::Place::at(chosen, placed));
    hud->game_view_pos = placed;
  }

  // Positions of a layout whose windows have not been shown yet.
  const std::pair<ui::HudWindow*, std::string_view> hud_windows[] = {
      {&hud->stats, ui::kStatsWindow}, {&hud->inventory, ui::kInventoryWindow}, {&hud->skills, ui::kSkillsWindow},
      {&hud->chat, ui::kChatWindow},   {&hud->hotkeys, ui::kHotkeysWindow},     {&hud->options, ui::kOptionsWindow},
  };
  for (const auto& [window, id_source] : hud_windows) {
    follow_waiting(places, ui::window_id(id_source), window->pos, from, to);
  }
  const std::pair<SidePanelWindow*, std::string_view> panels[] = {
      {&app.panels.battle_list, ui::kBattleListWindow},
      {&app.panels.kill_tracker, ui::kKillTrackerWindow},
      {&app.panels.quest_tracker, ui::kQuestTrackerWindow},
  };
  for (const auto& [panel, id_source] : panels) follow_waiting(places, ui::window_id(id_source), panel->pos, from, to);
  for (auto& [index, container] : app.container_restore_slots) {
    follow_waiting(places, container_window_id(index), container.pos, from, to);
  }
}

void keep_chosen_places(const ui::WindowPlaces& places, ui::WindowLayout& layout) {
  if (!places.reference || !layout.screen_size) return;
  const ui::Vec2f screen = *layout.screen_size;
  const auto keep = [&](std::optional<ui::Vec2f>& pos, std::optional<ui::Vec2f>* size, ui::WindowId id) {
    if (pos) {
      const ui::Vec2f chosen = ui::chosen_place(places, id, *pos, screen);
      pos = ui::Vec2f{std::round(chosen.x), std::round(chosen.y)};
    }
    const auto kept = places.windows.find(id);
    if (size != nullptr && *size && kept != places.windows.end() && kept->second.squeezed() && kept->second.own_size) {
      *size = kept->second.own_size;
    }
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
  for (const auto& [geometry, id_source] : windows) {
    // The minimap's size is its picture's side and the game view's the player's, never squeezed.
    const bool sized = id_source != ui::kMinimapWindow && id_source != ui::kGameViewWindow;
    keep(geometry->pos, sized ? &geometry->size : nullptr, ui::window_id(id_source));
  }
  for (ui::ContainerLayout& container : layout.containers) {
    const ui::WindowId id = container_window_id(container.index);
    keep(container.pos, nullptr, id);
    const auto kept = places.windows.find(id);
    if (container.height && kept != places.windows.end() && kept->second.squeezed() && kept->second.own_size) {
      container.height = kept->second.own_size->y;
    }
  }
  layout.screen_size = places.reference;
}

}  // namespace kavra::app
