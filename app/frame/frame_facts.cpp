#include "app/frame/frame_facts.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "app/frame/app_views.hpp"
#include "app/frame/container_links.hpp"
#include "app/frame/container_restore.hpp"
#include "app/frame/creature_draw_list.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/frame_collections.hpp"
#include "app/frame/game_dialog_windows.hpp"
#include "app/frame/keyed_tables.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/frame/roof_cut.hpp"
#include "app/frame/session_services.hpp"
#include "app/frame/step_timing.hpp"
#include "app/frame/tile_rules.hpp"
#include "app/frame/update_status_copy.hpp"
#include "app/frame/world_draw_list.hpp"
#include "app/hud/game_hud.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/boot.hpp"
#include "app/shell/env.hpp"
#include "app/shell/initial_screen.hpp"
#include "app/windows/battle_list_icons.hpp"
#include "core/log.hpp"
#include "render/outfit_icon.hpp"
#include "ui/popup_presses.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t k_default_icon_frame_ms = 500;
constexpr std::string_view k_frame_facts_log = "kavra_app";

}  // namespace

std::int32_t floor_to_i32(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (floored >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(floored);
}

std::optional<core::Position> tile_under_pointer(std::array<float, 2> pointer, const PanelMapping& panel) {
  const auto [x, y, w, h] = panel.rect;
  if (!(pointer[0] >= x && pointer[0] < x + w && pointer[1] >= y && pointer[1] < y + h)) return std::nullopt;
  const double zoom = panel.zoom > 0.0f ? panel.zoom : 1.0;
  const double world_x = (pointer[0] - x - w / 2.0) / zoom + panel.view_centre[0];
  const double world_y = (pointer[1] - y - h / 2.0) / zoom + panel.view_centre[1];
  return core::Position{floor_to_i32(world_x / 32.0), floor_to_i32(world_y / 32.0),
                        static_cast<std::int8_t>(panel.floor)};
}

bool walk_keys_blocked(bool keyboard_wanted, bool npc_window_active, bool hud_allows, bool dialog_open) {
  const bool free = !npc_window_active;
  const bool open = keyboard_wanted ? free && hud_allows : free;
  return !open || dialog_open;
}

bool escape_acts(const EscapeGate& gate) {
  return gate.pressed && !gate.keyboard_wanted && !gate.death_dialog_open && !gate.context_menu_open &&
         !gate.use_with_pending && !gate.modal_open && !gate.hud_popup_open;
}

std::optional<std::size_t> animated_icon_frame(std::uint64_t elapsed_ms, std::optional<std::uint32_t> duration_ms,
                                               std::size_t frame_count) {
  if (frame_count == 0) return std::nullopt;
  const std::uint64_t duration = duration_ms.value_or(0) == 0 ? k_default_icon_frame_ms : *duration_ms;
  return static_cast<std::size_t>((elapsed_ms / duration) % frame_count);
}

std::string sync_debug_text(const SyncFacts& facts, std::span<const SyncCreature> creatures) {
  std::string text = fmt::format("me {},{},{} | srv {},{},{} | prewalk {} | q {}\nspeed {} | ground {} | step {}ms",
                                 facts.player.x, facts.player.y, facts.player.z, facts.server.x, facts.server.y,
                                 facts.server.z, facts.prewalk, facts.queued, facts.speed, facts.ground, facts.step_ms);
  std::vector<const SyncCreature*> players;
  for (const SyncCreature& creature : creatures) players.push_back(&creature);
  std::ranges::sort(players, {}, &SyncCreature::id);
  for (const SyncCreature* creature : players) {
    text += fmt::format("\n{} {},{},{}{}", creature->name, creature->position.x, creature->position.y,
                        creature->position.z, creature->gliding ? " (gliding)" : "");
  }
  return text;
}

namespace {

struct ToolkitReadings {
  std::optional<std::array<float, 2>> pointer;  // physical pixels
  bool keyboard_wanted = false;
  // A text field holds the keyboard (a held button or a press on the map also makes the toolkit
  // want it, but takes no keys).
  bool text_input = false;
  bool popup_open = false;
  // A modal dialog of the toolkit is open: it takes every key.
  bool modal_open = false;
};

ToolkitReadings read_toolkit(const App& app) {
  ToolkitReadings out;
  if (!app.ui_context || app.ui_context->imgui == nullptr) return out;
  std::lock_guard lock(app.ui_context->lock);
  ImGui::SetCurrentContext(app.ui_context->imgui);
  const ImGuiIO& io = ImGui::GetIO();
  out.keyboard_wanted = io.WantCaptureKeyboard;
  out.text_input = ui::text_field_holds_keyboard();
  out.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  out.modal_open = ui::modal_holds_input();
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    out.pointer = std::array<float, 2>{io.MousePos.x * io.DisplayFramebufferScale.x,
                                       io.MousePos.y * io.DisplayFramebufferScale.y};
  }
  return out;
}

SyncFacts sync_facts(App& app) {
  const PlayerWalk& walk = app_walk(app);
  const assets::DatFile& things = app_thing_types(app);
  SyncFacts facts;
  facts.player = walk.player_position;
  facts.server = walk.last_server_position;
  facts.prewalk = walk.prewalk.has_value();
  facts.queued = walk.server_step_queue.size();
  facts.speed = app.player_speed;
  facts.ground = tile_ground_speed(app.world_map, things, walk.player_position);
  facts.step_ms =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     Clock::duration(player_step_duration(walk.facing, facts.ground, app.player_speed)))
                                     .count());
  return facts;
}

