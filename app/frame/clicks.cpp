/*
 * Turns the clicks, keys and menu answers that the UI pass left in the frame's results into calls
 * to the server and changes to the interaction state. A clicked tile is first mapped to the tile
 * it reaches on the visible floors; a secondary click then tries an always-used item, a creature
 * and lastly any usable item there. Menu choices and the start of an attack go through
 * dispatch_context_action, while stopping an attack or using an item calls app.net directly. The
 * steps share app.interaction, so their order decides which of two answers in one frame wins.
 */
#include "app/frame/clicks.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/frame/app_views.hpp"
#include "app/frame/context_actions.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/forge_keeper.hpp"
#include "app/frame/frame_collections.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/map_picking.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/session_services.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_clicks_log = "kavra_app";

// The tile of the visible floors that a click on the viewed floor reaches.
core::Position reached_tile(const App& app, const FrameScratch& scratch, core::Position clicked) {
  // The secondary, look and menu clicks all map their tile here, so that they agree on which tile
  // a click means.
  return click_target_tile(app.world_map, app_thing_types(app), app.item_augment.on_bottom,
                           static_cast<std::int8_t>(scratch.viewed_floor),
                           static_cast<std::int8_t>(scratch.floor_cutoff), clicked);
}

// Uses the item a use on the tile means: a use-with item waits for its target, anything else is
// used at once. With `force_use_only`, only an item whose type is always used counts.
bool use_on_tile(App& app, core::Position tile, bool force_use_only) {
  const std::optional<UseTarget> target = use_target_at(app, tile);
  if (!target) return false;
  // Item ids below 100 are given no type, so they are used at once, or refused when only
  // always-used items count. The result is true also for an item that now merely waits for its
  // target.
  const assets::ThingType* type = target->item_id >= 100 ? app_thing_types(app).item(target->item_id) : nullptr;
  if (force_use_only && (type == nullptr || !type->force_use)) return false;
  if (type != nullptr && type->multi_use) {
    app.interaction.pending_use_with = PendingThing{net::ItemLocation::ground(tile, target->stackpos), target->item_id};
  } else {
    app.net->use_ground_item(tile, target->item_id, target->stackpos);
  }
  return true;
}

std::optional<std::uint32_t> creature_on(const App& app, core::Position tile, Clock::time_point now) {
  const assets::DatFile& things = app_thing_types(app);
  const OutfitDisplacement displacement = [&things](std::uint16_t look) -> std::array<std::int32_t, 2> {
    // Look 0 is not looked up and counts as displaced by 8 in both axes; an unknown look counts as
    // not displaced.
    if (look == 0) return {8, 8};
    const assets::ThingType* type = things.outfit(look);
    if (type == nullptr || !type->displacement()) return {0, 0};
    return {type->displacement()->x, type->displacement()->y};
  };
  return creature_at_tile(app.world_map.creatures, app.frame.creature_anims, displacement, tile, now);
}

// "[id name, ...]" in id order, for the log.
// The known creatures by name and position, sorted so that the line reads the same whatever order
// the table holds them in.
std::string known_creatures(const App& app) {
  std::vector<NamedPosition> creatures = collect_from_map_records(app.world_map.creatures);
  std::ranges::sort(creatures, {}, [](const NamedPosition& c) {
    return std::tuple(std::string_view(c.name), c.position.x, c.position.y, c.position.z);
  });
  std::string text = "[";
  for (const NamedPosition& creature : creatures) {
    if (text.size() > 1) text += ", ";
    text += fmt::format("{} {}", creature.name, core::debug_text(creature.position));
  }
  return text + "]";
}

void talk_to_npc(App& app, const net::CreatureInfo& npc, core::Position tile, core::Position player) {
  // Distance is the larger of the two axis differences, taken from the NPC's own position; the
  // clicked tile only goes to the log. An NPC at (105, 98) and a player at (102, 100) give max(3,
  // 2) = 3, still in range.
  const std::int32_t distance = std::max(std::abs(npc.position.x - player.x), std::abs(npc.position.y - player.y));
  if (npc.position.z != player.z || distance > k_talk_range) {
    log::info(k_clicks_log, "handle_secondary_click: {} at {} is out of talk range (player at {})", npc.name,
              core::debug_text(tile), core::debug_text(player));
    return;
  }
  log::info(k_clicks_log, "handle_secondary_click: found {} at {}", npc.name, core::debug_text(tile));
  if (npc.name == k_forge_keeper_name) {
    app.net->forge_request(0, 0, {}, 0, 0);
    return;
  }
  windows::open_npc_window(app.interaction.npc_windows, npc.name);
  say_text(app, npc.name, "hi");
}

