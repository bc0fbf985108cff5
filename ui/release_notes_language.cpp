/*
 * Converts between note languages and their codes, and selects the releases that lie after one
 * version and up to another. Versions become lists of numbers, which are compared part by part;
 * notes_between_versions parses both limits once and then draws matching entries one at a time
 * from a shrinking span, so the input order is kept.
 */
#include "ui/release_notes_language.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace kavra::ui {

// These codes also serve as the names by which the embedded documents are looked up, in this exact
// letter case.
std::string_view release_notes_language_code(ReleaseNotesLanguage language) {
  switch (language) {
    case ReleaseNotesLanguage::PortugueseBrazil:
      return "pt-BR";
    case ReleaseNotesLanguage::Spanish:
      return "es";
    case ReleaseNotesLanguage::English:
      break;
  }
  return "en";
}

// Unlike the locale lookup below, an unknown code gives nothing, so the caller can tell it from a
// choice of English.
std::optional<ReleaseNotesLanguage> release_notes_language_from_code(std::string_view code) {
  const std::string lowered = core::ascii_lower(core::trim(code));
  if (lowered == "pt-br") return ReleaseNotesLanguage::PortugueseBrazil;
  if (lowered == "en") return ReleaseNotesLanguage::English;
  if (lowered == "es") return ReleaseNotesLanguage::Spanish;
  return std::nullopt;
}

ReleaseNotesLanguage release_notes_language_from_locale(std::string_view locale) {
  std::string_view language = core::trim(locale);
  // Only the part before the region counts: "pt_PT" gives "pt" and "es-MX" gives "es". Without a
  // separator the whole text is kept.
  language = language.substr(0, language.find_first_of("_-"));
  const std::string lowered = core::ascii_lower(language);
  if (lowered == "pt") return ReleaseNotesLanguage::PortugueseBrazil;
  if (lowered == "es") return ReleaseNotesLanguage::Spanish;
  return ReleaseNotesLanguage::English;
}

// "0.9.5" becomes {0, 9, 5}. Trailing zeros are dropped, so "1.0.0" and "1" both give {1}, while
// "0.0" keeps one part, {0}. One part that is not a number rejects the whole text.
std::optional<NotesVersion> parse_notes_version(std::string_view text) {
  text = core::trim(text);
  NotesVersion version;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::optional<std::uint64_t> number = core::parse_u64(text.substr(0, dot));
    if (!number) return std::nullopt;
    version.push_back(*number);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  while (version.size() > 1 && version.back() == 0) version.pop_back();
  return version;
}

bool notes_version_in_range(std::span<const std::uint64_t> previous, std::span<const std::uint64_t> current,
                            const ReleaseNotesEntry& entry) {
  const std::optional<NotesVersion> version = parse_notes_version(entry.version);
  if (!version) return false;
  // Keeps previous < version <= current. From {0, 9} to {0, 10}, 0.9.5 and 0.10 are in, 0.9 and
  // 0.10.1 are out. Both limits need their trailing zeros dropped as well, since {1} sorts before
  // {1, 0}.
  return std::ranges::lexicographical_compare(previous, *version) &&
         !std::ranges::lexicographical_compare(current, *version);
}

std::optional<ReleaseNotesEntry> next_notes_entry_in_range(std::span<const ReleaseNotesEntry>& entries,
                                                           std::span<const std::uint64_t> previous,
                                                           std::span<const std::uint64_t> current) {
  while (!entries.empty()) {
    const ReleaseNotesEntry& entry = entries.front();
    // Advances the caller's span before the test, so skipped entries are used up too and the next
    // call goes on after the returned one.
    entries = entries.subspan(1);
    if (!entry.lines.empty() && notes_version_in_range(previous, current, entry)) return entry;
  }
  return std::nullopt;
}

std::vector<ReleaseNote> notes_between_versions(std::span<const ReleaseNote> notes, std::string_view last,
                                                std::string_view current) {
  std::vector<ReleaseNote> out;
  const std::optional<NotesVersion> previous = parse_notes_version(last);
  const std::optional<NotesVersion> running = parse_notes_version(current);
  // An unreadable limit gives no notes at all rather than an open-ended range.
  if (!previous || !running) return out;
  while (std::optional<ReleaseNote> note = next_notes_entry_in_range(notes, *previous, *running)) {
    out.push_back(std::move(*note));
  }
  return out;
}

}  // namespace kavra::ui
