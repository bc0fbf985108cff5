#include "app/frame/net_events.hpp"

#include <imgui.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "app/commerce/forge_frame.hpp"
#include "app/cyclopedia/cyclopedia_app.hpp"
#include "app/cyclopedia/extra_windows.hpp"
#include "app/cyclopedia/guild_frame.hpp"
#include "app/frame/autoopen.hpp"
#include "app/frame/character_select.hpp"
#include "app/frame/chat_events.hpp"
#include "app/frame/commerce_windows.hpp"
#include "app/frame/intents.hpp"
#include "app/frame/markers_file.hpp"
#include "app/frame/npc_outfit_events.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/window_state_events.hpp"
#include "app/frame/world_events.hpp"
#include "app/hud/chat_model.hpp"
#include "app/screens/create_character_form.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"
#include "app/windows/sort_orders.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_net_events_log = "kavra_app";

// A toolkit without remembered window areas (no toolkit context).
struct NoWindowAreas final : ui::WindowAreas {
  explicit NoWindowAreas(ui::Vec2f screen) : screen_(screen) {}
  std::optional<ui::Rect> area(ui::WindowId) const override { return std::nullopt; }
  bool move_area(ui::WindowId, ui::Vec2f) override { return false; }
  ui::Rect screen_rect() const override { return {0.0f, 0.0f, screen_.x, screen_.y}; }

 private:
  ui::Vec2f screen_;
};

// Runs `body` with the window areas of the toolkit, under its lock, or without any.
template <class Body>
void with_window_areas(const App& app, Body&& body) {
  if (app.ui_context && app.ui_context->imgui != nullptr) {
    std::lock_guard lock(app.ui_context->lock);
    ImGui::SetCurrentContext(app.ui_context->imgui);
    ui::ImGuiWindowAreas areas;
    body(areas);
    return;
  }
  NoWindowAreas areas(toolkit_screen_size(app));
  body(areas);
}

SidePanelWindow side_window(const ui::WindowGeometry& geometry) {
  return SidePanelWindow{geometry.pos, geometry.size, geometry.opacity, geometry.open};
}

// The battle list, the trackers and the containers to reopen, from the character's layout or from
// the defaults.
void take_panel_windows(App& app, const std::optional<ui::WindowLayout>& layout) {
  const ui::WindowLayout defaults;
  const ui::WindowLayout& from = layout ? *layout : defaults;
  PanelWindows& panels = app.panels;
  panels = PanelWindows{};
  panels.battle_sort = from.battle_sort;
  panels.battle_sort_ascending = from.battle_sort_ascending;
  panels.battle_show_players = from.battle_show_players;
  panels.battle_show_monsters = from.battle_show_monsters;
  panels.battle_skull = from.battle_skull;
  panels.battle_vocations = from.battle_vocations;
  panels.battle_list = side_window(from.battle);
  panels.kill_tracker = side_window(from.tracker);
  panels.quest_tracker = side_window(from.quest_tracker);
  panels.kill_tracker_creatures = from.tracker_creatures;
  panels.kill_tracker_task = from.tracker_task;
  panels.tracked_quests = from.quest_tracker_quests;

  app.battle_filter.show_players = from.battle_show_players;
  app.battle_filter.show_monsters = from.battle_show_monsters;
  app.battle_filter.vocations = from.battle_vocations;
  app.battle_filter.skull = from.battle_skull;
  app.battle_sort.key = from.battle_sort ? static_cast<std::uint8_t>(*from.battle_sort) : k_no_battle_sort;
  app.battle_sort.direction = from.battle_sort_ascending ? 0 : 1;

  app.cyclopedia.tracked_creatures = from.tracker_creatures;
  app.cyclopedia.track_active_task = from.tracker_task;
  app.cyclopedia.tracked_quests = from.quest_tracker_quests;
  if (!from.tracker_creatures.empty() || from.tracker_task) {
    app.net->cyclopedia_request(net::cyclopedia_query::ListBestiary{});
    app.net->cyclopedia_request(net::cyclopedia_query::ListKillTasks{});
  }
  if (!from.quest_tracker_quests.empty()) app.net->cyclopedia_request(net::cyclopedia_query::ListQuests{});

  app.container_restore_slots.clear();
  app.container_restore_queue = from.containers;
  for (const ui::ContainerLayout& container : from.containers) app.container_restore_slots[container.index] = container;
  std::stable_sort(app.container_restore_queue.begin(), app.container_restore_queue.end(), reopen_before);
}

