/*
 * Checks the turning of a locale name into a language tag, and which of three environment
 * variables supplies that name. Each test walks a table of inputs and expected tags. The
 * environment is set afresh for every row, so no row relies on the one before.
 */
#include "platform/locale.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/env_guard.hpp"

namespace kavra::platform {
namespace {

TEST(UiLanguage, TurnsLocaleNamesIntoLanguageTags) {
  struct Case {
    const char* locale;
    const char* tag;
  };
  const std::vector<Case> cases = {
      {"pt_BR.UTF-8", "pt-BR"},
      {"en_US", "en-US"},
      {"es_ES@euro", "es-ES"},
      {"de", "de"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
      {"../x", ""},
      {"_US", ""},
      {"sr_RS.UTF-8@latin", "sr-RS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(language_tag_from_locale(c.locale), c.tag) << c.locale;
  }
}

TEST(UiLanguage, ReadsLcAllThenLcMessagesThenLang) {
  struct Case {
    std::optional<std::string> lc_all, lc_messages, lang;
    const char* expected;
  };
  // The first variable that is set and not empty decides alone: in the last row LC_ALL is C, which
  // has no tag, and LC_MESSAGES is not tried after it.
  const std::vector<Case> cases = {
      {"pt_BR.UTF-8", "en_US.UTF-8", "es_ES.UTF-8", "pt-BR"},
      {"", "en_US.UTF-8", "es_ES.UTF-8", "en-US"},
      {std::nullopt, std::nullopt, "es_ES.UTF-8", "es-ES"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
      {"C", "en_US.UTF-8", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    testing::EnvGuard env;
    env.set("LC_ALL", c.lc_all);
    env.set("LC_MESSAGES", c.lc_messages);
    env.set("LANG", c.lang);
    EXPECT_EQ(ui_language(), c.expected);
  }
}

}  // namespace
}  // namespace kavra::platform