// Where the world drawing puts a picture whose top-left corner is at pixel `point`: the tile its
// bottom-right pixel reaches, after the outfit's displacement (negative parts count as 0).
core::Position drawn_tile(std::array<float, 2> point, std::array<float, 2> displacement, std::int8_t z) {
  const auto axis = [](float p, float d) {
    return floor_to_i32((static_cast<double>(p) - std::max(d, 0.0f) + 31.0) / 32.0);
  };
  return {axis(point[0], displacement[0]), axis(point[1], displacement[1]), z};
}

std::array<float, 2> outfit_displacement(const assets::DatFile& things, std::uint16_t look_type, bool no_outfit) {
  if (no_outfit || look_type == 0) return {8.0f, 8.0f};
  const assets::ThingType* outfit = find_outfit(things, look_type);
  if (outfit == nullptr || !outfit->displacement()) return {0.0f, 0.0f};
  return {static_cast<float>(outfit->displacement()->x), static_cast<float>(outfit->displacement()->y)};
}

// The map preview describes the player's tile, the tile under the pointer and the roof cut; Space
// copies those lines, M and N start an effect and a missile at the player.
void preview_texts_and_keys(App& app, FrameScratch& scratch, const ToolkitReadings& toolkit) {
  const DrawInputs in = app_draw_inputs(app);
  scratch.preview_tile_text = describe_tile(in, scratch.player_position);
  if (!toolkit.pointer) {
    scratch.pointer_line = "mouse: (not hovering)";
  } else if (scratch.pointer_tile) {
    scratch.pointer_line = fmt::format("mouse: {}", describe_tile(in, *scratch.pointer_tile));
  } else {
    scratch.pointer_line = "mouse: (outside game panel)";
  }
  scratch.cutoff_line = fmt::format("cutoff: above_floor_cutoff={}", scratch.floor_cutoff);
  if (toolkit.keyboard_wanted) return;
  if (app.frame_input.key_pressed(SDL_SCANCODE_SPACE)) {
    std::string lines;
    for (const std::optional<std::string>* text :
         {&scratch.preview_tile_text, &scratch.pointer_line, &scratch.cutoff_line}) {
      if (!*text) continue;
      if (!lines.empty()) lines += '\n';
      lines += **text;
    }
    system_session_services().copy_to_clipboard(lines);
  }
  scratch.preview_effect_key = app.frame_input.key_pressed(SDL_SCANCODE_M);
  scratch.preview_missile_key = app.frame_input.key_pressed(SDL_SCANCODE_N);
}

