/*
 * Checks how language codes, locale names and version strings are read, and how parsed versions
 * then select release notes. A code must match exactly or gives nothing, while an unknown locale
 * falls back to English. The version range used by the later tests leaves out the previous version
 * and includes the current one.
 */
#include "ui/release_notes_language.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavra::ui {
namespace {

using L = ReleaseNotesLanguage;

// After trimming and ignoring case the whole code must match, so a bare "pt" and "en-US" are
// refused although their languages exist.
TEST(ReleaseNotesLanguage, CodesAreTrimmedAndCaseInsensitive) {
  struct Case {
    std::string code;
    std::optional<L> language;
  };
  const std::vector<Case> cases = {
      {" PT-br ", L::PortugueseBrazil}, {"EN", L::English},   {"es", L::Spanish},
      {"\tEs\r", L::Spanish},           {"pt", std::nullopt}, {"", std::nullopt},
      {"en-US", std::nullopt},          {"fr", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(release_notes_language_from_code(c.code), c.language) << c.code;
  }
}

TEST(ReleaseNotesLanguage, WrittenCodesReadBack) {
  for (L language : {L::PortugueseBrazil, L::English, L::Spanish}) {
    EXPECT_EQ(release_notes_language_from_code(release_notes_language_code(language)), language);
  }
  // Reading ignores case, so the round trip alone would not pin the exact spelling.
  EXPECT_EQ(release_notes_language_code(L::PortugueseBrazil), "pt-BR");
  EXPECT_EQ(release_notes_language_code(L::English), "en");
  EXPECT_EQ(release_notes_language_code(L::Spanish), "es");
}

// Only the part before "-" or "_" decides, so "pt_PT" gives Brazilian Portuguese. An empty part,
// as in "-BR", ends in English.
TEST(ReleaseNotesLanguage, LocaleNamesMapByTheirLanguagePart) {
  struct Case {
    std::string locale;
    L language;
  };
  const std::vector<Case> cases = {
      {"pt-BR", L::PortugueseBrazil},
      {"pt_PT", L::PortugueseBrazil},
      {"PT", L::PortugueseBrazil},
      {"es-419", L::Spanish},
      {"es_MX", L::Spanish},
      {"en-US", L::English},
      {"de-DE", L::English},
      {"", L::English},
      {"-BR", L::English},
      {" pt ", L::PortugueseBrazil},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(release_notes_language_from_locale(c.locale), c.language) << c.locale;
  }
}

TEST(NotesVersion, TrailingZerosAreDroppedAndBadPiecesRefused) {
  EXPECT_EQ(parse_notes_version("1.2.0.0"), (NotesVersion{1, 2}));
  EXPECT_EQ(parse_notes_version("0.0"), (NotesVersion{0}));
  EXPECT_EQ(parse_notes_version(" +1.5 "), (NotesVersion{1, 5}));
  // The largest unsigned 64-bit value is read; one more, in the list below, must be refused rather
  // than wrap.
  EXPECT_EQ(parse_notes_version("18446744073709551615"), (NotesVersion{18446744073709551615ull}));
  for (const char* bad : {"", "1..2", "1.", "0.9.x", "1. 2", "-1", "18446744073709551616"}) {
    EXPECT_EQ(parse_notes_version(bad), std::nullopt) << bad;
  }
}

TEST(NotesVersion, EntriesAfterPreviousUpToCurrentAreInRange) {
  const NotesVersion previous{0, 9, 4};
  const NotesVersion current{0, 9, 5};
  struct Case {
    std::string version;
    bool in_range;
  };
  const std::vector<Case> cases = {
      {"0.9.5", true},    {" 0.9.5.0 ", true}, {"0.9.4.1", true}, {"0.9.4", false},
      {"0.9.4.0", false}, {"0.9.6", false},    {"0.9.x", false},  {"0.9.5.1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(notes_version_in_range(previous, current, ReleaseNotesEntry{c.version, "", {"x"}}), c.in_range)
        << c.version;
  }
}

TEST(NotesVersion, NextEntrySkipsEntriesWithoutLinesAndOutOfRange) {
  const NotesVersion previous{0, 9, 4};
  const NotesVersion current{0, 9, 6};
  const std::vector<ReleaseNotesEntry> entries = {
      {"0.9.6", "2025-03-01", {}},  // in range but without lines
      {"0.9.7", "", {"future"}},   {"0.9.6", "2025-03-02", {"a", "b"}}, {"0.9.3", "", {"old"}}, {"0.9.5", "", {"c"}},
  };
  // Each call advances this span, so the next one resumes there: the first passes over entries 0
  // and 1, the second over entry 3, the third finds nothing.
  std::span<const ReleaseNotesEntry> rest(entries);
  EXPECT_EQ(next_notes_entry_in_range(rest, previous, current), entries[2]);
  EXPECT_EQ(next_notes_entry_in_range(rest, previous, current), entries[4]);
  EXPECT_EQ(next_notes_entry_in_range(rest, previous, current), std::nullopt);
  EXPECT_TRUE(rest.empty());
}

TEST(NotesBetweenVersions, KeepsReleasesWithItemsAfterLastUpToCurrent) {
  const std::vector<ReleaseNote> notes = {
      {"0.9.6", "", {"future"}}, {"0.9.5", "", {"a"}},        {"0.9.5", "", {}},
      {"0.9.4", "", {"b"}},      {"x.y", "", {"unreadable"}},
  };
  struct Case {
    std::string last;
    std::string current;
    std::vector<std::string> versions;
  };
  // An unreadable version at either end gives no notes rather than all of them. Results keep the
  // input's order.
  const std::vector<Case> cases = {
      {"0.9.4", "0.9.5", {"0.9.5"}},
      {"0.9.3", "0.9.5", {"0.9.5", "0.9.4"}},
      {"0.9.5.0", "0.9.5", {}},
      {"0.9.5", "0.9.5", {}},
      {"abc", "0.9.5", {}},
      {"0.9.3", "abc", {}},
      {"", "0.9.5", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> versions;
    for (const ReleaseNote& note : notes_between_versions(notes, c.last, c.current)) versions.push_back(note.version);
    EXPECT_EQ(versions, c.versions) << c.last << " -> " << c.current;
  }
}

}  // namespace
}  // namespace kavra::ui
