#pragma once
// Keeps the release-notes language in step between the application, the Options window and the open
// "What's new" window, once a frame in the frame tail: a language picked in either window becomes
// the application's and is saved to preferences.cfg, once; the application's language then reaches
// both windows.

#include <optional>

#include "ui/records_release_notes.hpp"

namespace kavra::app {

// The Options window's language with its one-shot "changed by the player" flag (in game only).
struct OptionsNotesLanguage {
  ui::ReleaseNotesLanguage& language;
  bool& changed;
};

// Takes a choice from the options (first) or the window (when the options made none), clearing both
// flags; a choice other than `current` becomes `current` and is returned for saving. Then hands
// `current` to the options and the window, changed or not.
std::optional<ui::ReleaseNotesLanguage> settle_release_notes_language(
    ui::ReleaseNotesLanguage& current, std::optional<ui::ChangelogState>& notes,
    const std::optional<OptionsNotesLanguage>& options);

// The frame tail's language step: settles the application's language `current` with the open window
// and, in game, the Options window's language, and saves a new choice to preferences.cfg.
void release_notes_language_step(ui::ReleaseNotesLanguage& current, std::optional<ui::ChangelogState>& notes,
                                 const std::optional<OptionsNotesLanguage>& options);

}  // namespace kavra::app
