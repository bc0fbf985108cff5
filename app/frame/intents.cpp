/*
 * Carries out the queued user intents: a visitor with one overload for each kind turns them into
 * network requests, worker starts or changes of the App. intents_phase hands the frame's list and
 * instant to drain_intents, which passes the intents one by one to run_intent, so a later intent
 * sees the state an earlier one left. Some handlers depend on each other through the App: the
 * credentials stored by a login serve character creation, and an item set aside by UseItem is
 * completed by a later ItemClick. Handlers may move strings out of their intent, so an intent can
 * be run only once.
 */
#include "app/frame/intents.hpp"

#include <algorithm>
#include <variant>

#include "app/frame/character_select.hpp"
#include "app/frame/context_actions.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/hud/chat_model.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "platform/url.hpp"
#include "ui/layout_ops.hpp"
#include "ui/layouts_menu.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_intents_log = "kavra_app";

// The handler of each kind of intent, over the App and the frame's instant.
struct IntentRunner {
  App& app;
  SessionServices& services;
  Clock::time_point now;

  bool in_game() const { return is_game_screen(app.screen); }
  // Dereferences app.net without a check, so the client must exist before an intent that uses it
  // runs.
  net::NetClient& net() const { return *app.net; }

  // -- Login and the pre-game screens ------------------------------------------------------------

  void operator()(intent::Login& login) {
    app.remember_login = login.remember;
    // With "Remember me" off the file goes at once, even if this login then fails.
    if (!login.remember) services.forget_remembered_login();
    const LoginEndpoint endpoint = services.login_endpoint();
    log::info(k_intents_log, "connecting to login server {}:{}", endpoint.host, endpoint.port);
    // The address and password are copied into the App before the last line moves them to the
    // worker; storing them after that move would keep emptied strings.
    app.login_email = login.email;
    forget_credentials(app);
    app.pending_login.emplace(login.email, login.password);
    services.spawn_login(net(), endpoint, std::move(login.email), std::move(login.password));
  }

  void operator()(intent::OpenAccountPage&) {
    const std::string url = services.site_url();
    // Only a web address reaches the browser: an empty site setting gives a bare path, and a file or
    // program address is never opened.
    if (!platform::is_openable_url(url)) {
      log::warn(k_intents_log, "not opening the account page: {} is not an http(s) address", url);
      return;
    }
    if (!services.open_web_page(url)) log::warn(k_intents_log, "couldn't open the account page {}", url);
  }

  void operator()(intent::CancelLogin&) {
    // The login itself is not stopped here: its latest attempt is noted as abandoned and the
    // credentials go, and CreateCharacter is refused while none are stored.
    app.abandoned_login_attempt = net().latest_login_attempt(net::EventSource::LogIn);
    forget_credentials(app);
  }

  void operator()(intent::SelectCharacter& select) { select_character(app, services, select.index); }

  void operator()(intent::BackToLogin&) {
    forget_credentials(app);
    app.character_list.clear();
    // login_email is kept apart from the credentials, so the new form can still be given the
    // address after they are forgotten.
    app.screen = new_login_form(app.login_email);
  }

  void operator()(intent::CreateCharacter& create) {
    if (!app.pending_login) {
      log::warn(k_intents_log, "CreateCharacter with no stored credentials, ignoring");
      return;
    }
    // The stored credentials are passed without a move and stay usable for another try; only the
    // name is given up.
    services.spawn_create_character(net(), services.login_endpoint(), app.pending_login->first,
                                    app.pending_login->second, std::move(create.name), create.sex);
  }

  // -- Walking -----------------------------------------------------------------------------------

  void operator()(intent::KeyboardWalk& walk) {
    if (!in_game()) return;
    AppWalkWorld world(app);
    keyboard_step(app_walk(app), world, net(), walk.direction, now);
    // Publishing comes last so that it works from the walk state the step has left.
    publish_walk(app);
  }

