#include "app/frame/intents.hpp"

#include <algorithm>
#include <variant>

#include "app/frame/character_select.hpp"
#include "app/hud/chat_model.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "platform/url.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_log = "kavra_app";

// The handler of each kind of intent, over the App and the frame's instant.
struct IntentRunner {
  App& app;
  SessionServices& services;
  Clock::time_point now;

  bool in_game() const { return is_game_screen(app.screen); }
  net::NetClient& net() const { return *app.net; }

  // -- Login and the pre-game screens ------------------------------------------------------------

  void operator()(intent::Login& login) {
    app.remember_login = login.remember;
    // With "Remember me" off the file goes at once, even if this login then fails.
    if (!login.remember) services.forget_remembered_login();
    const LoginEndpoint endpoint = services.login_endpoint();
    log::info(k_log, "connecting to login server {}:{}", endpoint.host, endpoint.port);
    app.login_email = login.email;
    forget_credentials(app);
    app.pending_login = std::pair{login.email, login.password};
    services.spawn_login(net(), endpoint, std::move(login.email), std::move(login.password));
    wipe_text(login.password);
  }

  void operator()(intent::OpenAccountPage&) {
    const std::string url = services.site_url();
    // Only a web address reaches the browser: an empty site setting gives a bare path, and a file or
    // program address is never opened.
    if (!platform::is_openable_url(url)) {
      log::warn(k_log, "not opening the account page: {} is not an http(s) address", url);
      return;
    }
    if (!services.open_web_page(url)) log::warn(k_log, "couldn't open the account page {}", url);
  }

  void operator()(intent::CancelLogin&) {
    app.abandoned_login_attempt = net().latest_login_attempt(net::EventSource::LogIn);
    forget_credentials(app);
  }

  void operator()(intent::SelectCharacter& select) { select_character(app, services, select.index); }

  void operator()(intent::BackToLogin&) {
    forget_credentials(app);
    app.character_list.clear();
    app.screen = new_login_form(app.login_email);
  }

  void operator()(intent::CreateCharacter& create) {
    if (!app.pending_login) {
      log::warn(k_log, "CreateCharacter with no stored credentials, ignoring");
      return;
    }
    services.spawn_create_character(net(), services.login_endpoint(), app.pending_login->first,
                                    app.pending_login->second, std::move(create.name), create.sex);
  }

  // -- Walking -----------------------------------------------------------------------------------

  void operator()(intent::KeyboardWalk& walk) {
    if (!in_game()) return;
    AppWalkWorld world(app);
    keyboard_step(app_walk(app), world, net(), walk.direction, now);
    publish_walk(app);
  }

  void operator()(intent::KeyboardTurn& turn) {
    if (!in_game()) return;
    net().turn(turn.direction);
    app_walk(app).facing = turn.direction;
    publish_walk(app);
  }

  // -- Chat --------------------------------------------------------------------------------------

  void operator()(intent::Say& say) {
    if (!in_game()) return;
    net().say(say.kind, say.receiver, say.text);
    ui::ChatState& chat = screen_hud(app.screen)->chat_state;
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
    const bool was_open = app.store.has_value();
    app.store.reset();
    // A store can only be opened in the game; anywhere the toggle closes it.
    if (was_open || !in_game()) return;
    StoreState store = new_store_state(now);
    store.balances = app.coin_balances;
    app.store = std::move(store);
    net().open_store();
    net().pix_request(0, 0);
  }

  void operator()(intent::ToggleCyclopedia&) {
    if (!in_game()) return;
    for (net::CyclopediaQuery& request : toggle_cyclopedia(app.cyclopedia)) net().cyclopedia_request(std::move(request));
  }

  void operator()(intent::ToggleGuild&) {
    if (!in_game()) return;
    for (net::GuildRequest& request : toggle_guild_window(app.guild)) net().guild_request(std::move(request));
  }

  void operator()(intent::ToggleBattleList&) { app.side_windows.battle_list_open = !app.side_windows.battle_list_open; }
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
    net().cancel_attack_follow();
    app.attack_target.reset();
    app.follow_target.reset();
  }

  void operator()(intent::SetFightModes& modes) {
    if (!in_game()) return;
    net().set_fight_modes(static_cast<std::uint8_t>(modes.attack_mode + 1), modes.chase ? 1 : 0,
                          !modes.attack_unmarked);
  }

  // -- Minimap and speech ------------------------------------------------------------------------

  void operator()(intent::MinimapZoom& zoom) {
    app.minimap_zoom = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{app.minimap_zoom} + zoom.delta, -5, 5));
  }

  void operator()(intent::MinimapFloor& floor) {
    PlayerWalk& walk = app_walk(app);
    walk.minimap_floor = static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{walk.minimap_floor} + floor.delta, 0, 15));
    publish_walk(app);
  }

  void operator()(intent::DismissOldestSpeech&) {
    const auto oldest = std::min_element(app.speech_texts.begin(), app.speech_texts.end(),
                                         [](const SpeechBubble& a, const SpeechBubble& b) { return a.created < b.created; });
    if (oldest != app.speech_texts.end()) app.speech_texts.erase(oldest);
  }

  // FIXME: layout presets, the backpack, item moves and uses, use-with targets and item menus are
  // carried out once the windows that push them exist; until then they are dropped.
  void operator()(intent::SaveLayoutPreset&) {}
  void operator()(intent::ApplyLayoutPreset&) {}
  void operator()(intent::DeleteLayoutPreset&) {}
  void operator()(intent::OpenBackpack&) {}
  void operator()(intent::MoveItem&) {}
  void operator()(intent::UseItem&) {}
  void operator()(intent::ItemClick&) {}
  void operator()(intent::ItemMenu&) {}
};

}  // namespace

void forget_credentials(App& app) {
  if (app.pending_login) wipe_text(app.pending_login->second);
  app.pending_login.reset();
}

void run_intent(App& app, SessionServices& services, UiIntent& intent, Clock::time_point now) {
  std::visit(IntentRunner{app, services, now}, intent);
}

void drain_intents(App& app, SessionServices& services, std::vector<UiIntent>& intents, Clock::time_point now) {
  for (UiIntent& intent : intents) run_intent(app, services, intent, now);
  intents.clear();
}

void intents_phase(App& app, FrameScratch& scratch) {
  drain_intents(app, system_session_services(), scratch.results.intents, scratch.now);
}

}  // namespace kavra::app
