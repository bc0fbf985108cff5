#pragma once
// The release notes built into the client (English, Portuguese (Brazil) and Spanish, embedded at
// build time from ui/release_notes/*.md), their line format, and the "What's new" window's state:
// built from the English notes of the releases to show, re-translated when the language changes.
//
// The format, line by line, each line trimmed of white space:
//   "## <version>" or "## <version> - <date>"  starts a release (split at the first " - ");
//   "- <item>"                                 adds an item to the release opened last;
//   anything else                              is ignored (titles, paragraphs, empty lines).

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/records_release_notes.hpp"

namespace kavra::ui {

// The releases of a notes text, in text order. Items before the first release are ignored, and so is
// a line that is only "-".
std::vector<ReleaseNote> parse_release_notes(std::string_view text);

// The built-in notes document of a language, as embedded.
std::string_view built_in_release_notes_text(ReleaseNotesLanguage language);

// The built-in notes of a language, parsed.
std::vector<ReleaseNote> built_in_release_notes(ReleaseNotesLanguage language);

// One note per given (English) note, in the same order: for English copies; otherwise each is replaced
// by the first built-in translated release with the same version text and at least one item, or kept
// in English when there is none.
std::vector<ReleaseNote> notes_for_language(std::span<const ReleaseNote> notes, ReleaseNotesLanguage language);

// The state of an open window over these English notes in `language`; none when there are no notes.
std::optional<ChangelogState> build_changelog_entries(std::vector<ReleaseNote> notes, ReleaseNotesLanguage language);

// Shows the window's notes in `language`: nothing when it already has that language, otherwise the
// language is set and `shown` recomputed from `source`. Does not touch `language_chosen`.
void set_release_notes_language(ChangelogState& state, ReleaseNotesLanguage language);

}  // namespace kavra::ui