void attack_or_stop(App& app, SessionServices& services, std::uint32_t id, Clock::time_point now) {
  // A click on the creature already attacked stops the attack: the server is sent id 0 and both
  // local targets are cleared, the follow target too.
  if (app.attack_target == id) {
    app.net->attack(0);
    app.attack_target.reset();
    app.follow_target.reset();
    return;
  }
  dispatch_context_action(app, services, context_action::Attack{id}, now);
}

void secondary_click(App& app, SessionServices& services, const FrameScratch& scratch, core::Position clicked) {
  const core::Position tile = reached_tile(app, scratch, clicked);
  // Always-used items come first, so a creature standing on the tile does not keep the click from
  // them.
  if (use_on_tile(app, tile, true)) return;
  const core::Position player = app.frame.player.position;
  if (const std::optional<std::uint32_t> id = creature_on(app, tile, scratch.now)) {
    const auto found = app.world_map.creatures.find(*id);
    if (found != app.world_map.creatures.end()) {
      const net::CreatureInfo& creature = found->second;
      if (*id >= k_first_npc_id) {
        talk_to_npc(app, creature, tile, player);
      } else if (creature.position.z == player.z) {
        attack_or_stop(app, services, *id, scratch.now);
      }
      // A known creature takes the click even when nothing came of it, as with an NPC out of range
      // or a creature on another floor; the item beneath is then left alone.
      return;
    }
  }
  log::info(k_clicks_log, "handle_secondary_click: no entity at {} (known entities: {})", core::debug_text(tile),
            known_creatures(app));
  use_on_tile(app, tile, false);
}

}  // namespace

void apply_targeting_results(App& app, FrameScratch& scratch, SessionServices& services) {
  const UiResults& results = scratch.results;
  // Dropping comes before the secondary click below, which may set a new pending use-with in the
  // same frame and must not lose it.
  if (results.cancel_targeting) {
    app.interaction.pending_use_with.reset();
    app.interaction.pending_trade_with.reset();
  }
  if (scratch.escape_pressed) {
    PlayerWalk& walk = app_walk(app);
    // Escape sends the cancel only when there is a target or a walk to stop.
    if (app.attack_target || app.follow_target || walk.step_target || walk.final_goal) {
      app.attack_target.reset();
      app.follow_target.reset();
      walk.step_target.reset();
      walk.final_goal.reset();
      walk.walk_active = false;
      walk.walk_stopped_by_user = true;
      app.net->cancel_attack_follow();
    }
  }
  // The map preview's keys start an effect on the player and a missile three tiles east.
  const core::Position player = app.frame.player.position;
  if (scratch.preview_effect_key) app.frame.map_effects.push_back(MapEffect{scratch.now, player, 3});
  if (scratch.preview_missile_key) {
    // The target column is kept in range: x = 100 flies to 103, but an x above the largest int32
    // minus 3 stays as it is, since adding 3 would overflow.
    app.frame.projectiles.push_back(
        Projectile{scratch.now, player.x, player.y, static_cast<std::uint8_t>(player.z),
                   player.x <= std::numeric_limits<std::int32_t>::max() - 3 ? player.x + 3 : player.x, player.y, 1});
  }
  if (results.secondary_click) secondary_click(app, services, scratch, *results.secondary_click);
}

void apply_menu_results(App& app, FrameScratch& scratch, SessionServices& services) {
  UiResults& results = scratch.results;
  if (results.look_click) {
    // Look reuses the tile's context menu and finds its entry by the label, so renaming "Look"
    // there without changing it here makes this click do nothing.
    const std::vector<ContextMenuEntry> entries =
        build_context_menu(app, reached_tile(app, scratch, *results.look_click));
    const auto look = std::find_if(entries.begin(), entries.end(),
                                   [](const ContextMenuEntry& entry) { return entry.label == "Look"; });
    if (look != entries.end()) dispatch_context_action(app, services, look->action, scratch.now);
  }
  if (results.menu_click) {
    std::vector<ContextMenuEntry> entries =
        build_context_menu(app, reached_tile(app, scratch, results.menu_click->tile));
    if (!entries.empty()) {
      app.interaction.open_context_menu = ContextMenu{std::move(entries), results.menu_click->x, results.menu_click->y};
    }
  }
  if (results.pending_context_action) {
    dispatch_context_action(app, services, *results.pending_context_action, scratch.now);
  }
  // Closing comes before the new menu is stored, so a frame that asks for both ends with the new
  // one open, while a menu opened by the menu click above is closed.
  if (results.close_context_menu) app.interaction.open_context_menu.reset();
  if (results.new_context_menu) app.interaction.open_context_menu = std::move(results.new_context_menu);
}

void say_npc_lines(App& app, const UiResults& results) {
  for (const NpcLine& line : results.npc_lines) say_text(app, line.npc_name, line.text);
}

}  // namespace kavra::app
