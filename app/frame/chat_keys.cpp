#include "app/frame/chat_keys.hpp"

#include <SDL_scancode.h>

#include "app/hud/chat_window.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

bool take_chat_keys(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return false;
  ui::InputEvents& events = app.frame_input.events();
  hud::take_chat_dialog_escape(hud->chat_state, events);
  if (hud->chat_state.channel_dialog || hud->chat_state.name_dialog) return false;
  bool enter = false;
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key == nullptr || key->scancode != SDL_SCANCODE_RETURN || key->repeat) return false;
    enter = true;
    return true;
  });
  return enter;
}

}  // namespace kavra::app
