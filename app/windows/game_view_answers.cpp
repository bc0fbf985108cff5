/*
 * Carries the update window's answer to one updater operation, through an interface, so the
 * mapping itself needs no live handle.
 */
#include "app/windows/game_view_answers.hpp"

#include "app/shell/process_exit.hpp"

namespace kavra::app::windows {

void HandleUpdater::retry_check() {
  if (handle_ != nullptr) update::retry_update_check(*handle_);
}

void HandleUpdater::start_download() {
  if (handle_ != nullptr) update::spawn_update_download(*handle_);
}

void HandleUpdater::decline() {
  if (handle_ != nullptr) update::decline_update(*handle_);
}

void HandleUpdater::exit_now() { end_process_now(0); }

void answer_update(UpdateOperations& updater, update::UpdateAction answer) {
  // The window is drawn frame after frame and its answer is passed on each time, so None has to
  // start nothing.
  switch (answer) {
    case update::UpdateAction::None:
      break;
    case update::UpdateAction::TryAgain:
      updater.retry_check();
      break;
    case update::UpdateAction::Download:
      updater.start_download();
      break;
    case update::UpdateAction::Decline:
      updater.decline();
      break;
    case update::UpdateAction::Quit:
      updater.exit_now();
      break;
  }
}

}  // namespace kavra::app::windows
