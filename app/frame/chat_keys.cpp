#include "app/frame/chat_keys.hpp"

#include "app/frame/frame_update.hpp"
#include "app/hud/game_hud.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

hud::HudKeysTaken take_hud_keys(App& app, const FrameScratch& scratch, bool toolkit_typing) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || scratch.update_status_copy) return {};
  hud->walk_keys_blocked = scratch.walk_keys_blocked;
  return hud::take_hud_key_events(*hud, app.frame_input.events(), app.death_dialog_open, toolkit_typing);
}

}  // namespace kavra::app