  void operator()(intent::KeyboardTurn& turn) {
    if (!in_game()) return;
    net().turn(turn.direction);
    // The facing changes at once, without waiting for an answer to the turn request.
    app_walk(app).facing = turn.direction;
    publish_walk(app);
  }

  // -- Chat --------------------------------------------------------------------------------------

  void operator()(intent::Say& say) {
    if (!in_game()) return;
    // Receiver and text are not moved here, unlike in SayOnChannel, because the echoes below still
    // read them.
    net().say(say.kind, say.receiver, say.text);
    // The pointer is used unchecked and relies on the game screen, tested above, having a HUD.
    ui::ChatState& chat = screen_hud(app.screen)->chat_state;
    // A private message without a receiver gets no echo, while the report echo below takes the
    // receiver as it is, present or not.
    if (say.kind == net::SpeakType::PrivateTo && say.receiver) {
      hud::echo_own_private_message(chat, *say.receiver, say.text, app.character_name);
    }
    if (say.kind == net::SpeakType::ReportChannel || say.kind == net::SpeakType::ReportAnswer ||
        say.kind == net::SpeakType::ReportContinue) {
      hud::echo_own_report_message(chat, say.receiver, say.text, app.character_name);
    }
  }
  void operator()(intent::SayOnChannel& say) {
    if (in_game()) net().say_on_channel(say.channel, say.kind, std::move(say.text));
  }
  void operator()(intent::RequestChannels&) {
    if (in_game()) net().request_channels();
  }
  void operator()(intent::OpenChannel& open) {
    if (in_game()) net().open_channel(open.channel);
  }
  void operator()(intent::CloseChannel& close) {
    if (in_game()) net().close_channel(close.channel);
  }
  void operator()(intent::OpenPrivateChat& open) {
    if (in_game()) net().open_private_chat(std::move(open.name));
  }
  void operator()(intent::CreatePrivateChannel&) {
    if (in_game()) net().create_private_channel();
  }
  void operator()(intent::InviteToChannel& invite) {
    if (in_game()) net().invite_to_channel(std::move(invite.name));
  }
  void operator()(intent::ExcludeFromChannel& exclude) {
    if (in_game()) net().exclude_from_channel(std::move(exclude.name));
  }
  void operator()(intent::ProcessReport& report) {
    if (in_game()) net().process_report(std::move(report.name));
  }
  void operator()(intent::CloseReport& report) {
    if (in_game()) net().close_report(std::move(report.name));
  }
  void operator()(intent::CancelReport&) {
    if (in_game()) net().cancel_report();
  }

  // -- Confirmations, looking, windows -----------------------------------------------------------

  void operator()(intent::Logout&) {
    if (!in_game()) return;
    // Logout and Quit each clear the other's flag, so only one of the two confirmations is open
    // afterwards. Quit has no in-game check and works on every screen.
    app.logout_confirm_open = true;
    app.quit_confirm_open = false;
  }

  void operator()(intent::Quit&) {
    app.quit_confirm_open = true;
    app.logout_confirm_open = false;
  }

  void operator()(intent::LookItem& look) {
    if (in_game()) net().look(look.location, look.item_id);
  }

  void operator()(intent::ToggleStore&) {
    // Read before the reset, which would otherwise make every toggle look like an opening.
    const bool was_open = app.store.has_value();
    app.store.reset();
    // A store can only be opened in the game; anywhere the toggle closes it.
    if (was_open || !in_game()) return;
    StoreState store = new_store_state(now);
    // The new store starts with the balances the App already holds, before the requests below are
    // sent.
    store.balances = app.coin_balances;
    app.store = std::move(store);
    net().open_store();
    net().pix_request(0, 0);
  }

  void operator()(intent::ToggleCyclopedia&) {
    if (!in_game()) return;
    // The toggle gets no NetClient: it changes the window's state and returns the requests that
    // follow from it, which are sent here.
    std::vector<CyclopediaRequest> requests = toggle_cyclopedia(app.cyclopedia);
    send_cyclopedia_requests(net(), requests);
  }

