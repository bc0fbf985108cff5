#pragma once
// Where the HUD's keys meet the chat: the views of the chat state that the keyboard matcher and the
// bound key actions work on.

#include "app/hud/hotkey_keys.hpp"
#include "app/hud/key_actions.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app::hud {

// Both lend `hud.chat_state` and the chat window's open flag for one call.
HotkeyChat hotkey_chat_of(ui::GameHud& hud);
KeyActionChat key_action_chat_of(ui::GameHud& hud);

}  // namespace kavra::app::hud
