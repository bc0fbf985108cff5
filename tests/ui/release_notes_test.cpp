/*
 * Follows release notes from text to the state a changelog shows. Text is parsed into releases
 * with a version, a date and lines; the built-in notes supply such lists per language;
 * translations are then laid over an English list by version. The changelog state keeps that
 * English list as its source beside the translated one, so a language change can be checked
 * against both.
 */
#include "ui/release_notes.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavra::ui {
namespace {

using L = ReleaseNotesLanguage;

std::vector<std::string> versions_of(const std::vector<ReleaseNote>& notes) {
  std::vector<std::string> out;
  for (const ReleaseNote& note : notes) out.push_back(note.version);
  return out;
}

TEST(ReleaseNotesText, ParsesHeadingsAndItemsAndIgnoresEverythingElse) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<ReleaseNote> notes;
  };
  // A heading needs exactly two hashes and an item needs a dash, a blank and some text. Items
  // before the first heading are dropped, which is why "-no space" and "* star" under "### 1.1"
  // leave no trace. Only the first " - " in a heading splits off the date, so "1.0 - a - b" has
  // the date "a - b".
  const std::vector<Case> cases = {
      {"version only", "## 1.0", {{"1.0", "", {}}}},
      {"date split at the first separator", "## 1.0 - a - b", {{"1.0", "a - b", {}}}},
      {"trimmed heading", "  ##  1.0   -  2026-01-02  \r", {{"1.0", "2026-01-02", {}}}},
      {"trimmed item", "## 1.0\n  - item  \r\n", {{"1.0", "", {"item"}}}},
      {"a bare dash is no item", "## 1.0\n-\n  -  \r\n- x", {{"1.0", "", {"x"}}}},
      {"items before the first heading", "- early\n## 1.0\n- late", {{"1.0", "", {"late"}}}},
      {"other lines",
       "# Title\nSome text.\n\n### 1.1\n-no space\n* star\n## 1.0\n- a\nparagraph\n- b",
       {{"1.0", "", {"a", "b"}}}},
      {"releases in text order",
       "## 2.0 - d2\n- two\n## 1.0 - d1\n- one\n- uno\n",
       {{"2.0", "d2", {"two"}}, {"1.0", "d1", {"one", "uno"}}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_release_notes(c.text), c.notes) << c.name;
  }
}

TEST(BuiltInReleaseNotes, ThreeDocumentsWithTheSameTwentyFiveReleases) {
  const std::vector<std::string> expected_versions = {"0.9.5", "0.9.4", "0.9.3", "0.9.2", "0.9.1", "0.9.0", "0.8.2",
                                                      "0.8.1", "0.8.0", "0.7.2", "0.7.1", "0.7.0", "0.6.1", "0.6.0",
                                                      "0.5.1", "0.5.0", "0.4.2", "0.4.1", "0.4.0", "0.3.2", "0.3.1",
                                                      "0.3.0", "0.2.2", "0.2.1", "0.2.0"};
  const std::vector<ReleaseNote> english = built_in_release_notes(L::English);
  EXPECT_EQ(versions_of(english), expected_versions);
  // English is compared with itself here so that its own dates and lines are also checked for
  // being present.
  for (L language : {L::English, L::PortugueseBrazil, L::Spanish}) {
    SCOPED_TRACE(static_cast<int>(language));
    const std::vector<ReleaseNote> notes = built_in_release_notes(language);
    // A fatal check, because the loop indexes both lists by the same position.
    ASSERT_EQ(notes.size(), english.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].version, english[i].version);
      EXPECT_EQ(notes[i].date, english[i].date) << notes[i].version;
      EXPECT_FALSE(notes[i].date.empty()) << notes[i].version;
      EXPECT_FALSE(notes[i].lines.empty()) << notes[i].version;
    }
  }
  // The translations are translations, not copies.
  EXPECT_NE(built_in_release_notes(L::PortugueseBrazil)[0].lines, english[0].lines);
  EXPECT_NE(built_in_release_notes(L::Spanish)[0].lines, english[0].lines);
}

TEST(BuiltInReleaseNotes, TranslationReplacesMatchingVersionsAndKeepsEnglishOtherwise) {
  const std::vector<ReleaseNote> english = {
      {"0.9.5", "2026-11-30", {"English five"}},
      {"9.9.9", "someday", {"No translation exists"}},
      {"0.9.4", "2026-10-19", {"English four"}},
  };
  EXPECT_EQ(notes_for_language(english, L::English), english);
  // Matching goes by version, not position: the third English note, 0.9.4, takes the second
  // translated one. The whole note is replaced, date included, and 9.9.9 stays English in its
  // place because no translation has that version.
  for (L language : {L::PortugueseBrazil, L::Spanish}) {
    const std::vector<ReleaseNote> translated = built_in_release_notes(language);
    const std::vector<ReleaseNote> shown = notes_for_language(english, language);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], translated[0]);
    EXPECT_EQ(shown[1], english[1]);
    EXPECT_EQ(shown[2], translated[1]);
  }
}

TEST(ChangelogState, BuiltOverTheEnglishNotesAndRetranslatedOnALanguageChange) {
  // Without notes there is no state at all, so callers must test the result before using it.
  EXPECT_EQ(build_changelog_entries({}, L::Spanish), std::nullopt);

  const std::vector<ReleaseNote> english = {built_in_release_notes(L::English)[0]};
  std::optional<ChangelogState> state = build_changelog_entries(english, L::Spanish);
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->open);
  EXPECT_FALSE(state->language_chosen);
  EXPECT_EQ(state->language, L::Spanish);
  // The source stays English even though the state was built for Spanish.
  EXPECT_EQ(state->source, english);
  EXPECT_EQ(state->shown, std::vector<ReleaseNote>{built_in_release_notes(L::Spanish)[0]});

  // Going from one translation straight to another must give the same notes as building for it
  // directly. The call leaves language_chosen false, so setting the language does not by itself
  // count as a choice.
  set_release_notes_language(*state, L::PortugueseBrazil);
  EXPECT_EQ(state->language, L::PortugueseBrazil);
  EXPECT_EQ(state->shown, std::vector<ReleaseNote>{built_in_release_notes(L::PortugueseBrazil)[0]});
  EXPECT_EQ(state->source, english);
  EXPECT_FALSE(state->language_chosen);

  // The same language again leaves `shown` as it is, even when it was edited in between.
  state->shown.front().lines = {"kept"};
  set_release_notes_language(*state, L::PortugueseBrazil);
  // Rebuilding from the source would have put the built-in lines back in place of this edit.
  EXPECT_EQ(state->shown.front().lines, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace kavra::ui
