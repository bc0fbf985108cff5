#pragma once
// The Hotkeys window's body: the 36 hotkeys (F1 to F12 alone, with Shift, with Ctrl), each a text
// and whether it is sent at once.

#include "ui/hotkey_bar.hpp"

namespace kavra::app::hud {

// Edits the texts and flags in place; sets `field_focused` when a text field has the keyboard.
void draw_hotkeys_body(ui::HotkeyBar& hotkeys, bool& field_focused);

}  // namespace kavra::app::hud
