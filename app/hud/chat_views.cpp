/*
 * Packs chat state and callbacks into the views that key handling uses, with sending, closing and
 * the report tab passed on to the chat's own functions.
 */
#include "app/hud/chat_views.hpp"

#include "app/hud/chat_input.hpp"
#include "app/hud/chat_model.hpp"

namespace kavra::app::hud {

// The callbacks hold a reference into `hud`, so it must outlive the returned view.
HotkeyChat hotkey_chat_of(ui::GameHud& hud) {
  ui::ChatState& chat = hud.chat_state;
  return HotkeyChat{chat.chat_on,
                    hud.chat.open,
                    chat.draft,
                    chat.selected_tab,
                    [&chat] { return send_chat_input(chat); },
                    [&chat] { return chat_line_limit(chat); }};
}

KeyActionChat key_action_chat_of(ui::GameHud& hud) {
  ui::ChatState& chat = hud.chat_state;
  return KeyActionChat{chat.chat_on,
                       hud.chat.open,
                       chat.selected_tab,
                       chat.tabs.size(),
                       [&chat](std::size_t tab) {
                         // `tab` indexes `tabs` directly, without the `kFirstOwnTab` offset that
                         // `selected_tab` carries; an index past the end is ignored.
                         if (tab < chat.tabs.size()) chat.tabs[tab].unread = false;
                       },
                       [&chat](std::size_t tab) { return close_chat_tab(chat, tab); },
                       [&chat] { return report_tab(chat); }};
}

}  // namespace kavra::app::hud
