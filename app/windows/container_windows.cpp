#include "app/windows/container_windows.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/frame/frame_helpers.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/container_window.hpp"
#include "app/windows/panel_frame.hpp"
#include "assets/custom_merge.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

ImVec2 im(ui::Vec2f v) { return ImVec2(v.x, v.y); }

// Where a container that opened in this frame goes: next to the containers shown before and those
// placed in this frame, else under the inventory; none leaves it to the toolkit. The screen above
// the menu bar holds it, so that it never covers the bar's buttons.
std::optional<ImVec2> placement(std::vector<ui::Rect>& placed, const ui::WindowAreas& areas, float height) {
  const std::optional<ui::Rect> inventory = areas.area(ui::window_id(ui::kInventoryWindow));
  ui::Rect above_bar = areas.screen_rect();
  above_bar.bottom = std::max(above_bar.top, above_bar.bottom - hud::bottom_bar_height());
  const std::optional<std::array<float, 2>> at =
      place_new_window(placed, k_container_window_width, height, above_bar, inventory);
  if (!at) return std::nullopt;
  placed.push_back({(*at)[0], (*at)[1], (*at)[0] + k_container_window_width, (*at)[1] + height});
  return ImVec2((*at)[0], (*at)[1]);
}

}  // namespace

void show_container_windows(App& app, const SlotBadges& slot_badges, Clock::time_point now) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net) return;
  ContainerRecords& records = app.window_states.containers;
  static const assets::DatFile no_things;
  const assets::DatFile& things = app.thing_types ? *app.thing_types : no_things;
  // The custom content pack's item texts (empty without a pack), published once at start-up.
  const ItemDescriptions& names = assets::custom_item_names();
  const ItemDescriptions& descriptions = assets::custom_item_descriptions();

  // Once both buttons are up the look chord may look again.
  if (!ImGui::IsMouseDown(ImGuiMouseButton_Left) && !ImGui::IsMouseDown(ImGuiMouseButton_Right)) {
    hud->look_chord_used = false;
  }
  ContainerSlotContext slots{*app.net,
                             things,
                             hud::ItemPictures{hud->item_first_sprites, hud->item_patterns, &app.item_textures},
                             names,
                             descriptions,
                             app.interaction.pending_container_open,
                             app.interaction.pending_use_with,
                             app.interaction.forge ? &*app.interaction.forge : nullptr,
                             forge_target_cell(app.forge_marks),
                             app.interaction.move_count_prompt,
                             slot_badges,
                             app.interaction.open_context_menu,
                             app.death_dialog_open,
                             hud->look_chord_used,
                             hud->look_chord_used,
                             current_container_drag(),
                             now};
  const ItemIconLookup icons = [hud](std::uint16_t id) -> std::optional<ui::IconTexture> {
    const auto found = hud->item_first_sprites.find(id);
    if (found == hud->item_first_sprites.end()) return std::nullopt;
    return found->second;
  };

  ui::ImGuiWindowAreas areas;
  std::vector<ui::Rect> placed = collect_container_windows(records.open, records.shown_before, areas);
  ContainerIndexSet shown_now;
  std::vector<ui::ContainerLayout> snapshots;
  // A copy: the body's requests never change the list during the pass, but the list must not move
  // under the loop should an answer be applied.
  const std::vector<net::OpenContainer> open = records.open;
  for (const net::OpenContainer& container : open) {
    shown_now.set(container.index);
    float& opacity = records.opacity.try_emplace(container.index, 1.0f).first->second;
    std::optional<float> header;
    if (const auto measured = records.header_height.find(container.index); measured != records.header_height.end()) {
      header = measured->second;
    }
    const auto restored = app.container_restore_slots.find(container.index);
    const bool has_restored = restored != app.container_restore_slots.end();
    const ContainerWindowHeights heights =
        container_window_heights(container.capacity, container_chrome(ImGui::GetStyle(), header),
                                 has_restored ? restored->second.height : std::nullopt);

    // The layout's place and height, also for a window the toolkit keeps from before a logout.
    const ImGuiID id = container_window_id(container.index);
    const bool again = has_restored && ui::shown_again_after_entry(id);
    if (has_restored && restored->second.pos) {
      ImGui::SetNextWindowPos(im(*restored->second.pos), again ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
    } else if (!records.shown_before.test(container.index)) {
      if (const std::optional<ImVec2> at = placement(placed, areas, heights.initial)) {
        ImGui::SetNextWindowPos(*at, ImGuiCond_Always);
      }
    }
    ImGui::SetNextWindowSize(ImVec2(k_container_window_width, heights.initial),
                             again && restored->second.height ? ImGuiCond_Always : ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(k_container_window_width, heights.min),
                                        ImVec2(k_container_window_width, heights.max));

    push_panel_frame(panel_window_frame(ImGui::GetStyle(), opacity));
    const std::string name = "###" + container_window_id_source(container.index);
    // The window itself never scrolls: its title bar stays put and the slot grid scrolls instead.
    const bool drawn =
        ui::begin_window(name.c_str(), nullptr,
                         ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                               ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse));
    pop_panel_frame();
    bool close = false;
    std::optional<float> measured;
    if (drawn) {
      ContainerWindowInputs inputs{container, opacity, close, measured, records.paths, icons, slots};
      container_window_body(inputs);
    }
    ImGui::End();
    if (measured) records.header_height[container.index] = *measured;
    if (close) app.net->close_container(container.index);
  }
  records.shown_before = shown_now;

  for (const net::OpenContainer& container : open) {
    if (const auto snapshot = container_window_snapshot(records, areas, container.index)) {
      snapshots.push_back(
          {snapshot->index, snapshot->path.root, snapshot->path.steps, snapshot->pos, snapshot->height});
    }
  }
  app.panels.open_containers = std::move(snapshots);
}

}  // namespace kavra::app
