#include "app/windows/game_view_answers.hpp"

namespace kavra::app::windows {

void answer_update(UpdateOperations& updater, update::UpdateAction answer) {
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
