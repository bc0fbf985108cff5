#include "app/frame/chat_keys.hpp"

#include <SDL.h>

#include <optional>
#include <variant>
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

// Whether the press is a fresh press of the key bound to Logout or Quit, which ask their question
// (a held key's repeats ask nothing but are that key's too): the action when it is.
std::optional<ui::KeyAction> question_key(const ui::KeyInput& key, const ui::KeyBindings& bindings) {
  ui::KeyInput fresh = key;
  fresh.repeat = false;
  std::vector<ui::KeyAction> found;
  if (!hud::take_bound_key_action(fresh, false, bindings, found)) return std::nullopt;
  const ui::KeyAction action = found.front();
  if (action != ui::KeyAction::Logout && action != ui::KeyAction::Quit) return std::nullopt;
  return action;
}

// Takes the presses bound to Logout or Quit out of `events` and appends their actions to the HUD's
// (a held key's repeats are taken without one), whatever holds the keyboard.
void take_logout_and_quit_keys(ui::GameHud& hud, ui::InputEvents& events) {
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key == nullptr) return false;
    const std::optional<ui::KeyAction> action = question_key(*key, hud.key_bindings);
    if (!action) return false;
    if (!key->repeat) hud.pending_key_actions.push_back(*action);
    return true;
  });
}

// The question holds the keyboard: every key press but the modifiers' and every typed text goes, and
// acts nowhere. Releases and the modifier keys go on, so that what is held stays right.
bool held_by_question(FrameInputEvents& input, const ui::InputEvent& event) {
  const ui::KeyInput* key = ui::key_press_of(event);
  if (key == nullptr) return std::holds_alternative<ui::TextInput>(event);
  if (ui::is_modifier(key->scancode)) return false;
  input.forget_press(key->scancode);
  return true;
}

// The keys typed after the HUD's Logout or Quit key in the frame in which it asks are the question's
// as well: they come after the key that gave it the keyboard.
void keys_after_question_key(App& app, const ui::GameHud& hud) {
  if (!hud::hud_keys_free(hud, app.death_dialog_open)) return;
  bool asked = false;
  app.frame_input.events().take_if([&](const ui::InputEvent& event) {
    if (asked) return held_by_question(app.frame_input, event);
    const ui::KeyInput* key = ui::key_press_of(event);
    asked = key != nullptr && !key->repeat && question_key(*key, hud.key_bindings).has_value();
    return false;
  });
}

}  // namespace

void take_question_keys(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || hud->capture_action || !logout_question_shown(app)) return;
  // Ctrl+Q over the logout question asks the quit question instead, as from the game.
  take_logout_and_quit_keys(*hud, app.frame_input.events());
  // Every other key is the question's, which takes none: it reaches no text field behind it (the
  // chat line the player was typing in), nor one that waits for the keyboard, nor the game.
  app.frame_input.events().take_if(
      [&app](const ui::InputEvent& event) { return held_by_question(app.frame_input, event); });
}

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
  // quit questions answer above it and their keys reach them. While a question is asked it has taken
  // the frame's keys already (take_question_keys).
  const bool waiting = ui::modal_holds_input() && dialog_waits_for_server(app);
  if (!hud->capture_action && !app.death_dialog_open && waiting) {
    take_logout_and_quit_keys(*hud, app.frame_input.events());
  }
  if (!hud->capture_action) keys_after_question_key(app, *hud);
  return hud::take_hud_key_events(*hud, app.frame_input.events(), app.death_dialog_open, toolkit_typing);
}

}  // namespace kavra::app
