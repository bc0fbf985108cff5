/*
 * Writes each server event into the application state that drawing, the HUD and walking use. The
 * death hold acts as a gate: while it runs, moves, statistics, skills, inventory and icons go into
 * one set of held values, and its release feeds them back through the same overloads. HUD fields
 * are written only on a game screen. Tile events rewrite the map store first and then refresh the
 * chunk and minimap from it. A creature list replaces the whole table, after the step animations
 * have been handed both the old table and the new list. Timed entries take the caller's `now`; no
 * clock is read here.
 */
#include "app/frame/world_events.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "app/commerce/forge_frame.hpp"
#include "app/frame/app_views.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "app/frame/map_chunks.hpp"
#include "app/frame/minimap.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/frame/step_timing.hpp"
#include "app/frame/tile_rules.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_world_events_log = "kavra_app";

// False for Held and for HeldWithStats alike, so the overloads that keep values back need just
// this one test.
bool live(const App& app) { return app.world_events.hold == PlayerHold::Live; }
bool in_game(const App& app) { return is_game_screen(app.screen); }

PlayerOutfit outfit_copy(const net::Outfit& outfit) {
  // One byte per part, head lowest and feet highest: head 1, body 2, legs 3, feet 4 give
  // 0x04030201. Each part is widened before its shift, because a feet value of 128 or more moved
  // up by 24 bits does not fit a signed int.
  const std::uint32_t colours = std::uint32_t{outfit.head} | (std::uint32_t{outfit.body} << 8) |
                                (std::uint32_t{outfit.legs} << 16) | (std::uint32_t{outfit.feet} << 24);
  return PlayerOutfit{outfit.looktype, colours};
}

// The value is remembered on whatever screen is showing, and the HUD copy follows only in game.
// The death hold does not delay it.
void set_own_skull(App& app, std::uint8_t skull) {
  app.world_events.own_skull = skull;
  if (in_game(app)) app.world_events.hud.skull = skull;
}

void set_own_shield(App& app, std::uint8_t shield) {
  app.world_events.own_shield = shield;
  if (in_game(app)) app.world_events.hud.shield = shield;
}

// Null for an id the table does not hold, in which case the callers skip the table update. Do not
// keep the pointer across a CreaturesUpdated event, which clears and refills the table.
net::CreatureInfo* creature_entry(App& app, std::uint32_t id) {
  const auto it = app.world_map.creatures.find(id);
  return it == app.world_map.creatures.end() ? nullptr : &it->second;
}

// A changed tile of the map store reaches the cached chunk (if cached) and its minimap square.
void tile_changed(App& app, core::Position position) {
  // Reads the tile back from the store, so callers must store the change before calling. Both the
  // chunk and the minimap then see the same merged tile.
  const assets::TileRef tile = app.world_map.tiles.find(position);
  if (!tile) return;
  patch_chunk_tile(app.frame.floor_tiles, position, *tile);
  const MinimapSources sources{app.world_map.tiles, app_thing_types(app), app.item_augment.minimap_color};
  update_minimap_tile(app.minimap.cache, app.minimap.follow.view, sources, position,
                      [&app](std::uint32_t index, const render::FlatInstance& square) {
                        app.gpu.minimap_flat_pipeline.write_instance(app.queue, index, square);
                      });
}

