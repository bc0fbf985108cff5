#include "app/shell/stand_in_updater.hpp"

#include "core/log.hpp"

namespace kavra::app::stand_in {

void apply_staged_update(const std::filesystem::path& folder) {
  log::warn("kavra_app::updater", "staged update in {} not applied: this build has no updater",
            folder.string());
}

std::expected<std::string, std::string> check_update_once(std::string_view url) {
  return std::unexpected(std::string("this build has no updater"));
}

UpdaterHandle start_update_check(std::string url) {
  UpdaterHandle handle{std::move(url), std::make_shared<std::mutex>(),
                       std::make_shared<UpdateStatus>()};
  handle.status->state = UpdateState::Failed;
  handle.status->message = "this build has no updater";
  return handle;
}

std::optional<WhatsNewState> show_whats_new(ui::ReleaseNotesLanguage) { return std::nullopt; }

}  // namespace kavra::app::stand_in
