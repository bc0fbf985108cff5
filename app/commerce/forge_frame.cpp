/*
 * Connects the forge state held in app.interaction.forge to the frame. Server events create,
 * change or drop that optional state, and the refresh, mark and window steps return early while it
 * is absent. Before the window is drawn, the current inventory and open containers are copied into
 * the state, so the window works on slots that were just re-checked. The actions the window
 * returns are carried out at once with the network connection. The HUD marks are rebuilt from the
 * same state in a step of their own.
 */
#include "app/commerce/forge_frame.hpp"

#include <imgui.h>

#include <variant>

#include "app/commerce/forge_window.hpp"
#include "app/frame/frame_collections.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_log = "kavra_app";

std::optional<ForgeInventory> inventory_of(const App& app) {
  const auto& inventory = app.world_events.hud.inventory;
  if (!inventory) return std::nullopt;
  return inventory->slots;
}

}  // namespace

void apply_forge_event(App& app, const net::NetEventPayload& event) {
  std::optional<ForgeState>& forge = app.interaction.forge;
  if (const auto* result = std::get_if<net::ev::ForgeResult>(&event)) {
    if (!result->outcome) {
      log::debug(k_log, "forge closed by the server");
      forge.reset();
      return;
    }
    log::debug(k_log, "forge result: tab {}, outcome {}, {} rows", result->outcome->operation, result->outcome->state,
               result->outcome->lines.size());
    // A new state starts on Refine with serial 0, so apply_forge_result then drops a result that
    // answers a nonzero request number.
    if (!forge) forge = new_forge_state();
    apply_forge_result(*forge, *result->outcome);
  } else if (std::holds_alternative<net::ev::TradeOffered>(event) ||
             std::holds_alternative<net::ev::TradeClosed>(event)) {
    if (forge) forge_has_items(*forge);
  } else if (std::holds_alternative<net::ev::Disconnected>(event) ||
             std::holds_alternative<net::ev::EnteredWorld>(event)) {
    forge.reset();
  }
}

void refresh_forge_items(App& app) {
  if (!app.interaction.forge || !is_game_screen(app.screen)) return;
  collect_forge_items(*app.interaction.forge, inventory_of(app), app.window_states.containers.open);
}

void update_forge_marks(App& app) {
  ForgeHudMarks& marks = app.forge_marks;
  // Emptied first, so that the early return below leaves no mark from an earlier frame.
  marks = ForgeHudMarks{};
  std::optional<ForgeState>& forge = app.interaction.forge;
  if (!forge || !is_game_screen(app.screen)) return;
  const std::optional<std::vector<net::OpenContainer>> containers = app.window_states.containers.open;
  // Comes before the slots are collected because it can move or clear the target, and
  // forge_slot_holds_item leaves out the location where the target stands.
  marks.source = check_forge_sources(*forge, inventory_of(app), containers);
  for (const std::uint32_t slot :
       collect_matching_indices(forge, 0, static_cast<std::uint32_t>(net::kInventorySlots), forge_slot_holds_item)) {
    marks.inventory_slots.push_back(static_cast<std::uint8_t>(slot));
  }
}

void show_forge_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  std::optional<ForgeState>& forge = app.interaction.forge;
  if (hud == nullptr || !app.net || !forge) return;
  collect_forge_items(*forge, inventory_of(app), app.window_states.containers.open);
  const ItemIconLookup icons = [hud](std::uint16_t item_id) {
    return ui::item_sprite_for(hud->item_first_sprites, hud->item_patterns, item_id, false, 0);
  };
  act_on_forge_actions(show_forge_window(*forge, icons, ImGui::GetTime()), forge, *app.net);
}

}  // namespace kavra::app
