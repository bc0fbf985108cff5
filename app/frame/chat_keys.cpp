#include "app/frame/chat_keys.hpp"

#include <SDL.h>

#include "app/frame/frame_update.hpp"
#include "app/hud/game_hud.hpp"
#include "app/shell/app_state.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::app {

hud::HudKeysTaken take_hud_keys(App& app, const FrameScratch& scratch, bool toolkit_typing) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || scratch.update_status_copy) return {};
  hud->walk_keys_blocked = scratch.walk_keys_blocked;
  // Escape closes the topmost pop-up, drop-down or menu before anything else sees it; the frame's
  // facts saw the pop-up open, so the game does not act on that press either. An armed key capture
  // takes every key, Escape included.
  if (!hud->capture_action && ui::close_topmost_popup_on_escape(app.frame_input.events())) {
    app.frame_input.forget_press(SDL_SCANCODE_ESCAPE);
  }
  return hud::take_hud_key_events(*hud, app.frame_input.events(), app.death_dialog_open, toolkit_typing);
}

}  // namespace kavra::app
