#pragma once
// Which of the game screen's modal dialogs show in a frame, and where their answers go: the death
// dialog alone while the player is dead; otherwise the logout or quit confirmation while either
// is asked for, and the move-count dialog while a move waits for its count, with Enter and Escape
// answering it wherever the keyboard focus is.

#include <functional>
#include <optional>

#include "app/frame/frame_helpers.hpp"
#include "app/frame/ui_handoff.hpp"
#include "app/hud/item_slot.hpp"

namespace kavra::app::windows {

struct GameDialogFlags {
  bool death_open = false;
  bool logout_confirm_open = false;
  bool quit_confirm_open = false;
};

// The keys pressed in this frame that answer the move-count dialog.
struct DialogKeys {
  bool enter = false;
  bool escape = false;
};

// Draws the dialogs the flags and the prompt call for (the game screen is shown) and records their
// answers in the result slots. `keys` is read once the move-count dialog is drawn: its field, asking
// for the keyboard as the dialog opens, takes back the keys typed since, an Enter among them.
void draw_game_dialogs(const GameDialogFlags& flags, std::optional<MoveCountPrompt>& prompt,
                       const hud::ItemPictures& pictures, const std::function<DialogKeys()>& keys, UiResults& results);

}  // namespace kavra::app::windows