// What belongs to one session of the world and of the game windows.
void reset_session_records(App& app) {
  PlayerWalk& walk = app_walk(app);
  walk.prewalk.reset();
  walk.early_sent_step.reset();
  walk.server_step_queue.clear();
  walk.last_blocked_step.reset();
  walk.step_target.reset();
  walk.final_goal.reset();
  walk.walk_active = false;
  walk.replan_origin.reset();
  walk.replan_tries = 0;
  // The creatures of the ended session and their animations would otherwise stand in the next one.
  app.world_map.creatures.clear();
  app.frame.creature_anims.clear();
  app.game_frame.creature_steps = {};
  app.frame.creature_squares.clear();
  app.creature_square_times.clear();
  app.container_restore_slots.clear();
  app.container_restore_queue.clear();
  app.window_states = WindowStates{};
  // The vocations known go with the window states: players asked about then are asked again.
  app.game_lists.battle.asked.clear();
  app.store.reset();
  app.market.reset();
  app.coin_balances.reset();
  app.cyclopedia.open = false;
  app.guild.open = false;
  app.attack_target.reset();
  app.follow_target.reset();
  app.interaction.pending_use_with.reset();
  app.interaction.pending_trade_with.reset();
  app.interaction.pending_container_open.reset();
  app.interaction.open_context_menu.reset();
  // A prompt or an editor left open would act on the next session's items or character.
  app.interaction.move_count_prompt.reset();
  app.minimap.marker_editor.reset();
  app.world_events.latency.reset();
  // The player's statistics, skills and inventory are the ended session's: a reconnect as another
  // character would otherwise reopen its containers from the previous character's slots.
  app.world_events.hud = PlayerRecords{};
  app.speech_texts.clear();
}

struct EventRunner {
  App& app;
  SessionServices& services;
  Clock::time_point now;
  const net::NetEvent& event;
  // An entry into the world that found no reserved HUD stops before the windows take it.
  bool entry_stopped = false;

  void operator()(const net::ev::CharacterList& list) {
    if (app.remember_login && app.pending_login) {
      services.save_remembered_login(app.login_email, app.pending_login->second.view());
    }
    app.character_list = list.characters;
    const bool auto_select = app.auto_select_character && !list.characters.empty();
    apply_login_event(app.screen, event);
    if (CharacterScreen* characters = std::get_if<CharacterScreen>(&app.screen)) {
      const std::optional<std::string> autoopen = env_text("PELMORA_AUTOOPEN");
      if (autoopen && autoopen->find("createcharacter") != std::string::npos) open_create_character_form(*characters);
    }
    if (auto_select) {
      app.auto_select_character = false;
      log::info(k_net_events_log, "PELMORA_AUTOLOGIN_* set — auto-selecting character {}",
                list.characters.front().name);
      select_character(app, services, 0);
    }
  }

  void operator()(const net::ev::AccountId& account) {
    // The game server accepts only the numeric account.
    if (app.pending_login) app.pending_login->first = std::to_string(account.account_id);
  }

  void operator()(const net::ev::Disconnected& disconnected) {
    // A login that failed needs its password no more: the player types it again.
    if (event.source == net::EventSource::LogIn) forget_credentials(app);
    save_character_files(app);
    reset_session_records(app);
    if (event.source == net::EventSource::Session) app.session_starting = false;
    const bool left_game = is_game_screen(app.screen);
    if (GameScreen* game = std::get_if<GameScreen>(&app.screen)) {
      ui::GameHud hud = std::move(game->hud);
      app.screen = new_login_form(app.login_email);
      hud::renew_chat_state(hud);
      app.reserved_hud = std::move(hud);
    }
    if (app.logout_requested && !app.character_list.empty()) {
      app.screen = new_character_screen(app.character_list);
      if (app.pending_login) {
        services.spawn_refresh_characters(*app.net, services.login_endpoint(), app.pending_login->first,
                                          app.pending_login->second);
      }
    } else {
      apply_login_event(app.screen, event);
    }
    if (left_game) {
      log::info(k_net_events_log, "left the game for the {} screen: {}",
                std::holds_alternative<CharacterScreen>(app.screen) ? "characters" : "login", disconnected.reason);
    }
    app.logout_requested = false;
    app.logout_confirm_open = false;
    app.quit_confirm_open = false;
    end_death_hold(app);
  }

  void operator()(const net::ev::CharacterCreated& created) {
    app.character_list = created.characters;
    apply_login_event(app.screen, event);
  }
  void operator()(const net::ev::CharacterListRefreshed& refreshed) {
    app.character_list = refreshed.characters;
    apply_login_event(app.screen, event);
  }
  void operator()(const net::ev::CharacterCreationFailed&) { apply_login_event(app.screen, event); }

