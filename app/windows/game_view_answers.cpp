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

void answer_cyclopedia(net::NetClient& net, std::vector<CyclopediaRequest>& requests,
                       std::optional<core::Position>& map_preview) {
  for (const CyclopediaRequest& request : requests) {
    if (request.kind == 9 && request.map_position) map_preview = request.map_position;
  }
  send_cyclopedia_requests(net, requests);
}

}  // namespace kavra::app::windows
