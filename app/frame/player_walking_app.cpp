/*
 * Joins the walking rules to the App. AppWalkWorld answers their questions from the map, the item
 * types and the HUD, and the phases feed them the frame's clicks, held keys and network events.
 * The walk is a working copy: app_walk fills it from the App once, the rules change it, and
 * publish_walk writes it back for the rest of the frame to read. A phase that changes the walk
 * must therefore publish it afterwards.
 */
#include "app/frame/player_walking_app.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "app/frame/app_views.hpp"
#include "app/frame/clicks.hpp"
#include "app/frame/container_restore.hpp"
#include "app/frame/creature_draw_list.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/frame_tail.hpp"
#include "app/frame/map_picking.hpp"
#include "app/frame/minimap_clicks.hpp"
#include "app/frame/net_events.hpp"
#include "app/frame/roof_cut.hpp"
#include "app/frame/session_services.hpp"
#include "app/frame/step_timing.hpp"
#include "app/frame/tile_rules.hpp"
#include "app/hud/server_messages.hpp"
#include "app/shell/initial_screen.hpp"
#include "assets/world_map.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_player_walking_app_log = "kavra_app";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Walking rules over the App
// ---------------------------------------------------------------------------------------------

bool AppWalkWorld::in_game() const { return is_game_screen(app_.screen); }

bool AppWalkWorld::tile_exists(core::Position position) const { return app_.world_map.tile_at(position) != nullptr; }

bool AppWalkWorld::can_step_to(core::Position from, core::Direction direction) const {
  // The app:: is needed, since inside the class the plain name finds this two-argument member.
  return app::can_step_to(app_.world_map, app_thing_types(app_), from, direction);
}

Clock::duration AppWalkWorld::step_duration(core::Direction direction, core::Position decider) const {
  // The speed is read at each call, so a change reaches the next glide, while a running one keeps
  // the duration it was given.
  return player_step_duration(direction, tile_ground_speed(app_.world_map, app_thing_types(app_), decider),
                              app_.player_speed);
}

bool AppWalkWorld::leads_to_other_floor(core::Position position) const {
  // The fixed list of floor-changing ids decides, as for routes; a type flagged as changing the
  // floor (say, one a custom pack adds) counts too.
  if (tile_floor_change_kind(app_, position) != assets::k_no_floor_change) return true;
  const assets::TileRef tile = app_.world_map.tile_at(position);
  if (tile == nullptr) return false;
  const assets::DatFile& things = app_thing_types(app_);
  const auto flagged = [&](std::uint16_t id) {
    const assets::ThingType* type = things.item(id);
    // An id without a type counts as not flagged.
    return type != nullptr && type->floor_change;
  };
  // The ground is stored apart from the items, so it is checked on its own.
  if (tile->ground && flagged(*tile->ground)) return true;
  return std::ranges::any_of(tile->items, [&](const TileItem& item) { return flagged(item.item_id); });
}

std::expected<core::Route, core::PathError> AppWalkWorld::find_path(core::Position from, core::Position goal,
                                                                    bool goal_from_minimap) const {
  // The terrain is the same for both kinds of click; only the rule for the goal tile differs.
  const auto terrain = assets::path_terrain(app_.world_map, app_thing_types(app_));
  return core::find_path(from, goal, terrain,
                         goal_from_minimap ? core::GoalRule::WalkablePassable : core::GoalRule::Walkable);
}

void AppWalkWorld::show_status(std::string_view text) {
  log::debug(k_player_walking_app_log, "status: {}", text);
  // The HUD's status slot, as a server status message (type 23) would fill it.
  if (ui::GameHud* hud = screen_hud(app_.screen)) hud::push_server_message(*hud, 23, text, Clock::now());
}

namespace {

// A creature other than the player on the tile, the lowest id first; `players_only` leaves out
// monsters and NPCs.
std::optional<std::uint32_t> other_creature_at(const App& app, core::Position tile, bool players_only) {
  std::optional<std::uint32_t> found;
  for (const auto& [id, creature] : app.world_map.creatures) {
    if (id == app.game_frame.player_id || creature.position != tile) continue;
    if (players_only && id >= k_first_non_player_id) continue;
    // Keeping the lowest id makes the choice independent of the order the creatures are stored in:
    // 9, 4, 7 gives 4.
    if (!found || id < *found) found = id;
  }
  return found;
}

bool held_by_forge(const App& app, const PendingThing& thing) {
  // With no forge nothing is held. Callers take the click for a held item but send no request.
  return app.interaction.forge && forge_holds_item(*app.interaction.forge, thing.location);
}

}  // namespace

