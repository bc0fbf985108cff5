#pragma once
// FIXME: stand-in for the self-updater's services used at start-up. Same names and
// signatures as the real ones, which replace this file.

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <string_view>

#include "ui/records_release_notes.hpp"

namespace kavra::app::stand_in {

enum class UpdateState { Checking, UpToDate, Failed };

struct UpdateStatus {
  UpdateState state = UpdateState::Checking;
  std::string message;
};

struct UpdaterHandle {
  std::string url;
  std::shared_ptr<std::mutex> lock;
  std::shared_ptr<UpdateStatus> status;  // read and written under `lock`
};

// Finishes a staged update from `folder`; logs its outcome (kavra_app::updater) itself.
void apply_staged_update(const std::filesystem::path& folder);

// Fetches and verifies the update manifest at `url`: a report text or an error text.
std::expected<std::string, std::string> check_update_once(std::string_view url);

// Starts the background update check.
UpdaterHandle start_update_check(std::string url);

// The what's-new window's state.
struct WhatsNewState {
  ui::ReleaseNotesLanguage language = ui::ReleaseNotesLanguage::English;
};

// Compares the running version with the one recorded at the last run and records the current one;
// the window to show, or none. This stand-in records nothing and shows nothing.
std::optional<WhatsNewState> show_whats_new(ui::ReleaseNotesLanguage language);

}  // namespace kavra::app::stand_in

namespace kavra::app {
using stand_in::WhatsNewState;
}  // namespace kavra::app
