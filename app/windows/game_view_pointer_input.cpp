#include "app/windows/game_view_pointer_input.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/map_picking.hpp"
#include "app/hud/item_slot.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/game_view_drags.hpp"
#include "core/log.hpp"

namespace kavra::app::windows {

namespace {

float pixels_per_point() {
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  return scale > 0.0f ? scale : 1.0f;
}

// A press and release without moving past the drag threshold: a click, not the end of a drag.
bool clicked(int button) {
  const ImGuiIO& io = ImGui::GetIO();
  const float threshold = io.MouseDragThreshold;
  return io.MouseReleased[button] && io.MouseDragMaxDistanceSqr[button] < threshold * threshold;
}

std::vector<std::uint32_t> creatures_on(const App& app, core::Position tile) {
  std::vector<std::uint32_t> ids;
  // Snapshot order first, as the right-click menu takes them.
  for (const std::uint32_t id : app.interaction.creature_order) {
    const auto it = app.world_map.creatures.find(id);
    if (it != app.world_map.creatures.end() && it->second.position == tile) ids.push_back(id);
  }
  for (const auto& [id, creature] : app.world_map.creatures) {
    if (creature.position == tile && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

DragOffer offer_at(const App& app, const std::optional<core::Position>& tile, std::array<float, 2> point,
                   const ViewCamera& camera, const ui::Rect& view) {
  DragOfferInput in;
  in.player_dead = app.death_dialog_open;
  in.tile = tile;
  in.player_id = app.game_frame.player_id;
  std::vector<std::uint32_t> creatures;
  if (tile && app.thing_types) {
    const core::Position player = app.frame.player.position;
    in.tile_item = top_moveable_item_at(app.world_map, *app.thing_types, app.items_kvx.get(), player, *tile);
    if (!in.tile_item) {
      const float world_x = (point[0] - view.left - view.width() / 2.0f) / camera.zoom + camera.centre[0];
      const float world_y = (point[1] - view.top - view.height() / 2.0f) / camera.zoom + camera.centre[1];
      if (auto picked = pick_thing_at(world_x, world_y, *tile, *app.thing_types, app.items_kvx.get(), app.world_map)) {
        in.picked_item = top_moveable_item_at(app.world_map, *app.thing_types, app.items_kvx.get(), player, *picked);
      }
    }
    creatures = creatures_on(app, *tile);
    in.creatures_on_tile = creatures;
  }
  return ground_drag_offer(in);
}

void offer_drag(App& app, const ViewCamera& camera, const ui::Rect& view) {
  if (app.death_dialog_open) return;
  // Only the primary button drags things off the map; the toolkit would start a drag with whichever
  // button holds the guard, and a secondary press stays a right click however far it moves.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId == g.LastItemData.ID && g.ActiveIdMouseButton != ImGuiMouseButton_Left) return;
  if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) return;
  // Worked out once, where the primary press began: the drag starts a few pixels later. Inside the
  // source the toolkit's payload always exists; it has no type until one is set.
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload == nullptr || payload->DataType[0] == '\0') {
    const ImVec2 press = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
    const float ppp = pixels_per_point();
    const std::array<float, 2> point{press.x * ppp, press.y * ppp};
    const std::optional<core::Position> tile = tile_under_point(view, point, camera);
    const DragOffer offer = offer_at(app, tile, point, camera, view);
    if (const auto* item = std::get_if<hud::ItemDrag>(&offer)) {
      ImGui::SetDragDropPayload(hud::k_item_drag_payload, item, sizeof *item, ImGuiCond_Once);
    } else if (const auto* creature = std::get_if<CreatureDrag>(&offer)) {
      ImGui::SetDragDropPayload(k_creature_drag_payload, creature, sizeof *creature, ImGuiCond_Once);
      if (log::enabled(log::Level::Info, "kavra_app")) {
        log::info("kavra_app", "creature-push: offering drag for entity={} at tile=({}, {}, {})", creature->creature_id,
                  creature->from.x, creature->from.y, creature->from.z);
      }
    }
  }
  ImGui::EndDragDropSource();
}

void take_drop(App& app, const std::optional<core::Position>& tile) {
  if (app.death_dialog_open || !ImGui::BeginDragDropTarget()) return;
  if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(hud::k_item_drag_payload)) {
    hud::ItemDrag drag;
    std::memcpy(&drag, payload->Data, sizeof drag);
    if (app.net && app.thing_types) {
      const ForgeState* forge = app.interaction.forge ? &*app.interaction.forge : nullptr;
      const std::uint8_t stackpos =
          tile ? drop_stack_position(app.world_map, app.items_kvx.get(), app.frame.player.position, *tile) : 0;
      drop_item_on_view(*app.net, forge, *app.thing_types, app.interaction.move_count_prompt, ImGui::GetIO().KeyCtrl,
                        drag, tile, stackpos);
    }
  } else if (const ImGuiPayload* pushed = ImGui::AcceptDragDropPayload(k_creature_drag_payload)) {
    CreatureDrag drag;
    std::memcpy(&drag, pushed->Data, sizeof drag);
    std::optional<core::Position> current;
    if (const auto it = app.world_map.creatures.find(drag.creature_id); it != app.world_map.creatures.end()) {
      current = it->second.position;
    }
    if (app.net) push_creature(*app.net, drag, tile, current);
  }
  ImGui::EndDragDropTarget();
}

}  // namespace

ViewCamera view_camera_of(const App& app, const FrameScratch& scratch) {
  const auto& glide = app.frame.player.camera_centre;
  // The world is shown at the display scale the render phase chose for the panel (last frame's), so
  // that a point maps to the tile drawn under it.
  const GameFrameState& frame = app.game_frame;
  const float zoom =
      frame.game_view_visible && frame.view.display_scale > 0.0f ? frame.view.display_scale : k_view_zoom;
  return ViewCamera{{std::round(glide[0] + 16.0f), std::round(glide[1] + 16.0f)}, zoom, scratch.viewed_floor};
}

void game_view_pointer_input(App& app, FrameScratch& scratch) {
  ui::GameHud* hud = screen_hud(app.screen);
  const ImGuiIO& io = ImGui::GetIO();
  const float ppp = pixels_per_point();
  const ViewCamera camera = view_camera_of(app, scratch);
  std::optional<core::Position> tile;
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    tile = tile_under_point(scratch.game_view_rect, {io.MousePos.x * ppp, io.MousePos.y * ppp}, camera);
  }

