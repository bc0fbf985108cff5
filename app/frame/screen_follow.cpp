#include "app/frame/screen_follow.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <utility>

#include "app/frame/ui_context_services.hpp"
#include "app/hud/game_viewport.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

// The windows of a layout file's blocks, with their toolkit ids. The minimap's size is its picture's
// side and the game view's the player's: neither is a window size that waits or that the room
// squeezes.
struct LayoutWindow {
  ui::WindowGeometry ui::WindowLayout::*geometry;
  std::string_view id_source;
  bool sized;
};
constexpr std::array<LayoutWindow, 11> k_layout_windows{{
    {&ui::WindowLayout::stats, ui::kStatsWindow, true},
    {&ui::WindowLayout::inventory, ui::kInventoryWindow, true},
    {&ui::WindowLayout::skills, ui::kSkillsWindow, true},
    {&ui::WindowLayout::chat, ui::kChatWindow, true},
    {&ui::WindowLayout::minimap, ui::kMinimapWindow, false},
    {&ui::WindowLayout::hotkeys, ui::kHotkeysWindow, true},
    {&ui::WindowLayout::options, ui::kOptionsWindow, true},
    {&ui::WindowLayout::game, ui::kGameViewWindow, false},
    {&ui::WindowLayout::battle, ui::kBattleListWindow, true},
    {&ui::WindowLayout::tracker, ui::kKillTrackerWindow, true},
    {&ui::WindowLayout::quest_tracker, ui::kQuestTrackerWindow, true},
}};

// The windows whose places no layout keeps: within the run they keep them from one session to the
// next.
constexpr std::array<std::string_view, 2> k_kept_in_run{ui::kVipListWindow, ui::kIgnoreListWindow};

ui::Vec2f scaled(ui::Vec2f pos, ui::Vec2f factors) { return {pos.x * factors.x, pos.y * factors.y}; }

// A place that waits for window `id`: `chosen` at the reference screen, standing at `placed` on this
// screen.
void wait_at(ui::WindowPlaces& places, ui::WindowId id, ui::Vec2f chosen, ui::Vec2f placed,
             std::optional<ui::Vec2f> size) {
  ui::WindowPlaces::Place place = ui::WindowPlaces::Place::at(chosen, placed);
  place.waiting = true;
  place.own_size = size;
  places.windows.insert_or_assign(id, place);
}

// A layout's position `pos` waiting for window `id` on `screen`, to which the layout's positions are
// carried by `factors`: it stands where the rescaling puts it, and its chosen place is that place at
// the reference screen, unrounded.
void wait_at_layout_place(ui::WindowPlaces& places, ui::WindowId id, ui::Vec2f pos, ui::Vec2f factors, ui::Vec2f screen,
                          std::optional<ui::Vec2f> size) {
  if (ui::has_chosen_place(places, id)) return;
  const ui::Vec2f kept = ui::keep_position_on_screen(scaled(pos, factors), screen);
  const ui::Vec2f placed = ui::limit_position_to_screen(scaled(pos, factors), screen);
  const ui::Vec2f chosen = places.reference ? scaled(kept, ui::screen_scale_factors(screen, *places.reference)) : kept;
  wait_at(places, id, chosen, placed, size);
}

// A position that waits for its window to be shown, carried from a screen of size `from` to the
// current one. Its window's size is not known yet, so the place is kept on the screen by the layout's
// rule; the window is put in the room when it is shown. A window shown in this session stands where
// the room's rule shows it, and its position no longer waits: the toolkit's memory of a window from
// an earlier session does.
void follow_waiting(ui::WindowPlaces& places, ui::WindowId id, std::optional<ui::Vec2f>& pos, ui::Vec2f from,
                    ui::Vec2f to) {
  if (!pos || ui::has_chosen_place(places, id)) return;
  const auto kept = places.windows.find(id);
  const std::optional<ui::Vec2f> size = kept != places.windows.end() ? kept->second.own_size : std::nullopt;
  const ui::Vec2f chosen = ui::chosen_place(places, id, *pos, from);
  const ui::Vec2f placed = ui::limit_position_to_screen(ui::carried_place(places, chosen), to);
  wait_at(places, id, chosen, placed, size);
  pos = placed;
}

