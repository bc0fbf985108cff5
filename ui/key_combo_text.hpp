#pragma once
// A key combo's text built on the stack, for the key-binding editor that shows every combo every
// frame.

#include "ui/keybindings.hpp"
#include "ui/short_text.hpp"

namespace kavra::ui {

// format_key_combo's text (every combo fits).
ShortText<40> key_combo_text(const KeySlot& slot);

}  // namespace kavra::ui