void elevations_and_covers(App& app, FrameScratch& scratch) {
  const DrawInputs in = app_draw_inputs(app);
  const auto floor = static_cast<std::int8_t>(scratch.viewed_floor);
  // The floors the world drawing shows over this one, as the render passes cut them.
  const std::int8_t top = scratch.viewed_floor <= 7 ? static_cast<std::int8_t>(scratch.floor_cutoff) : floor;

  const PlayerState& player = app.frame.player;
  const PlayerOutfit look = player.pending_outfit.value_or(player.outfit);
  core::Position player_tile{player.position.x, player.position.y, floor};
  if (app_walk(app).glide_running()) {
    player_tile =
        drawn_tile(player.camera_centre, outfit_displacement(in.things, look.look_type, player.invisible), floor);
  }
  scratch.player_elevation = tile_elevation(in, player_tile);
  scratch.player_covered = covered_from_above(in, player.position, top);

  for (const auto& [id, creature] : app.world_map.creatures) {
    if (creature.position.z != floor) continue;
    std::array<float, 2> point{creature.position.x * 32.0f, creature.position.y * 32.0f};
    if (const auto anim = app.frame.creature_anims.find(id); anim != app.frame.creature_anims.end()) {
      const float t = step_progress(anim->second, scratch.now);
      for (int i = 0; i < 2; ++i)
        point[i] = std::round(anim->second.from[i] + (anim->second.to[i] - anim->second.from[i]) * t);
    }
    const std::array<float, 2> d = outfit_displacement(in.things, creature.outfit.looktype, creature.outfit.invisible);
    scratch.creature_elevations[id] = tile_elevation(in, drawn_tile(point, d, floor));
  }
  scratch.covered_creatures = covered_creatures_for_frame(
      app.world_map.creatures, scratch.viewed_floor, top,
      [&in](core::Position position, std::int8_t cut) { return covered_from_above(in, position, cut); });
}

}  // namespace

