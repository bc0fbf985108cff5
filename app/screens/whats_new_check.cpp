/*
 * Picks the release notes to show at start. show_whats_new collects the environment switch, the
 * per-user folder and the running version, and check_whats_new decides from these inputs alone.
 * The record file in the folder carries the state from one run to the next: a check that gets as
 * far as the folder reads the file and then overwrites it.
 */
#include "app/screens/whats_new_check.hpp"

#include <string>
#include <system_error>
#include <vector>

#include "app/screens/last_version.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "core/version.hpp"
#include "ui/release_notes.hpp"
#include "ui/release_notes_language.hpp"

namespace kavra::app {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view k_log = "kavra_app::updater";

void record_version(const fs::path& dir, std::string_view version) {
  const fs::path path = dir / k_last_version_file;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    log::warn(k_log, "could not record the client version in {}: {}", path.string(), ec.message());
    return;
  }
  if (auto written = core::write_file_atomic(path, version); !written) {
    log::warn(k_log, "could not record the client version in {}: {}", path.string(), written.error());
  }
}

}  // namespace

std::optional<ui::ChangelogState> check_whats_new(const WhatsNewInputs& inputs, ui::ReleaseNotesLanguage language) {
  const std::vector<ui::ReleaseNote> english = ui::built_in_release_notes(ui::ReleaseNotesLanguage::English);
  if (inputs.show_every_release) return ui::build_changelog_entries(english, language);
  if (!inputs.user_dir) return std::nullopt;

  // Read before the rewrite on the next line: the other way round, the value read back would be
  // the running version.
  const std::optional<std::string> previous = previous_version(*inputs.user_dir);
  record_version(*inputs.user_dir, inputs.running_version);
  // The rewrite has been tried by now, so a first run that returns here still leaves the next one
  // a version to compare with.
  if (!previous) return std::nullopt;
  return ui::build_changelog_entries(ui::notes_between_versions(english, *previous, inputs.running_version), language);
}

std::optional<ui::ChangelogState> show_whats_new(ui::ReleaseNotesLanguage language) {
  WhatsNewInputs inputs;
  inputs.show_every_release = env_text("PELMORA_SHOW_WHATS_NEW").has_value();
  inputs.user_dir = app_data_dir();
  inputs.running_version = core::k_version;
  return check_whats_new(inputs, language);
}

}  // namespace kavra::app
