#pragma once
// preferences.cfg: settings not tied to a character. The client owns one line of it,
// "release_notes_language=<pt-BR|en|es>"; every other line is kept as it stands when the file is
// rewritten.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ui/records_release_notes.hpp"

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::app {

// layout_dir()/preferences.cfg.
std::filesystem::path preferences_path();

// The language of the first "release_notes_language" line with an accepted value, if any. Lines
// without "=" and language lines with another value are noted in `unused` when given.
std::optional<ui::ReleaseNotesLanguage> parse_preferences_language(std::string_view text,
                                                                   core::UnusedLines* unused = nullptr);

// The file's text with its language line replaced: other lines kept in order, untrimmed and ending in
// "\n", then the new language line.
std::string rewrite_preferences(std::string_view old_text, ui::ReleaseNotesLanguage language);

// The saved language, else the one of the system's user interface. A file that cannot be used, or
// lines of no use in it, give one warning (target kavra_app::preferences).
ui::ReleaseNotesLanguage load_preferences();

// Rewrites preferences.cfg with the new language. Failures are logged (target kavra_app::preferences);
// a file that exists but cannot be read is left untouched rather than replaced by the language line alone.
void save_preferences(ui::ReleaseNotesLanguage language);

}  // namespace kavra::app