void frame_facts_phase(App& app, FrameScratch& scratch) {
  const ToolkitReadings toolkit = read_toolkit(app);
  const bool in_game = is_game_screen(app.screen);
  ui::GameHud* const hud = in_game ? screen_hud(app.screen) : nullptr;

  // The pointer's tile, on the panel the previous frame drew.
  if (toolkit.pointer && app.game_frame.game_view_visible) {
    const ViewGeometry& view = app.game_frame.view;
    const PanelMapping panel{view.view_rect, view.display_scale, world_camera_centre(app.frame.player.camera_centre),
                             scratch.viewed_floor};
    scratch.pointer_tile = tile_under_pointer(*toolkit.pointer, panel);
    if (scratch.pointer_tile) {
      const assets::DatFile& things = app_thing_types(app);
      const OutfitDisplacement displacement = [&things](std::uint16_t look) -> std::array<std::int32_t, 2> {
        if (look == 0) return {8, 8};
        const assets::ThingType* type = things.outfit(look);
        if (type == nullptr || !type->displacement()) return {0, 0};
        return {type->displacement()->x, type->displacement()->y};
      };
      scratch.hovered_creature = creature_at_tile(app.world_map.creatures, app.frame.creature_anims, displacement,
                                                  *scratch.pointer_tile, scratch.now);
    }
  }

  // The creatures' marks, made anew; the world drawing frames the creatures with them.
  const std::optional<std::uint32_t> hovered =
      hovered_for_highlights(app.game_lists.battle.highlighted, scratch.hovered_creature);
  const HighlightInputs marks{scratch.viewed_floor,       hovered,    app.attack_target, app.follow_target,
                              &app.creature_square_times, scratch.now};
  app.creature_highlights = creature_highlights_for_frame(app.world_map.creatures, marks);
  app.frame.creature_squares.clear();
  for (const auto& [id, colour] : app.creature_highlights) app.frame.creature_squares.emplace(id, colour);

  // The diagnostic texts and the Escape key.
  if (env_text("PELMORA_SYNC_DEBUG")) {
    std::vector<SyncCreature> creatures;
    for (const net::CreatureInfo* creature : collect_player_creatures(app.world_map.creatures)) {
      const auto anim = app.frame.creature_anims.find(creature->id);
      const bool gliding = anim != app.frame.creature_anims.end() && step_progress(anim->second, scratch.now) < 1.0f;
      creatures.push_back({creature->id, creature->name, creature->position, gliding});
    }
    scratch.sync_debug_text = sync_debug_text(sync_facts(app), creatures);
  }
  scratch.escape_pressed = escape_acts(EscapeGate{
      .pressed = app.frame_input.key_pressed(SDL_SCANCODE_ESCAPE),
      .keyboard_wanted = toolkit.keyboard_wanted,
      .death_dialog_open = app.death_dialog_open,
      .context_menu_open = app.interaction.open_context_menu.has_value(),
      .use_with_pending = app.interaction.pending_use_with.has_value(),
      .modal_open = modal_window_open(app),
      .hud_popup_open = hud != nullptr && hud::hud_popup_open(*hud, toolkit.popup_open),
  });

  // The NPC windows whose NPC is no longer within talking range.
  for (const std::string& name :
       retain_npc_shops_in_reach(app.interaction.npc_windows, app.world_map.creatures, scratch.player_position)) {
    log::info(k_frame_facts_log, "NPC window of {} closed: out of range", name);
  }

  // The walking keys: an open NPC window, a dialog that takes typed text, a confirmation or a modal
  // dialog of the toolkit (a window's transfer or purchase) keeps them; with a text field holding the
  // keyboard they are the HUD's only while that field is the chat line. A button or the map held
  // down by the pointer takes no keys, so it keeps none. The HUD reads this gate and no other
  // (take_hud_keys).
  if (in_game) {
    const bool npc_window_open =
        std::ranges::any_of(app.interaction.npc_windows, [](const windows::NpcWindow& w) { return w.open; });
    const bool dialog_open = typing_dialog_open(app) || game_dialog_open(app) || toolkit.modal_open;
    const bool chat_line = hud != nullptr && hud->chat_state.chat_on && hud->chat_line_active;
    scratch.walk_keys_blocked = walk_keys_blocked(toolkit.text_input, npc_window_open, chat_line, dialog_open);
  }

  // Floor cut-off.
  scratch.floor_cutoff = roof_cut_floor(app.world_map.tiles, RoofItemRules{app_thing_types(app), app.item_augment},
                                        scratch.player_position, scratch.viewed_floor);

  // The map preview's texts and keys.
  if (map_preview_switch()) preview_texts_and_keys(app, scratch, toolkit);

  // The player's look while the outfit window is open is the one chosen there.
  {
    const windows::OutfitWindowState& outfit = app.window_states.outfit_window;
    PlayerState& player = app.frame.player;
    if (outfit.phase == windows::OutfitPhase::Open) {
      const auto& [head, body, legs, feet] = outfit.colours;
      player.pending_outfit = PlayerOutfit{outfit.look_type, render::outfit_colour_word(head, body, legs, feet)};
    } else {
      player.pending_outfit.reset();
    }
  }

  // Elevations and covered creatures, for the overlays over the world.
  elevations_and_covers(app, scratch);

  // The slots that hold the open containers; the HUD keeps the inventory's in the game.
  {
    static const InventoryCells no_inventory{};
    const auto& inventory = app.world_events.hud.inventory;
    const ContainerRecords& containers = app.window_states.containers;
    scratch.container_links = container_links(containers.open, containers.paths,
                                              inventory ? inventory->slots : no_inventory, app_thing_types(app));
    if (hud != nullptr) hud->inventory_container_links = scratch.container_links.inventory_slots;
  }

  // The updater's status on the login screen.
  scratch.update_status_copy = update_status_copy(app.screen, updater_handle());
}

}  // namespace kavra::app
