/*
 * Feeds drained server events to the trade, store and market states and shows each state's window
 * while it exists. Each window needs the game HUD, the connection and its own state, and is
 * skipped without them. The window gives back what the player did, which is acted on in the same
 * call, with the state itself handed over along with the connection.
 */
#include "app/frame/commerce_windows.hpp"

#include <ctime>

#include "app/commerce/market_events.hpp"
#include "app/commerce/market_window.hpp"
#include "app/commerce/store_events.hpp"
#include "app/commerce/store_window.hpp"
#include "app/commerce/trade_state.hpp"
#include "app/commerce/trade_window.hpp"
#include "app/frame/game_dialog_windows.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"

namespace kavra::app {

namespace {

// The logout and quit questions answer above the windows' modal dialogs.
windows::ModalStanding commerce_dialog_standing(const App& app) {
  return logout_question_shown(app) ? windows::ModalStanding::UnderQuestion : windows::ModalStanding::OnTop;
}

}  // namespace

void apply_commerce_event(App& app, const net::NetEventPayload& event, Clock::time_point now) {
  apply_trade_event(app.trade, event);
  apply_store_event(app.store, event, now);
  // The environment variable is passed as a function, so it is read only if the market event code
  // asks for it.
  apply_market_event(app.market, event, [] { return env_text("PELMORA_AUTOOPEN"); });
}

void show_commerce_windows(App& app, Clock::time_point now) {
  show_trade_of(app);
  show_store_of(app, now);
  show_market_of(app);
}

void show_trade_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net || !app.trade) return;
  const TradeAction action =
      show_trade_window(*app.trade, {hud->item_first_sprites, hud->item_patterns, &app.item_textures});
  act_on_trade_action(action, app.trade, *app.net);
}

void show_store_of(App& app, Clock::time_point now) {
  ui::GameHud* hud = screen_hud(app.screen);
  // The store also needs the UI textures, which are dereferenced for its window below.
  if (hud == nullptr || !app.net || !app.store || !app.ui_textures) return;
  const StoreIconLookup icons = item_sprite_lookup(hud->item_first_sprites);
  // The store gets two times: the frame's time point and calendar seconds from std::time.
  const StoreClock clock{now, static_cast<std::int64_t>(std::time(nullptr))};
  act_on_store_output(show_store_window(*app.store, icons, clock, *app.ui_textures, commerce_dialog_standing(app)),
                      app.store, *app.net);
}

void show_market_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net || !app.market) return;
  const ItemIconLookup icons = item_sprite_lookup(hud->item_first_sprites);
  act_on_market_actions(show_market_window(*app.market, icons, ImGui::GetTime(), commerce_dialog_standing(app)),
                        app.market, *app.net);
}

}  // namespace kavra::app
