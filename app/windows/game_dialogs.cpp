/*
 * Chooses which game dialogs show in a frame and gathers their answers in the results, with the
 * death dialog shutting out the rest.
 */
#include "app/windows/game_dialogs.hpp"

#include "app/windows/modal_dialogs.hpp"
#include "app/windows/move_count_dialog.hpp"

namespace kavra::app::windows {

void draw_game_dialogs(const GameDialogFlags& flags, std::optional<MoveCountPrompt>& prompt,
                       const hud::ItemPictures& pictures, const std::function<DialogKeys()>& keys, UiResults& results) {
  if (flags.death_open) {
    // The other dialogs wait until the death dialog is dismissed.
    show_death_dialog(results.death_dialog_dismissed);
    return;
  }
  if (flags.logout_confirm_open || flags.quit_confirm_open) {
    // With both flags set one dialog is shown, and it is told to quit.
    show_logout_confirm(flags.quit_confirm_open, results.confirm_yes, results.confirm_no);
  }
  if (prompt) {
    show_move_count_prompt(*prompt, pictures, results.move_count_confirm, results.move_count_cancel);
    // Keys are read only while the prompt is open. They only ever set a flag, so a button click
    // reported above is kept.
    const DialogKeys pressed = keys();
    if (pressed.enter) results.move_count_confirm = true;
    if (pressed.escape) results.move_count_cancel = true;
  }
}

}  // namespace kavra::app::windows
