/*
 * Draws the NPC windows and the outfit window from the application's state and hands them the
 * connection for their answers; without a connection neither is drawn.
 */
#include "app/windows/npc_outfit_layer.hpp"

#include "app/frame/npc_outfit_events.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_window.hpp"
#include "app/windows/outfit_window.hpp"
#include "core/log.hpp"

namespace kavra::app::windows {

void show_npc_shops_of(App& app, UiResults& results) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net) return;
  NpcShopContext context{*app.net,
                         {hud->item_first_sprites, hud->item_patterns, &app.item_textures},
                         app.death_dialog_open,
                         results.npc_lines};
  show_npc_shop_windows(app.interaction.npc_windows, context);
}

void show_outfit_window_of(App& app) {
  OutfitWindowState& state = app.window_states.outfit_window;
  if (state.phase != OutfitPhase::Open || !app.net) return;
  // The window is drawn from this copy, and the clicks are applied and logged against it, so they
  // refer to what the player saw even once the state changes.
  const OutfitWindowState before = state;
  const OutfitClicks clicks = show_outfit_window(before, app.preview_texture);
  const PlayerVisibility player = app.frame.player.invisible ? PlayerVisibility::Invisible : PlayerVisibility::Visible;
  apply_outfit_clicks(state, before, clicks, *app.net, player);
  if (clicks.ok) log::info("kavra_app", "outfit sent: look {}", before.look_type);
  // Asked for after the clicks are applied, so the preview follows the new choice.
  app.outfit_preview = outfit_preview_request(state);
}

}  // namespace kavra::app::windows
