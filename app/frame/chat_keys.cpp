#include "app/frame/chat_keys.hpp"

#include <SDL.h>

#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/game_dialog_windows.hpp"
#include "app/hud/game_hud.hpp"
#include "app/hud/key_actions.hpp"
#include "app/shell/app_state.hpp"
#include "ui/popup_presses.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::app {

namespace {

// Takes the presses bound to Logout or Quit out of `events` and appends their actions to the HUD's
// (a held key's repeats are taken without one), whatever holds the keyboard.
void take_logout_and_quit_keys(ui::GameHud& hud, ui::InputEvents& events) {
  std::vector<ui::KeyAction> found;
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key == nullptr) return false;
    ui::KeyInput fresh = *key;
    fresh.repeat = false;
    found.clear();
    if (!hud::take_bound_key_action(fresh, false, hud.key_bindings, found)) return false;
    const ui::KeyAction action = found.front();
    if (action != ui::KeyAction::Logout && action != ui::KeyAction::Quit) return false;
    if (!key->repeat) hud.pending_key_actions.push_back(action);
    return true;
  });
}

}  // namespace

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
  // A modal dialog of the toolkit keeps every key, the logout and quit keys too, while the player can
  // close it; one that waits for the server (a coin transfer sent) cannot be closed, so the logout and
  // quit questions answer above it and their keys reach them. While a question is asked (which keeps
  // the HUD's keys) they are taken here as well: Ctrl+Q over the logout question asks the quit
  // question instead, as from the game.
  const bool waiting = ui::modal_holds_input() && dialog_waits_for_server(app);
  if (!hud->capture_action && !app.death_dialog_open && (waiting || logout_question_shown(app))) {
    take_logout_and_quit_keys(*hud, app.frame_input.events());
  }
  return hud::take_hud_key_events(*hud, app.frame_input.events(), app.death_dialog_open, toolkit_typing);
}

}  // namespace kavra::app