  // A press that a pop-up or a modal dialog of the toolkit holds (one that closes it, or acts in it),
  // and its release, never reach the world, even once the pop-up has closed.
  const bool primary_held = app.frame_input.pointer_held_by_popup(ImGuiMouseButton_Left);
  const bool secondary_held = app.frame_input.pointer_held_by_popup(ImGuiMouseButton_Right);

  PointerFrame frame;
  frame.tile = tile;
  frame.pointer = {io.MousePos.x, io.MousePos.y};
  frame.primary_clicked = !primary_held && clicked(ImGuiMouseButton_Left);
  frame.secondary_clicked = !secondary_held && clicked(ImGuiMouseButton_Right);
  frame.primary_down = !primary_held && io.MouseDown[ImGuiMouseButton_Left];
  frame.secondary_down = !secondary_held && io.MouseDown[ImGuiMouseButton_Right];
  frame.escape_pressed = app.frame_input.key_pressed(SDL_SCANCODE_ESCAPE);
  frame.ctrl = io.KeyCtrl;
  frame.menu_open = app.interaction.open_context_menu.has_value();
  frame.crosshair = app.interaction.pending_use_with || app.interaction.pending_trade_with;

  if (hud != nullptr && hud->viewport_layer.id != 0 && scratch.game_view_rect) {
    const ui::Rect& px = *scratch.game_view_rect;
    const ImVec2 min(px.left / ppp, px.top / ppp);
    const ImVec2 size(px.width() / ppp, px.height() / ppp);
    // Appends to the game viewport's window, so the button lies in its layer: a window above the
    // world takes the hover from it.
    ImGui::Begin("Game###game_viewport_window");
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(min);
    // A secondary press on the map never drags (offer_drag), so its release is a right click even
    // when the pointer moved on the way: the guard held by the secondary button until now.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const bool secondary_on_guard =
        g.ActiveId == ImGui::GetID("viewport_click_guard") && g.ActiveIdMouseButton == ImGuiMouseButton_Right;
    ImGui::InvisibleButton("viewport_click_guard", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    frame.guard_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    if (secondary_on_guard && !secondary_held && io.MouseReleased[ImGuiMouseButton_Right]) {
      frame.secondary_clicked = true;
    }
    if (!primary_held) offer_drag(app, camera, px);
    // The drops land on an item of their own over the same rectangle: the toolkit takes no drop on
    // the item a drag began on, and a drag off the map begins on the guard.
    ImGui::ItemAdd(ImRect(min, ImVec2(min.x + size.x, min.y + size.y)), ImGui::GetID("ground_item_dnd"));
    take_drop(app, tile);
    ImGui::SetCursorScreenPos(cursor);
    ImGui::End();
  }
  handle_game_view_pointer(frame, scratch.results, app.game_view_layer.look_chord);
}

void show_crosshair_cursor() {
  static SDL_Cursor* crosshair = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  if (crosshair != nullptr) SDL_SetCursor(crosshair);
}

}  // namespace kavra::app::windows