  void operator()(const net::ev::EnteredWorld& entered) {
    log::info(k_net_events_log, "entered world: player_id={} position={}", entered.creature_id,
              core::debug_text(entered.position));
    app.session_starting = false;
    app.game_frame.player_id = entered.creature_id;
    AppWalkWorld world(app);
    apply_player_move(app_walk(app), world, *app.net, entered.position, now);
    publish_walk(app);

    LoadedMarkers markers = load_minimap_markers(app.character_name);
    app.minimap_markers = std::move(markers.markers);
    app.minimap_markers_unreadable = markers.file_unreadable;
    std::optional<ui::WindowLayout> read;
    if (auto loaded = ui::load_window_layout_file(layout_file_path(app.character_name))) read = std::move(*loaded);
    const ui::Vec2f screen = toolkit_screen_size(app);
    std::optional<ui::WindowLayout> layout = read;
    if (layout) ui::rescale_layout_to_screen(*layout, screen.x, screen.y);
    take_panel_windows(app, layout);
    // The game's windows come up in the frames after the entry: "What's new", still open from the
    // start, opens in front of them once more until the player acts in the game.
    if (app.whats_new) app.whats_new->opening = true;
    // The opening paths and the server's id values belong to the session the entry replaces, also
    // when no disconnection came between.
    app.window_states.containers.paths.clear();
    app.window_states.id_values.clear();

    if (!app.reserved_hud) {
      log::warn(k_net_events_log, "EnteredWorld arrived but the reserved GameHud was already used");
      entry_stopped = true;
      return;
    }
    ui::GameHud hud = std::move(*app.reserved_hud);
    app.reserved_hud.reset();
    if (layout) ui::apply_layout_to_hud(hud, *layout);
    // The layout's places wait for their windows, also for those the toolkit keeps from before.
    enter_chosen_places(app.window_places, read, screen);
    ui::enter_world_hud(hud, load_hotkeys(app.character_name));
    hud.layout_preset_names.clear();
    for (const ui::LayoutPreset& preset : load_layout_presets()) hud.layout_preset_names.push_back(preset.name);
    app.net->set_fight_modes(static_cast<std::uint8_t>(hud.attack_mode + 1), hud.chase ? 1 : 0, !hud.attack_unmarked);
    app.screen = GameScreen{std::move(hud)};

    // The cyclopedia starts closed; what the trackers follow stays, so that they keep their data.
    app.cyclopedia.open = false;
    app.market.reset();
  }

  template <WorldEvent Event>
  void operator()(const Event& world_event) {
    apply_world_event(app, world_event, now);
  }
  void operator()(const net::ev::CoinBalance& balance) {
    app.coin_balances = CoinBalances{balance.coins, balance.reserved_coins};
    if (app.store) app.store->balances = app.coin_balances;
    if (app.market) app.market->data.coin_balance = balance.coins;
  }

  template <ChatEvent Chat>
  void operator()(const Chat& chat) {
    apply_chat_event(app, chat, now);
  }

  // The commerce and window events have their own appliers, run after this one for every event.
  template <class Other>
  void operator()(const Other&) {}
};

}  // namespace

ui::Vec2f toolkit_screen_size(const App& app) {
  if (app.ui_context && app.ui_context->imgui != nullptr) {
    std::lock_guard lock(app.ui_context->lock);
    ImGui::SetCurrentContext(app.ui_context->imgui);
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    if (size.x > 0.0f && size.y > 0.0f) return {size.x, size.y};
  }
  return {static_cast<float>(app.surface_config.width), static_cast<float>(app.surface_config.height)};
}

void save_character_files(App& app) {
  const ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return;
  with_window_areas(app, [&](ui::WindowAreas& areas) {
    save_hud_layout(HudSave{.character_name = app.character_name,
                            .hud = hud,
                            .panels = app.panels,
                            .areas = areas,
                            .places = &app.window_places});
  });
}

bool event_superseded(const App& app, const net::NetEvent& event) {
  if (!app.net->is_current(event)) return true;
  return event.source == net::EventSource::LogIn && event.attempt <= app.abandoned_login_attempt;
}

void apply_net_events(App& app, SessionServices& services, std::vector<net::NetEvent> events, Clock::time_point now) {
  for (const net::NetEvent& event : events) {
    if (event_superseded(app, event)) continue;
    EventRunner runner{app, services, now, event};
    std::visit(runner, event.payload);
    if (runner.entry_stopped) continue;
    apply_commerce_event(app, event.payload, now);
    apply_forge_event(app, event.payload);
    apply_window_state_event(app, event.payload, now);
    apply_npc_outfit_event(app, event.payload);
    apply_extra_window_event(app, event.payload);
    // The start-up keywords come after the window states have taken the entry (it empties the
    // hints), in the order hints, guild, cyclopedia.
    if (std::holds_alternative<net::ev::EnteredWorld>(event.payload)) apply_autoopen_on_entered_world(app);
    apply_guild_event(app, event.payload);
    apply_cyclopedia_event(app, event.payload, now);
  }
}

}  // namespace kavra::app
