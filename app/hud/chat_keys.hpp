#pragma once
// Where the HUD's keys meet the chat: the views of the chat that the keyboard matcher and the
// bound key actions work on, and the call that sends the chat input.

#include <optional>

#include "app/frame/ui_intent.hpp"
#include "app/hud/hotkey_keys.hpp"
#include "app/hud/key_actions.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app::hud {

// The say request of the chat input (its text on the selected tab), or nothing.
// FIXME: becomes the chat's own sender once the chat exists; until then nothing is sent.
std::optional<UiIntent> send_hotkey_chat_input(ui::GameHud& hud);

HotkeyChat hotkey_chat_of(ui::GameHud& hud);
KeyActionChat key_action_chat_of(ui::GameHud& hud);

}  // namespace kavra::app::hud
