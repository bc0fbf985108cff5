#pragma once
// The what's-new check at start: the client records the version of each run in "last_version.txt"
// in the per-user folder and, when the recorded version is older than its own, opens the "What's
// new" window with the releases in between. A fresh installation records its version and shows
// nothing; an installation from before the record existed shows every release after 0.2.0.

#include <filesystem>
#include <optional>
#include <string_view>

#include "ui/records_release_notes.hpp"

namespace kavra::app {

inline constexpr std::string_view k_last_version_file = "last_version.txt";
// The previous version of an installation that has files but no record.
inline constexpr std::string_view k_unrecorded_version = "0.2.0";

// What the check looks at, gathered by show_whats_new.
struct WhatsNewInputs {
  // PELMORA_SHOW_WHATS_NEW is set: every release, and the record is neither read nor written.
  bool show_every_release = false;
  // The per-user folder of an installed client; none when the client is not installed.
  std::optional<std::filesystem::path> user_dir;
  // The running client's version.
  std::string_view running_version;
};

// The check itself: reads and rewrites the record as described above, and builds the window's state
// in `language` over the built-in English notes; none when no window is to open. A record that
// cannot be written is logged (target kavra_app::updater) and the check goes on.
std::optional<ui::ChangelogState> check_whats_new(const WhatsNewInputs& inputs, ui::ReleaseNotesLanguage language);

// The check for this process: the switch from the environment, the installed client's per-user
// folder and this build's version. Called once at start.
std::optional<ui::ChangelogState> show_whats_new(ui::ReleaseNotesLanguage language);

}  // namespace kavra::app
