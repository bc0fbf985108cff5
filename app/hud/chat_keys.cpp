#include "app/hud/chat_keys.hpp"

namespace kavra::app::hud {

std::optional<UiIntent> send_hotkey_chat_input(ui::GameHud&) { return std::nullopt; }

HotkeyChat hotkey_chat_of(ui::GameHud& hud) {
  return HotkeyChat{hud.chat_on, hud.chat.open, hud.chat_draft, hud.chat_selected_tab,
                    [&hud] { return send_hotkey_chat_input(hud); }};
}

KeyActionChat key_action_chat_of(ui::GameHud& hud) {
  // FIXME: the chat's tab list (its length, unread flags, closing and the report tab) comes with
  // the chat; until then there are no tabs besides Local and Server Log.
  return KeyActionChat{hud.chat_on, hud.chat.open, hud.chat_selected_tab, 0, {}, {}, {}};
}

}  // namespace kavra::app::hud