// A tile's items as the session sent them; its ground and top count stay the map store's.
void replace_tile_items(App& app, core::Position position, std::span<const assets::TileItem> items) {
  assets::TileMap& tiles = app.world_map.tiles;
  // Copied out because insert_or_assign below sets the whole tile. A position without a tile gets
  // one with no ground and a top count of 0.
  std::optional<std::uint16_t> ground;
  std::uint16_t top_count = 0;
  if (const assets::TileRef tile = tiles.find(position)) {
    ground = tile->ground;
    top_count = tile->top_count;
  }
  tiles.insert_or_assign(position, ground, items, top_count);
  tile_changed(app, position);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Death hold
// ---------------------------------------------------------------------------------------------

void start_death_hold(App& app, Clock::time_point) {
  // A second death message during a hold must not reach the reset below, or the values already
  // held would be lost.
  if (!live(app)) return;
  app.death_dialog_open = true;
  // From here on the gated overloads store instead of applying. Creatures, tiles, effects, light,
  // turns and speed carry on as usual.
  app.world_events.hold = PlayerHold::Held;
  app.world_events.held = HeldValues{};
  app.interaction.pending_use_with.reset();
  app.interaction.pending_trade_with.reset();
  app.interaction.open_context_menu.reset();
  app.extra_windows.text_window.reset();
  app.trade.reset();
}

void release_death_hold(App& app, Clock::time_point now) {
  WorldEventsState& state = app.world_events;
  if (state.hold == PlayerHold::Live) return;
  // Must come before the replays: while the hold is still set, the overloads called below would
  // put the values straight back into storage.
  state.hold = PlayerHold::Live;
  // Taken into a local and the stored set emptied, so nothing from this hold is left over once the
  // replays run.
  HeldValues held = std::move(state.held);
  state.held = HeldValues{};
  // The kind selects at most one of these two moves; with neither kind the player stays put. The
  // move is replayed before the statistics and the rest.
  if (held.kind == HeldMoveKind::ConfirmedMove) apply_world_event(app, net::ev::MapChanged{held.position}, now);
  if (held.kind == HeldMoveKind::RefusedStep) apply_world_event(app, net::ev::WalkCancelled{held.position}, now);
  if (held.stats) apply_world_event(app, *held.stats, now);
  if (held.skills) apply_world_event(app, *held.skills, now);
  if (held.inventory) apply_world_event(app, *held.inventory, now);
  if (held.icons) apply_world_event(app, *held.icons, now);
  // Comes after the replays, since one of them may have moved the player.
  publish_walk(app);
}

// Sets all three fields whatever the state, so calling it with no hold running is harmless.
void end_death_hold(App& app) {
  app.world_events.hold = PlayerHold::Live;
  app.world_events.held = HeldValues{};
  app.death_dialog_open = false;
}

// ---------------------------------------------------------------------------------------------
// The player
// ---------------------------------------------------------------------------------------------

void apply_world_event(App& app, const net::ev::MapChanged& event, Clock::time_point now) {
  // There is one position and one kind for both move events, so the latest wins. A confirmed move
  // followed by a refused step is released as a refused step at the second position.
  if (!live(app)) {
    app.world_events.held.position = event.position;
    app.world_events.held.kind = HeldMoveKind::ConfirmedMove;
    return;
  }
  // The adapter lives just for this call. app.net is dereferenced without a test, so a session
  // must exist here, also when the move is replayed on release.
  AppWalkWorld world(app);
  apply_player_move(app_walk(app), world, *app.net, event.position, now);
}

void apply_world_event(App& app, const net::ev::WalkCancelled& event, Clock::time_point now) {
  if (!live(app)) {
    app.world_events.held.position = event.position;
    app.world_events.held.kind = HeldMoveKind::RefusedStep;
    return;
  }
  AppWalkWorld world(app);
  // Shares the walk state and adapter with a confirmed move, but takes the refusal path with the
  // position the event carries.
  handle_cancel_walk(app_walk(app), world, *app.net, event.position, now);
}

void apply_world_event(App& app, const net::ev::PlayerTurned& event, Clock::time_point) {
  // Not gated by the hold: the facing changes at once even while the death dialog is open.
  app_walk(app).facing = event.direction;
}

void apply_world_event(App& app, const net::ev::CreatureSpeed& event, Clock::time_point) {
  // Kept outside the HUD as well, so the speed is known even when the event arrives off the game
  // screen.
  app.player_speed = event.speed;
  if (in_game(app)) app.world_events.hud.speed = event.speed;
}

void apply_world_event(App& app, const net::ev::PlayerStats& event, Clock::time_point) {
  WorldEventsState& state = app.world_events;
  if (!live(app)) {
    // Also records that statistics came in during the hold. live() stays false, so later events
    // are still kept back. If several arrive, only the last is replayed.
    state.hold = PlayerHold::HeldWithStats;
    state.held.stats = event;
  } else if (in_game(app)) {
    // Live statistics that arrive off the game screen are dropped, and so are held ones if the
    // release happens there.
    state.hud.stats = event;
  }
}

void apply_world_event(App& app, const net::ev::PlayerSkills& event, Clock::time_point) {
  if (!live(app)) {
    app.world_events.held.skills = event;
  } else if (in_game(app)) {
    app.world_events.hud.skills = event;
  }
}

void apply_world_event(App& app, const net::ev::InventorySlot& event, Clock::time_point) {
  if (!live(app)) {
    app.world_events.held.inventory = event;
  } else if (in_game(app)) {
    app.world_events.hud.inventory = event;
    // Runs after the HUD has the new inventory. A held inventory reaches this branch on release,
    // so the refresh happens then too.
    refresh_forge_items(app);
  }
}

void apply_world_event(App& app, const net::ev::PlayerIcons& event, Clock::time_point) {
  if (!live(app)) {
    app.world_events.held.icons = event;
  } else if (in_game(app)) {
    app.world_events.hud.icons = event;
  }
}

// ---------------------------------------------------------------------------------------------
// Creatures
// ---------------------------------------------------------------------------------------------

void apply_world_event(App& app, const net::ev::CreaturesUpdated& event, Clock::time_point now) {
  const std::uint32_t player_id = app.game_frame.player_id;
  // When the list has no record for the player, the own look, speed, skull and shield keep their
  // earlier values.
  const auto own = std::ranges::find(event.creatures, player_id, &net::CreatureInfo::id);
  if (own != event.creatures.end()) {
    app.frame.player.invisible = own->outfit.invisible;
    // A record with a flag byte does not carry the own look.
    if (own->creature_flag == 0) app.frame.player.outfit = outfit_copy(own->outfit);
    app.player_speed = own->speed;
    set_own_skull(app, own->skull);
    set_own_shield(app, own->shield);
    app.interaction.own_shield = own->shield;
  }
  // The right-click menu names creatures in the order the server listed them.
  app.interaction.creature_order.clear();
  for (const net::CreatureInfo& creature : event.creatures) {
    if (creature.id != player_id) app.interaction.creature_order.push_back(creature.id);
  }

  const assets::DatFile& things = app_thing_types(app);
  // The duration depends on the ground speed of the tile being stepped onto, not the one being
  // left. The captures are references, so the formula is good only within this call.
  const CreatureStepFormula formula = [&](core::Direction direction, core::Position to, std::uint16_t speed) {
    return Clock::duration(creature_step_duration(direction, tile_ground_speed(app.world_map, things, to), speed));
  };
  // Must run before the table is cleared: it takes the old table and the new list together.
  apply_creature_steps(app.frame.creature_anims, app.game_frame.creature_steps, app.world_map.creatures,
                       event.creatures, player_id, formula, now);
  // The list is complete rather than a set of changes: a creature missing from it is gone
  // afterwards.
  app.world_map.creatures.clear();
  fill_creature_table(std::span<const net::CreatureInfo>(event.creatures), player_id, app.world_map.creatures);
  // Needs the refilled table. Run before the refill, it would be handed an empty one.
  drop_departed_creatures(app.frame.creature_anims, app.game_frame.creature_steps, app.world_map.creatures);
  // Targets are checked against the new table too, so neither can name a creature that has left
  // it.
  if (app.attack_target && !app.world_map.creatures.contains(*app.attack_target)) app.attack_target.reset();
  if (app.follow_target && !app.world_map.creatures.contains(*app.follow_target)) app.follow_target.reset();
}

void apply_world_event(App& app, const net::ev::CreatureOutfit& event, Clock::time_point) {
  if (net::CreatureInfo* creature = creature_entry(app, event.creature_id)) creature->outfit = event.outfit;
  // Separate from the table update above, so the own look changes even if the table has no entry
  // for the player.
  if (event.creature_id == app.game_frame.player_id) {
    // The outfit message carries no flag byte: it always is the own look.
    app.frame.player.invisible = event.outfit.invisible;
    app.frame.player.outfit = outfit_copy(event.outfit);
  }
}

void apply_world_event(App& app, const net::ev::CreatureSkull& event, Clock::time_point) {
  if (net::CreatureInfo* creature = creature_entry(app, event.creature_id)) creature->skull = event.skull;
  if (event.creature_id == app.game_frame.player_id) set_own_skull(app, event.skull);
}

void apply_world_event(App& app, const net::ev::CreatureShield& event, Clock::time_point) {
  if (net::CreatureInfo* creature = creature_entry(app, event.creature_id)) creature->shield = event.shield;
  if (event.creature_id == app.game_frame.player_id) set_own_shield(app, event.shield);
}

void apply_world_event(App& app, const net::ev::CreatureLight& event, Clock::time_point) {
  if (net::CreatureInfo* creature = creature_entry(app, event.creature_id)) {
    creature->light_level = event.level;
    creature->light_colour = event.colour;
  }
  if (event.creature_id == app.game_frame.player_id) {
    app.frame.player.light_level = event.level;
    app.frame.player.light_colour = event.colour;
  }
}

void apply_world_event(App& app, const net::ev::TargetCancelled&, Clock::time_point) {
  // Must compare before the attack target is cleared. Attacking and following creature 7 ends
  // both; attacking 7 while following 9 leaves the follow in place.
  if (app.attack_target && app.follow_target == app.attack_target) app.follow_target.reset();
  app.attack_target.reset();
}

void apply_world_event(App& app, const net::ev::CreatureSquare& event, Clock::time_point now) {
  // The guard spares the table lookup and the text formatting when debug logging is off.
  if (log::enabled(log::Level::Debug, k_world_events_log)) {
    const net::CreatureInfo* known = creature_entry(app, event.creature_id);
    log::debug(k_world_events_log, "CreatureSquare (0x86): creature_id={} known_entity={}", event.creature_id,
               known != nullptr ? fmt::format("{} at {}", known->name, core::debug_text(known->position))
                                : std::string("none"));
  }
  // The time is noted for ids missing from the table as well; the lookup above serves the log
  // alone.
  note_creature_square(app.creature_square_times, event.creature_id, now);
}

// ---------------------------------------------------------------------------------------------
// Map effects and tiles
// ---------------------------------------------------------------------------------------------

void apply_world_event(App& app, const net::ev::AnimatedText& event, Clock::time_point now) {
  std::vector<AnimatedTextEntry>& texts = app.world_events.animated_texts;
  // Worked out before the new text joins the list, so the text does not count itself.
  const std::uint8_t level = new_text_level(texts, event.position, now);
  texts.push_back({event.text, now, event.position, event.colour, level});
}

void apply_world_event(App& app, const net::ev::MagicEffect& event, Clock::time_point now) {
  app.frame.map_effects.push_back({now, event.position, event.effect});
}

void apply_world_event(App& app, const net::ev::DistanceEffect& event, Clock::time_point now) {
  // Only the starting floor is kept; the target contributes just its x and y.
  app.frame.projectiles.push_back({now, event.from.x, event.from.y, static_cast<std::uint8_t>(event.from.z), event.to.x,
                                   event.to.y, event.missile});
}

void apply_world_event(App& app, const net::ev::TileItemsChanged& event, Clock::time_point) {
  replace_tile_items(app, event.position, event.items);
}

void apply_world_event(App& app, const net::ev::TilesDescribed& event, Clock::time_point) {
  // Each tile is stored and refreshed in turn, so a position listed twice ends up with its later
  // items.
  for (const net::ev::TilesDescribed::Tile& tile : event.tiles) {
    replace_tile_items(app, tile.position, event.items_of(tile));
  }
}

void apply_world_event(App& app, const net::ev::GroundItemChanged& event, Clock::time_point) {
  assets::TileMap& tiles = app.world_map.tiles;
  // The items are copied so that the list handed to insert_or_assign does not point into the store
  // it is changing. A position without a tile gets the ground with no items.
  std::vector<assets::TileItem> items;
  std::uint16_t top_count = 0;
  if (const assets::TileRef tile = tiles.find(event.position)) {
    items.assign(tile->items.begin(), tile->items.end());
    top_count = tile->top_count;
  }
  tiles.insert_or_assign(event.position, event.item_id, items, top_count);
  tile_changed(app, event.position);
}

// ---------------------------------------------------------------------------------------------
// World light and latency
// ---------------------------------------------------------------------------------------------

std::array<float, 3> world_light_colour(std::uint8_t intensity, std::uint8_t colour) {
  // The colour byte is 36 * red + 6 * green + blue with steps of 51. At intensity 255, colour 200
  // splits into 5, 3 and 2, giving 255, 153 and 102. Bytes from 216 up make the red step 6 or 7,
  // which is why the channel is capped at 255.
  const float scale = static_cast<float>(intensity) / 255.0f;
  const auto channel = [scale](int step) { return std::min(255.0f, static_cast<float>(step * 51) * scale); };
  return {channel(colour / 36), channel((colour / 6) % 6), channel(colour % 6)};
}

void apply_world_event(App& app, const net::ev::WorldLight& event, Clock::time_point now) {
  // A light that arrives while the ambient is not free is dropped whole and does not count as the
  // first light.
  if (!app.ambient_free) return;
  const std::array<float, 3> target = world_light_colour(event.level, event.colour);
  WorldEventsState& state = app.world_events;
  // The first light is shown at once: start and target become equal, so there is nothing to fade.
  if (state.awaiting_first_light) {
    app.ambient = target;
  } else {
    const double seconds = std::chrono::duration<double>(now - app.game_frame.light_fade_start).count();
    // Uses the old target and the old start time, so it must precede the assignments below. A
    // light arriving halfway through a fade then starts from the colour reached so far instead of
    // jumping.
    app.ambient = faded_light(app.ambient, app.ambient_target, seconds);
  }
  app.ambient_target = target;
  state.awaiting_first_light = false;
  app.game_frame.light_fade_start = now;
}

void apply_world_event(App& app, const net::ev::Latency& event, Clock::time_point now) {
  // Replaces the previous reading; the arrival time is stored with it so its age can be told.
  app.world_events.latency = LatencyReading{event.milliseconds, now};
}

}  // namespace kavra::app