// A place that waits for a window no layout keeps, carried from one screen to another.
void follow_waiting_kept(ui::WindowPlaces& places, ui::WindowId id, ui::Vec2f to) {
  const auto kept = places.windows.find(id);
  if (kept == places.windows.end() || !kept->second.waiting) return;
  kept->second.placed = ui::limit_position_to_screen(ui::carried_place(places, kept->second.chosen), to);
}

// Leaving the world: the places of the windows no layout keeps, as shares of the reference screen.
void keep_for_the_run(ui::WindowPlaces& places) {
  const ui::Vec2f reference = *places.reference;
  if (!(reference.x > 0.0f) || !(reference.y > 0.0f)) return;
  for (const std::string_view id_source : k_kept_in_run) {
    const auto kept = places.windows.find(ui::window_id(id_source));
    if (kept == places.windows.end()) continue;
    const ui::Vec2f chosen = kept->second.chosen;
    places.kept_in_run.insert_or_assign(kept->first, ui::Vec2f{chosen.x / reference.x, chosen.y / reference.y});
  }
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
    if (places.reference) keep_for_the_run(places);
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
      {&hud->stats, ui::kStatsWindow},     {&hud->inventory, ui::kInventoryWindow}, {&hud->skills, ui::kSkillsWindow},
      {&hud->chat, ui::kChatWindow},       {&hud->minimap, ui::kMinimapWindow},     {&hud->hotkeys, ui::kHotkeysWindow},
      {&hud->options, ui::kOptionsWindow},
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
  for (const std::string_view id_source : k_kept_in_run) follow_waiting_kept(places, ui::window_id(id_source), to);
}

void enter_chosen_places(ui::WindowPlaces& places, const std::optional<ui::WindowLayout>& read, ui::Vec2f screen) {
  // A session the screen's pass has not seen end (its end and this entry came in one frame).
  if (places.reference) keep_for_the_run(places);
  places.windows.clear();
  places.room.reset();
  places.reference = screen;
  for (const auto& [id, share] : places.kept_in_run) {
    const ui::Vec2f at{share.x * screen.x, share.y * screen.y};
    wait_at(places, id, at, ui::limit_position_to_screen(at, screen), std::nullopt);
  }
  if (read) wait_at_layout_places(places, *read, screen);
}

void wait_at_layout_places(ui::WindowPlaces& places, const ui::WindowLayout& read, ui::Vec2f screen) {
  const ui::Vec2f factors = ui::screen_scale_factors(read.screen_size, screen);
  for (const LayoutWindow& window : k_layout_windows) {
    const ui::WindowGeometry& geometry = read.*window.geometry;
    if (!geometry.pos) continue;
    wait_at_layout_place(places, ui::window_id(window.id_source), *geometry.pos, factors, screen,
                         window.sized ? geometry.size : std::nullopt);
  }
  for (const ui::ContainerLayout& container : read.containers) {
    if (container.pos) {
      wait_at_layout_place(places, container_window_id(container.index), *container.pos, factors, screen, std::nullopt);
    }
  }
}

void keep_chosen_places(const ui::WindowPlaces& places, ui::WindowLayout& layout) {
  if (!places.reference || !layout.screen_size) return;
  const ui::Vec2f screen = *layout.screen_size;
  const auto keep = [&](std::optional<ui::Vec2f>& pos, std::optional<ui::Vec2f>* size, ui::WindowId id) {
    const auto kept = places.windows.find(id);
    if (kept != places.windows.end() && kept->second.waiting) {
      // Not shown since the entry: the toolkit may still keep it where an earlier session left it.
      pos = kept->second.chosen;
      if (size != nullptr && kept->second.own_size) *size = kept->second.own_size;
      return;
    }
    if (pos) pos = ui::chosen_place(places, id, *pos, screen);
    if (size != nullptr && *size && kept != places.windows.end() && kept->second.squeezed() && kept->second.own_size) {
      *size = kept->second.own_size;
    }
  };
  for (const LayoutWindow& window : k_layout_windows) {
    ui::WindowGeometry& geometry = layout.*window.geometry;
    keep(geometry.pos, window.sized ? &geometry.size : nullptr, ui::window_id(window.id_source));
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
