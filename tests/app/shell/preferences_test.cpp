/*
 * Checks reading and rewriting the release notes language in preferences.cfg, first on plain text
 * and then through the file. load_preferences takes the first usable language line and otherwise
 * goes by the locale variables. save_preferences rewrites the text around the other settings, and
 * it must leave a file it cannot read alone. The file tests work in the folder of the SettingsDir
 * fixture and change the locale through its environment.
 */
#include "app/shell/preferences.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

using L = ui::ReleaseNotesLanguage;

// Spaces and a carriage return around key and value are ignored, and so is letter case in the
// value. A value that is not accepted is passed over, so fr followed by es gives Spanish, while es
// followed by en stays Spanish.
TEST(PreferencesText, FirstAcceptedLanguageLineDecides) {
  struct Case {
    std::string text;
    std::optional<L> language;
  };
  const std::vector<Case> cases = {
      {"theme=dark\r\nrelease_notes_language=EN\r\n", L::English},
      {"release_notes_language=fr\nrelease_notes_language=es", L::Spanish},
      {"  release_notes_language = pt-br  \n", L::PortugueseBrazil},
      {"release_notes_language=es\nrelease_notes_language=en\n", L::Spanish},
      {"release_notes_language\nlanguage=es\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_preferences_language(c.text), c.language) << c.text;
  }
}

// Old language lines go even when their value is unusable, like the spaced one with x, and the new
// line is added at the end. Other lines keep their spaces and blanks, but CRLF becomes LF and a
// last line without a line break gains one.
TEST(PreferencesText, RewriteKeepsOtherLinesAsTheyStoodAndAppendsTheLanguage) {
  EXPECT_EQ(rewrite_preferences("theme=dark\r\nrelease_notes_language=EN\r\n", L::Spanish),
            "theme=dark\nrelease_notes_language=es\n");
  EXPECT_EQ(rewrite_preferences("", L::PortugueseBrazil), "release_notes_language=pt-BR\n");
  EXPECT_EQ(rewrite_preferences("  a = 1 \n\nno equals\n release_notes_language =x\nb=2", L::English),
            "  a = 1 \n\nno equals\nb=2\nrelease_notes_language=en\n");
}

using PreferencesFile = testing::SettingsDir;

TEST_F(PreferencesFile, UnusableLinesGiveOneWarningNamingTheFirst) {
  put("preferences.cfg", "theme=dark\nrelease_notes_language=fr\njunk\nrelease_notes_language=es\n");
  log::CaptureLog log;
  EXPECT_EQ(load_preferences(), L::Spanish);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app::preferences");
  EXPECT_EQ(records[0].message, (layouts_ / "preferences.cfg").string() +
                                    ": line 2: not a release notes language (pt-BR, en, es); ignored, and 1 more line");
}

TEST_F(PreferencesFile, SavedLanguageIsReadBackAndOtherLinesSurvive) {
  put("preferences.cfg", "theme=dark\r\nrelease_notes_language=EN\r\n");
  EXPECT_EQ(load_preferences(), L::English);
  save_preferences(L::Spanish);
  EXPECT_EQ(layout_file("preferences.cfg"), "theme=dark\nrelease_notes_language=es\n");
  EXPECT_EQ(load_preferences(), L::Spanish);
}

TEST_F(PreferencesFile, SaveCreatesTheFolderAndFile) {
  save_preferences(L::PortugueseBrazil);
  EXPECT_EQ(layout_file("preferences.cfg"), "release_notes_language=pt-BR\n");
}

TEST_F(PreferencesFile, WithoutASavedLanguageTheInterfaceLanguageDecides) {
  // An unusable value counts as no saved language, so the locale has to decide in the cases below.
  put("preferences.cfg", "theme=dark\nrelease_notes_language=fr\n");
  struct Case {
    const char* locale;
    L language;
  };
  const std::vector<Case> cases = {
      {"pt_BR.UTF-8", L::PortugueseBrazil}, {"pt_PT", L::PortugueseBrazil}, {"es_419", L::Spanish},
      {"es_MX.UTF-8", L::Spanish},          {"de_DE.UTF-8", L::English},    {"C", L::English},
  };
  // With these two cleared, LC_ALL alone decides. Only the language part matters: pt_PT gives
  // Brazilian Portuguese, and languages without release notes give English.
  env_.set("LC_MESSAGES", std::nullopt);
  env_.set("LANG", std::nullopt);
  for (const Case& c : cases) {
    env_.set("LC_ALL", c.locale);
    EXPECT_EQ(load_preferences(), c.language) << c.locale;
  }
  env_.set("LC_ALL", std::nullopt);
  EXPECT_EQ(load_preferences(), L::English);  // no language at all
}

TEST_F(PreferencesFile, UnreadableFileIsNotReplacedByTheLanguageLineAlone) {
  // A lone E9 byte is not valid UTF-8, so the whole file is refused, including its well-formed en
  // line.
  const std::string not_utf8 = "theme=\xE9t\xE9\nrelease_notes_language=en\n";
  put("preferences.cfg", not_utf8);
  env_.set("LC_ALL", "es_ES.UTF-8");
  EXPECT_EQ(load_preferences(), L::Spanish);  // read as missing: the interface language

  // Started after the load, so the single record counted below comes from the save.
  log::CaptureLog log;
  save_preferences(L::PortugueseBrazil);
  // Saving over a file that was read as missing would wipe the user's other settings, so the bytes
  // must be unchanged and the failure only logged.
  EXPECT_EQ(layout_file("preferences.cfg"), not_utf8);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app::preferences");
  EXPECT_TRUE(records[0].message.starts_with("couldn't save the release notes language: ")) << records[0].message;
}

}  // namespace
}  // namespace kavra::app