  void operator()(intent::ToggleGuild&) {
    if (!in_game()) return;
    for (net::GuildRequest& request : toggle_guild_window(app.guild)) net().guild_request(std::move(request));
  }

  // These three toggles skip the in-game check, so their flags can change on any screen.
  void operator()(intent::ToggleBattleList&) { app.panels.battle_list.open = !app.panels.battle_list.open; }
  void operator()(intent::ToggleVipList&) { app.side_windows.vip_list_open = !app.side_windows.vip_list_open; }
  void operator()(intent::ToggleIgnoreList&) { app.side_windows.ignore_list_open = !app.side_windows.ignore_list_open; }

  // -- Fighting ----------------------------------------------------------------------------------

  void operator()(intent::Attack& attack) {
    if (!in_game()) return;
    net().attack(attack.creature_id);
    app.attack_target = attack.creature_id;
  }

  void operator()(intent::StopActions&) {
    if (!in_game()) return;
    app_walk(app).walk_stopped_by_user = true;
    // One request ends both attacking and following, so both local targets are cleared along with
    // it.
    net().cancel_attack_follow();
    app.attack_target.reset();
    app.follow_target.reset();
  }

  void operator()(intent::SetFightModes& modes) {
    if (!in_game()) return;
    // The intent counts attack modes from 0 and the request from 1, so mode 0 is sent as 1 and
    // mode 2 as 3. The last flag is inverted: it is true when attacking the unmarked is off.
    net().set_fight_modes(static_cast<std::uint8_t>(modes.attack_mode + 1), modes.chase ? 1 : 0,
                          !modes.attack_unmarked);
  }

  // -- Minimap and speech ------------------------------------------------------------------------

