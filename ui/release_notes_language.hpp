#pragma once
// The release-notes language as preferences.cfg and the system locale name it, and the version
// filter that picks the entries of the "What's new" window.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/records_release_notes.hpp"

namespace kavra::ui {

// "pt-BR", "en" or "es": the code written to preferences.cfg.
std::string_view release_notes_language_code(ReleaseNotesLanguage language);

// Trimmed, compared without regard to ASCII case: "pt-BR", "en" and "es"; anything else gives none.
std::optional<ReleaseNotesLanguage> release_notes_language_from_code(std::string_view code);

// A system language name such as "pt-BR", "es_ES" or "de": Portuguese of any region gives
// PortugueseBrazil, Spanish of any region Spanish, anything else (the empty name too) English.
ReleaseNotesLanguage release_notes_language_from_locale(std::string_view locale);

// A version as a list of numbers: lists compare element by element, a prefix first.
using NotesVersion = std::vector<std::uint64_t>;

// Trims the text and reads its dot-separated pieces as unsigned 64-bit numbers (digits with an
// optional leading "+"), then drops trailing zeros, keeping at least one number: "1.2.0.0" -> {1, 2},
// "0.0" -> {0}. None when a piece does not read.
std::optional<NotesVersion> parse_notes_version(std::string_view text);

// previous < the entry's version <= current. An entry whose version does not read is not in range.
// previous and current are compared as given.
bool notes_version_in_range(std::span<const std::uint64_t> previous, std::span<const std::uint64_t> current,
                            const ReleaseNotesEntry& entry);

// The notes, in their order, that have at least one item and whose version lies after `last` and not
// after `current` (both version texts, read by parse_notes_version). Empty when either text does not
// read.
std::vector<ReleaseNote> notes_between_versions(std::span<const ReleaseNote> notes, std::string_view last,
                                                std::string_view current);

// Skips entries without lines and entries not in range, and returns a copy of the first remaining one;
// `entries` then starts after it. None (and `entries` empty) at the end.
std::optional<ReleaseNotesEntry> next_notes_entry_in_range(std::span<const ReleaseNotesEntry>& entries,
                                                           std::span<const std::uint64_t> previous,
                                                           std::span<const std::uint64_t> current);

}  // namespace kavra::ui