bool AppWalkWorld::primary_click_taken(core::Position position) {
  // The exchange empties the pending use before anything is decided, so one click spends it even
  // if nothing is sent. When a trade is pending too, it waits for the next click.
  if (const std::optional<PendingThing> use = std::exchange(app_.interaction.pending_use_with, std::nullopt)) {
    if (held_by_forge(app_, *use)) return true;
    // A creature on the tile goes before the tile's items.
    if (const std::optional<std::uint32_t> creature = other_creature_at(app_, position, false)) {
      app_.net->use_on_creature(use->location, use->item_id, *creature);
    } else {
      // With nothing to aim at, a default target is sent along with the position.
      const UseTarget target = use_target_at(app_, position).value_or(UseTarget{});
      app_.net->use_with_on_ground(use->location, use->item_id, position, target.item_id, target.stackpos);
    }
    return true;
  }
  if (const std::optional<PendingThing> trade = std::exchange(app_.interaction.pending_trade_with, std::nullopt)) {
    if (held_by_forge(app_, *trade)) return true;
    // Only players can be partners. A click that finds none is still taken, so it ends the pending
    // trade and does not walk.
    if (const std::optional<std::uint32_t> partner = other_creature_at(app_, position, true)) {
      app_.net->request_trade(trade->location, trade->item_id, *partner);
    }
    return true;
  }
  ui::GameHud* hud = screen_hud(app_.screen);
  // Ending the chase does not take the click: false is returned below and the player walks.
  // Without an attack target the chase setting is left alone.
  if (hud != nullptr && hud->ui.auto_chase_off && app_.attack_target && hud->chase) {
    hud->chase = false;
    // The HUD's attack mode counts from 0 and the message from 1, so mode 0 is sent as 1. The 0
    // after it matches the chase just switched off.
    app_.net->set_fight_modes(static_cast<std::uint8_t>(hud->attack_mode + 1), 0, !hud->attack_unmarked);
    app_.follow_target.reset();
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The walking state and the App
// ---------------------------------------------------------------------------------------------

PlayerWalk& app_walk(App& app) {
  PlayerWalk& walk = app.game_frame.walk;
  // Loaded on the first call only. Later changes made directly to app.frame.player do not reach
  // the walk, and the next publish_walk overwrites them.
  if (!app.game_frame.walk_loaded) {
    app.game_frame.walk_loaded = true;
    walk.player_position = app.frame.player.position;
    walk.last_server_position = app.frame.player.position;
    walk.camera_centre = app.frame.player.camera_centre;
    walk.facing = app.frame.player.direction;
    walk.viewed_floor = app.floor;
    walk.minimap_floor = app.minimap_floor;
  }
  return walk;
}

void publish_walk(App& app) {
  // Going through app_walk makes sure the walk has been loaded; otherwise its default position and
  // floor would be written over the App's.
  const PlayerWalk& walk = app_walk(app);
  app.frame.player.position = walk.player_position;
  app.frame.player.camera_centre = walk.camera_centre;
  app.frame.player.direction = walk.facing;
  app.frame.player.walk = walk.player_glide;
  // The viewed floor goes to two places, here and camera_floor below, which must agree.
  app.floor = walk.viewed_floor;
  app.minimap_floor = walk.minimap_floor;
  app.frame.camera_floor = walk.viewed_floor;
}

// ---------------------------------------------------------------------------------------------
// Phases
// ---------------------------------------------------------------------------------------------

void clicks_phase(App& app, FrameScratch& scratch) {
  SessionServices& services = system_session_services();
  apply_targeting_results(app, scratch, services);
  PlayerWalk& walk = app_walk(app);
  AppWalkWorld world(app);
  // Runs after the targeting results and before the minimap and menu ones. The `false` marks a
  // goal picked in the game view.
  if (scratch.results.primary_click) {
    handle_primary_click(walk, world, *app.net, *scratch.results.primary_click, false, scratch.now);
  }
  take_minimap_clicks(app, scratch.now);
  apply_menu_results(app, scratch, services);
  say_npc_lines(app, scratch.results);
  // Published last, so that changes from all the steps above are included.
  publish_walk(app);
}

void walking_phase(App& app, FrameScratch& scratch) {
  if (!is_game_screen(app.screen)) return;
  PlayerWalk& walk = app_walk(app);
  AppWalkWorld world(app);
  // Overwritten every frame, also with an empty value, so letting go of the key ends the walking.
  walk.held_walk_direction = scratch.game_view.held_walk_direction;
  walk_keyboard(walk, world, *app.net, scratch.now);
  publish_walk(app);
  restore_containers(app, scratch.now);
}

void network_events_phase(App& app, FrameScratch& scratch) {
  net::NetClient& net = *app.net;
  if (map_preview_switch() && !app.game_frame.echo) {
    // Made once, starting from the confirmed position, and kept for the following frames.
    app.game_frame.echo = std::make_unique<PreviewEcho>(net, app_walk(app).player_position, scratch.now);
    log::info(k_player_walking_app_log, "map preview: a local echo answers the walking requests");
  }
  if (app.game_frame.echo) {
    AppWalkWorld world(app);
    app.game_frame.echo->pump([&](core::Position from, core::Direction d) { return world.can_step_to(from, d); },
                              app_walk(app).glide_running(), scratch.now);
  }
  // Events come before the glide, so a confirmation queued in this frame can start as soon as the
  // running glide ends in the call below.
  apply_net_events(app, system_session_services(), net.poll_events(), scratch.now);
  AppWalkWorld world(app);
  advance_player_glide(app_walk(app), world, scratch.now);
  publish_walk(app);
}

void frame_tail_phase(App& app, FrameScratch& scratch) {
  // The language note is passed by address, so frame_tail works on the scratch's own value and not
  // on a copy.
  frame_tail(app, scratch.now, &scratch.options_notes_language);
}

}  // namespace kavra::app
