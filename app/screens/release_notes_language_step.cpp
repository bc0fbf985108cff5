/*
 * settle_release_notes_language does the reconciling in memory and touches no file;
 * release_notes_language_step calls it and writes the preferences only when it returns a language.
 */
#include "app/screens/release_notes_language_step.hpp"

#include "app/shell/preferences.hpp"
#include "ui/release_notes.hpp"

namespace kavra::app {

std::optional<ui::ReleaseNotesLanguage> settle_release_notes_language(
    ui::ReleaseNotesLanguage& current, std::optional<ui::ChangelogState>& notes,
    const std::optional<OptionsNotesLanguage>& options) {
  std::optional<ui::ReleaseNotesLanguage> chosen;
  if (options && options->changed) {
    // The struct holds references, so this clears the caller's own flag despite the const.
    options->changed = false;
    chosen = options->language;
  }
  if (notes) {
    const bool picked = notes->language_chosen;
    notes->language_chosen = false;
    if (picked && !chosen) chosen = notes->language;
  }
  std::optional<ui::ReleaseNotesLanguage> to_save;
  // Picking the language already in use returns nothing, so the preferences are not written again.
  if (chosen && *chosen != current) {
    current = *chosen;
    to_save = current;
  }
  if (options) options->language = current;
  if (notes) ui::set_release_notes_language(*notes, current);
  return to_save;
}

void release_notes_language_step(ui::ReleaseNotesLanguage& current, std::optional<ui::ChangelogState>& notes,
                                 const std::optional<OptionsNotesLanguage>& options) {
  if (const auto language = settle_release_notes_language(current, notes, options)) {
    save_preferences(*language);
  }
}

}  // namespace kavra::app
