/*
 * Reads the embedded notes documents and builds the state of the "What's new" window from them. A
 * language's code picks its document, the parser splits it into releases, and these supply the
 * translations of the English notes. The state keeps the English notes as its source, and the
 * shown list is derived from them at opening and at each language change.
 */
#include "ui/release_notes.hpp"

#include <string>
#include <utility>

#include "core/embedded_file.hpp"
#include "core/fatal.hpp"
#include "core/text.hpp"
#include "ui/list_orders.hpp"
#include "ui/release_notes_language.hpp"

namespace kavra::ui {

namespace detail {
// Defined by the generated source (ui/CMakeLists.txt).
extern const kavra::embedded::File built_in_release_notes_files[];
extern const std::size_t built_in_release_notes_files_count;
}  // namespace detail

namespace {

// The blank belongs to the prefix, so a deeper heading such as "### Fixes" does not start a
// release.
constexpr std::string_view k_release_prefix = "## ";
constexpr std::string_view k_item_prefix = "- ";
// Needs a blank on both sides, so the hyphen in "1.2-beta" does not split the version.
constexpr std::string_view k_date_separator = " - ";

}  // namespace

std::vector<ReleaseNote> parse_release_notes(std::string_view text) {
  std::vector<ReleaseNote> notes;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = core::trim(text.substr(0, end));
    // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop forever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with(k_release_prefix)) {
      const std::string_view rest = line.substr(k_release_prefix.size());
      const std::size_t separator = rest.find(k_date_separator);
      ReleaseNote& note = notes.emplace_back();
      // Without a separator substr takes the whole rest as the version, and the date stays empty.
      note.version = core::trim(rest.substr(0, separator));
      if (separator != std::string_view::npos) note.date = core::trim(rest.substr(separator + k_date_separator.size()));
    } else if (line.starts_with(k_item_prefix) && !notes.empty()) {
      notes.back().lines.emplace_back(core::trim(line.substr(k_item_prefix.size())));
    }
  }
  return notes;
}

// The result points into the embedded table; parse_release_notes copies what it keeps into
// strings.
std::string_view built_in_release_notes_text(ReleaseNotesLanguage language) {
  const std::string_view name = release_notes_language_code(language);
  for (std::size_t i = 0; i < detail::built_in_release_notes_files_count; ++i) {
    const kavra::embedded::File& file = detail::built_in_release_notes_files[i];
    if (file.name == name) return {reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()};
  }
  // The table is generated with this file; a missing document is a broken build.
  core::fatal("the built-in release notes \"" + std::string(name) + "\" are missing from the generated table");
}

std::vector<ReleaseNote> built_in_release_notes(ReleaseNotesLanguage language) {
  return parse_release_notes(built_in_release_notes_text(language));
}

std::vector<ReleaseNote> notes_for_language(std::span<const ReleaseNote> notes, ReleaseNotesLanguage language) {
  return translated_release_notes(notes, language, built_in_release_notes);
}

std::optional<ChangelogState> build_changelog_entries(std::vector<ReleaseNote> notes, ReleaseNotesLanguage language) {
  if (notes.empty()) return std::nullopt;
  ChangelogState state;
  state.source = std::move(notes);
  // Reads state.source because `notes` has been moved from by now.
  state.shown = notes_for_language(state.source, language);
  state.language = language;
  return state;
}

void set_release_notes_language(ChangelogState& state, ReleaseNotesLanguage language) {
  if (state.language == language) return;
  state.language = language;
  // Starts from the English source, not from `shown`: going from Portuguese to Spanish, a release
  // without a Spanish text would otherwise stay Portuguese instead of falling back to English.
  state.shown = notes_for_language(state.source, language);
}

}  // namespace kavra::ui