  void operator()(intent::MinimapZoom& zoom) {
    // The sum is made in 64 bits, so a large delta cannot overflow before the clamp. A zoom of 4
    // with a delta of 3 gives 7 and ends at 5.
    app.minimap_zoom =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{app.minimap_zoom} + zoom.delta, -5, 5));
  }

  void operator()(intent::MinimapFloor& floor) {
    PlayerWalk& walk = app_walk(app);
    // Widened before adding because the floor is an unsigned byte: floor 0 with a delta of -1
    // gives -1 and stays at 0, where a byte would wrap to 255.
    walk.minimap_floor =
        static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{walk.minimap_floor} + floor.delta, 0, 15));
    publish_walk(app);
  }

  void operator()(intent::DismissOldestSpeech&) {
    const auto oldest =
        std::min_element(app.speech_texts.begin(), app.speech_texts.end(),
                         [](const SpeechBubble& a, const SpeechBubble& b) { return a.created < b.created; });
    // An empty list yields end(), which must not be erased. Among bubbles created at the same
    // instant the one earliest in the list goes.
    if (oldest != app.speech_texts.end()) app.speech_texts.erase(oldest);
  }

  // -- Layout presets ----------------------------------------------------------------------------

  void operator()(intent::SaveLayoutPreset& save) {
    ui::GameHud* hud = screen_hud(app.screen);
    if (hud == nullptr) return;
    ui::WindowAreas& areas = services.window_areas();
    ui::WindowLayout layout = ui::capture_window_layout(*hud, areas);
    // The panel windows are kept in the App and not in the HUD, so they are added to the captured
    // layout before the chosen places are put in.
    collect_open_panel_windows(app.panels, areas, layout);
    // While the screen squeezes the windows the preset keeps the places the player chose.
    keep_chosen_places(app.window_places, layout);
    // The stored list is read anew and written back whole, so the other presets survive; the HUD's
    // names are then taken from that same list.
    std::vector<ui::LayoutPreset> presets = load_layout_presets();
    ui::store_layout_preset(presets, save.name, layout);
    save_layout_presets(presets);
    hud->layout_preset_names = ui::layout_preset_names(presets);
  }

  void operator()(intent::ApplyLayoutPreset& apply) {
    const std::vector<ui::LayoutPreset> presets = load_layout_presets();
    const ui::LayoutPreset* preset = ui::find_layout_preset(presets, apply.name);
    if (preset == nullptr) return;
    ui::WindowAreas& areas = services.window_areas();
    const ui::WindowLayout read = ui::parse_window_layout(preset->text);
    // Two versions are needed: the untouched one goes to the waiting places together with the
    // screen size, while this copy is rescaled and applied at once.
    ui::WindowLayout layout = read;
    const ui::Rect screen = areas.screen_rect();
    ui::rescale_layout_to_screen(layout, screen.width(), screen.height());
    // Windows not shown since the entry wait at the preset's places.
    wait_at_layout_places(app.window_places, read, ui::Vec2f{screen.width(), screen.height()});
    // Without a HUD only this step is skipped; the panels and container places below are still
    // set.
    if (ui::GameHud* hud = screen_hud(app.screen)) ui::apply_window_layout(*hud, areas, layout);
    apply_preset_panels(layout, areas);
  }

  // The battle list's settings, the three side-panel windows and the container windows of an
  // applied preset, which the application keeps outside the HUD.
  void apply_preset_panels(const ui::WindowLayout& layout, ui::WindowAreas& areas) {
    PanelWindows& panels = app.panels;
    panels.battle_sort = layout.battle_sort;
    panels.battle_sort_ascending = layout.battle_sort_ascending;
    panels.battle_show_players = layout.battle_show_players;
    panels.battle_show_monsters = layout.battle_show_monsters;
    panels.battle_skull = layout.battle_skull;
    panels.battle_vocations = layout.battle_vocations;
    // The same battle list choices are held twice, in the panel settings above and in this filter
    // and the sort below, so both must be set together.
    app.battle_filter = {layout.battle_show_players, layout.battle_show_monsters, layout.battle_vocations,
                         layout.battle_skull};
    // A preset without a sort key becomes k_no_battle_sort. Direction 0 is ascending and 1
    // descending.
    app.battle_sort.key = layout.battle_sort ? static_cast<std::uint8_t>(*layout.battle_sort) : k_no_battle_sort;
    app.battle_sort.direction = layout.battle_sort_ascending ? 0 : 1;
    const auto take = [&](SidePanelWindow& window, const ui::WindowGeometry& geometry, std::string_view id) {
      window.open = geometry.open;
      if (geometry.size) {
        // Only the height is taken over when the window already has a size: 180 by 300 with a
        // preset of 200 by 450 becomes 180 by 450. A window without a size takes both values.
        ui::Vec2f size = window.size.value_or(*geometry.size);
        size.y = geometry.size->y;
        window.size = size;
      }
      // A preset without a position leaves the window where it is; otherwise the stored position
      // and the live area change together.
      if (geometry.pos) {
        window.pos = geometry.pos;
        areas.move_area(ui::window_id(id), *geometry.pos);
      }
    };
    take(panels.battle_list, layout.battle, kBattleListWindow);
    take(panels.kill_tracker, layout.tracker, kKillTrackerWindow);
    take(panels.quest_tracker, layout.quest_tracker, kQuestTrackerWindow);
    for (const ui::ContainerLayout& container : layout.containers) {
      // Only the containers listed in the preset are overwritten, the others keep their slots. A
      // listed one without a position loses its old one, but its live area is not moved.
      ui::ContainerLayout& slot = app.container_restore_slots[container.index];
      slot.index = container.index;
      slot.pos = container.pos;
      slot.height = container.height;
      if (container.pos) areas.move_area(container_window_id(container.index), *container.pos);
    }
  }

  void operator()(intent::DeleteLayoutPreset& remove) {
    std::vector<ui::LayoutPreset> presets = load_layout_presets();
    ui::delete_layout_presets(presets, remove.name);
    save_layout_presets(presets);
    // Deleting works on any screen; the name list is refreshed only where a HUD exists to show it.
    if (ui::GameHud* hud = screen_hud(app.screen)) hud->layout_preset_names = ui::layout_preset_names(presets);
  }

  // -- Items -------------------------------------------------------------------------------------

  const ForgeState* forge() const { return app.interaction.forge ? &*app.interaction.forge : nullptr; }
  // Returns an empty table until the thing types are loaded, so callers need no null check. It is
  // static because the reference must outlive the call.
  const assets::DatFile& things() const {
    static const assets::DatFile none;
    return app.thing_types ? *app.thing_types : none;
  }

  void operator()(intent::OpenBackpack&) {
    if (!in_game()) return;
    const std::optional<net::ev::InventorySlot>& inventory = app.world_events.hud.inventory;
    if (!inventory || !inventory->slots[k_backpack_slot]) return;
    const std::uint16_t backpack = inventory->slots[k_backpack_slot]->item_id;
    const net::ItemLocation slot = net::ItemLocation::inventory(k_backpack_slot);
    // While the forge is open, the backpack is toggled as a forge item and no container is opened.
    if (app.interaction.forge) {
      toggle_forge_item(*app.interaction.forge, slot, backpack);
      return;
    }
    // Noted before the request goes out. The false means a new window, and the instant is set
    // because the opening comes from an inventory slot.
    app.interaction.pending_container_open = PendingContainerOpen{false, slot, backpack, now};
    net().open_backpack(backpack);
  }

  void operator()(intent::MoveItem& move) {
    if (!in_game()) return;
    move_thing(net(), forge(), things(), app.interaction.move_count_prompt, true, move.from, move.to, move.item_id,
               move.count);
  }

  void operator()(intent::UseItem& use) {
    // Tested before the game screen, unlike in OpenBackpack: with the forge open, using an item
    // only toggles it there and sends nothing.
    if (app.interaction.forge) {
      toggle_forge_item(*app.interaction.forge, use.location, use.item_id);
      return;
    }
    if (!in_game()) return;
    // Ids below 100 are not looked up, so they never wait for a target and go straight to the
    // plain use.
    const assets::ThingType* type = use.item_id >= 100 ? things().item(use.item_id) : nullptr;
    if (type != nullptr && type->multi_use) {
      // Nothing is sent yet: the item waits for the next ItemClick, and choosing another such item
      // first replaces it.
      app.interaction.pending_use_with = PendingThing{use.location, use.item_id};
      return;
    }
    record_container_open(app, use.location, use.item_id, now);
    net().use_item(use.location, use.item_id);
  }

  void operator()(intent::ItemClick& click) {
    if (!in_game()) return;
    // Taken out before the checks, so one click uses up the pending item even when the forge then
    // blocks the use.
    const std::optional<PendingThing> pending = std::exchange(app.interaction.pending_use_with, std::nullopt);
    if (!pending) return;
    // The item may have been placed in the forge after it was chosen, so this is checked again at
    // the click.
    if (app.interaction.forge && forge_holds_item(*app.interaction.forge, pending->location)) return;
    net().use_with(pending->location, pending->item_id, click.location, click.item_id);
  }

  void operator()(intent::ItemMenu& menu) {
    if (!in_game()) return;
    // Assigning replaces a menu that is still open, so there is one at most.
    app.interaction.open_context_menu =
        ContextMenu{item_menu_entries(things(), forge(), menu.item_id, menu.inventory_slot), menu.x, menu.y};
  }
};

}  // namespace

void forget_credentials(App& app) { app.pending_login.reset(); }

void run_intent(App& app, SessionServices& services, UiIntent& intent, Clock::time_point now) {
  // std::visit needs an overload for every alternative of UiIntent, so a new intent kind without a
  // handler does not compile. The runner is built anew for each intent; anything that must last
  // belongs in the App.
  std::visit(IntentRunner{app, services, now}, intent);
}

void drain_intents(App& app, SessionServices& services, std::vector<UiIntent>& intents, Clock::time_point now) {
  // Every intent of one drain gets the same instant, however long the earlier ones took.
  for (UiIntent& intent : intents) run_intent(app, services, intent, now);
  intents.clear();
}

void intents_phase(App& app, FrameScratch& scratch) {
  drain_intents(app, system_session_services(), scratch.results.intents, scratch.now);
}

}  // namespace kavra::app
