#include "app/shell/crash_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lines.hpp"
#include "core/text.hpp"

namespace kavra::app {
namespace {

// The text's characters but its blanks and line feeds: what wrapping never drops.
std::string visible(std::string text) {
  std::erase_if(text, [](char c) { return c == '\n' || c == ' ' || c == '\t'; });
  return text;
}

TEST(WrapText, breaks_long_lines_before_the_word_that_does_not_fit_and_splits_only_longer_words) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t columns;
    std::string wrapped;
  } cases[] = {
      {"a short text stays as it is", "The game closed because of an error:\n\nshort", 40,
       "The game closed because of an error:\n\nshort"},
      {"a line exactly as wide as the columns stays whole", "0123456789", 10, "0123456789"},
      {"a line of words breaks before the first word that does not fit, in place of its blank",
       "one two three four five", 9, "one two\nthree\nfour five"},
      {"a word that ends where the columns do: the next word starts the next line whole", "aaaa bbbb", 4, "aaaa\nbbbb"},
      {"a line without blanks breaks where the columns run out", "abcdefghij", 4, "abcd\nefgh\nij"},
      {"several lines: each long one breaks, the short and empty ones stay",
       "first line is long\nshort\n\nlast one here", 10, "first line\nis long\nshort\n\nlast one\nhere"},
      {"a word wider than a line starts a line of its own and breaks where the columns run out",
       "see /tmp/a-very-long-folder-name/items.toml", 12, "see\n/tmp/a-very-\nlong-folder-\nname/items.t\noml"},
      {"a run of blanks and tabs at a break goes", "one \t two", 5, "one\ntwo"},
      {"a line's leading blanks stay while its first word fits after them", "  indented text", 10, "  indented\ntext"},
      {"leading blanks that leave no room for the first word go", "    abcdefgh", 8, "abcdefgh"},
      {"blanks at the end of a line stay up to the columns", "abc      \nd", 5, "abc  \nd"},
      {"a multibyte character at the wrap point goes whole to the next line",
       "ab\xC3\xA9"
       "cd",
       2,
       "ab\n\xC3\xA9"
       "c\nd"},
      {"a four-byte character at the wrap point goes whole to the next line", "abc\xF0\x9F\x98\x80", 3,
       "abc\n\xF0\x9F\x98\x80"},
      {"an East Asian wide character takes two columns", "ab\xE6\x97\xA5\xE6\x9C\xAC", 3,
       "ab\n\xE6\x97\xA5\n\xE6\x9C\xAC"},
      {"a character wider than the columns stands alone on its line", "\xE6\x97\xA5\xE6\x9C\xAC", 1,
       "\xE6\x97\xA5\n\xE6\x9C\xAC"},
  };
  for (const Case& c : cases) {
    const std::string wrapped = wrap_text(c.text, c.columns);
    EXPECT_EQ(wrapped, c.wrapped) << c.name;
    EXPECT_EQ(visible(wrapped), visible(c.text)) << c.name;
    EXPECT_TRUE(core::is_valid_utf8(wrapped)) << c.name;
  }
}

TEST(WrapText, a_long_error_fits_the_columns_of_an_800_pixel_screen_line_by_line) {
  std::string keys = "unknown key `Client_ID`, expected one of `client_id`";
  for (const char* key : {"sprite", "frames", "tiles", "scale", "name", "article", "weight", "description",
                          "pickupable", "stackable", "container", "multi_use", "force_use", "not_walkable"}) {
    keys += std::string(", `") + key + "`";
  }
  const std::string text =
      "The game closed because of an error:\n\nfailed to load the custom content pack: custom pack "
      "/home/operator/servers/a-server-folder-with-a-long-name/custom: items.toml: line 2, "
      "column 1\n  |\n2 | Client_ID = 154\n  | ^\n" +
      keys;
  const std::size_t columns = crash_box_columns(800);
  const std::string wrapped = wrap_text(text, columns);
  for (std::string_view line : core::split_lines(wrapped)) {
    EXPECT_LE(core::char_count(line), columns) << line;
  }
  EXPECT_EQ(visible(wrapped), visible(text));
}

}  // namespace
}  // namespace kavra::app
