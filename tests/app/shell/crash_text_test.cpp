/*
 * Checks how an error message is made to fit the crash box of a given screen. The wrapping tests
 * come first and cover line breaks by display width; the box tests then cover the whole path,
 * where control characters are replaced, an overlong quoted source line is cut around its marked
 * character, the marker line is rebuilt to match, and text with too many lines ends in a note
 * saying where the log is. Widths are counted in columns, not bytes or characters, which is why
 * many cases use East Asian characters two columns wide. The small helpers build quoted lines and
 * markers so that the expected positions can be worked out by counting.
 */
#include "app/shell/crash_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lines.hpp"
#include "core/text.hpp"

namespace kavra::app {
namespace {

using namespace std::string_literals;

// The text's characters but its blanks and line feeds: what wrapping never drops.
std::string visible(std::string text) {
  // Comparing single bytes is enough for UTF-8, since no byte of a multibyte character equals a
  // blank, a tab or a line feed. An ideographic space therefore counts as visible.
  std::erase_if(text, [](char c) { return c == '\n' || c == ' ' || c == '\t'; });
  return text;
}

TEST(WrapText, breaks_long_lines_before_the_word_that_does_not_fit_and_splits_only_longer_words) {
  // For example, "one two three four five" at 9 columns: "one two" takes 7 and "three" no longer
  // fits; "three four" would take 10, so "three" stands alone; "four five" takes exactly 9 and
  // stays together.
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
    // Apart from blanks and line feeds, wrapping may neither lose nor repeat anything, wherever
    // the breaks fall.
    EXPECT_EQ(visible(wrapped), visible(c.text)) << c.name;
    // A break inside a multibyte character would leave invalid UTF-8 on both sides of it.
    EXPECT_TRUE(core::is_valid_utf8(wrapped)) << c.name;
  }
}

TEST(WrapText, a_long_error_fits_the_columns_of_an_800_pixel_screen_line_by_line) {
  std::string keys = "unknown key `Client_ID`, expected one of `client_id`";
  // The keys are appended without a line feed, so they form one long line that has to be wrapped.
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
    // The text is plain ASCII, so its character count is also its width in columns.
    EXPECT_LE(core::char_count(line), columns) << line;
  }
  EXPECT_EQ(visible(wrapped), visible(text));
}

// [SECTION] The box's text

// A quoted source line as the custom pack's errors give it, with a marker under the `x` at its end
// or under another character.
const std::string k_quote = "1 | name = \"abcdefghijklmnopqrstuvwxyz\" x\n";
// The position counts from 0 and starts after the four columns of the "  | " prefix. In k_quote
// the opening quote is character 7, the letters are 8 to 33 and the `x` is 36, so marker_under(36)
// goes with "column 37", and marker_under(20) points at the "m".
std::string marker_under(std::size_t character) { return "  | " + std::string(character, ' ') + "^\n"; }

// `count` East Asian wide characters, each two columns of the box.
std::string lamps(std::size_t count) {
  // Each one is a single character of three bytes and two columns, so ten of them are 10
  // characters, 30 bytes and 20 columns. Mixing up these units puts the marker in the wrong place.
  std::string text;
  for (std::size_t n = 0; n < count; ++n) text += "\xE7\x81\xAF";
  return text;
}

// The marker line the box shows under a quoted line: a blank under each of the `narrow` characters
// before the marked one, an ideographic space (as wide as they are drawn) under each of the `wide`
// ones after those, and a blank under each of the `narrow_after` ones after those.
std::string marker_past(std::size_t narrow, std::size_t wide = 0, std::size_t narrow_after = 0) {
  // For example, marker_past(15, 10, 2) matches marker_under(27): 15 characters up to and
  // including the opening quote, 10 wide ones, then the closing quote and a blank. The marker ends
  // up 37 columns after the prefix.
  std::string line = "  | " + std::string(narrow, ' ');
  for (std::size_t n = 0; n < wide; ++n) line += "\xE3\x80\x80";
  return line + std::string(narrow_after, ' ') + "^\n";
}

TEST(CrashBoxText, shows_the_logs_text_fitted_to_the_screen) {
  // 20 columns and 5 lines; 40 columns and 5 lines.
  constexpr ScreenSize k_narrow{220, 240};
  constexpr ScreenSize k_wider{400, 240};
  const std::filesystem::path log = "/home/x/client.log";
  // The text is a std::string because one case holds a NUL; its literal needs the `s` suffix, or
  // the text would end there. No log_file means that the log goes to standard error, which changes
  // the closing note. A default ScreenSize is used where the size does not matter.
  struct Case {
    const char* name;
    std::string text;
    ScreenSize screen;
    std::optional<std::filesystem::path> log_file;
    std::string shown;
  } cases[] = {
      {"a NUL in a name shows as U+FFFD, as in the log, and the text goes on past it",
       "sprite \"lantern\0_hidden_tail.png\": NUL characters are refused in names"s, ScreenSize{}, log,
       "sprite \"lantern\xEF\xBF\xBD_hidden_tail.png\": NUL characters are refused in names"},
      {"control characters (escape, carriage return, a C1 one) show as U+FFFD",
       "name \x1B[31mred\r \xC2\x85"
       "end",
       ScreenSize{}, log,
       "name \xEF\xBF\xBD[31mred\xEF\xBF\xBD \xEF\xBF\xBD"
       "end"},
      {"a tab, which the log keeps, shows as a blank", "key\tvalue", ScreenSize{}, log, "key value"},
      {"a wide quoted line shows its end when the marked character is among its last ones",
       "column 37\n" + k_quote + marker_under(36) + "expected a new line", k_narrow, log,
       "column 37\n1 | ...qrstuvwxyz\" x\n  |                ^\nexpected a new line"},
      {"a wide quoted line shows the part around a marked character in its middle",
       "column 21\n" + k_quote + marker_under(20) + "here", k_narrow, log,
       "column 21\n1 | ...hijklmnopq...\n  |         ^\nhere"},
      {"a wide quoted line shows its start when the marked character is among its first ones",
       "column 3\n" + k_quote + marker_under(2) + "here", k_narrow, log,
       "column 3\n1 | name = \"abcde...\n  |   ^\nhere"},
      {"a quoted line that fits stays as it is", "1 | a = 1 x\n  |       ^", k_narrow, log, "1 | a = 1 x\n  |       ^"},
      // The error marks a character by the characters before it; the box has 84 columns at 800 x 600.
      {"wide characters before the mark: the marker stands under it, a wide blank under each",
       "4 | description = \"" + lamps(10) + "\" x\n" + marker_under(27) + "saw 'x'", ScreenSize{800, 600}, log,
       "4 | description = \"" + lamps(10) + "\" x\n" + marker_past(15, 10, 2) + "saw 'x'"},
      {"sixty wide characters before the mark: one line of the box, cut to its end, the marker under the x",
       "4 | description = \"" + lamps(60) + "\" x\n" + marker_under(77) + "saw 'x'", ScreenSize{800, 600}, log,
       "4 | ..." + lamps(37) + "\" x\n" + marker_past(3, 37, 2) + "saw 'x'"},
      {"sixty wide characters before the mark on a screen wide enough: whole, the marker under the x",
       "4 | description = \"" + lamps(60) + "\" x\n" + marker_under(77) + "saw 'x'", ScreenSize{1920, 1080}, log,
       "4 | description = \"" + lamps(60) + "\" x\n" + marker_past(15, 60, 2) + "saw 'x'"},
      {"a wide marked character among wide ones: the part around it, the marker under it",
       "4 | description = \"" + lamps(30) + "\" \xE7\x81\xAF \"" + lamps(50) + "\"\n" + marker_under(47) + "here",
       ScreenSize{800, 600}, log,
       "4 | ..." + lamps(17) + "\" \xE7\x81\xAF \"" + lamps(17) + "...\n" + marker_past(3, 17, 2) + "here"},
      {"a wide marked character among the first of wide ones: the line's start, the marker under it",
       "4 | description = " + lamps(60) + "\n" + marker_under(14) + "here", ScreenSize{800, 600}, log,
       "4 | description = " + lamps(31) + "...\n" + marker_past(14) + "here"},
      {"as many lines as the box holds stay whole", "one\ntwo\nthree\nfour\nfive", k_wider, log,
       "one\ntwo\nthree\nfour\nfive"},
      {"more lines than the box holds: its start, then where the whole error is", "one\ntwo\nthree\nfour\nfive\nsix",
       k_wider, log, "one\ntwo\nthree\n... The whole error is in the log:\n/home/x/client.log"},
      {"more lines than the box holds, the log on standard error", "one\ntwo\nthree\nfour\nfive\nsix", k_wider,
       std::nullopt, "one\ntwo\nthree\n... The whole error is in the log, on\nstandard error."},
      {"lines wrapped to the box count towards what it holds",
       "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen", k_narrow,
       std::nullopt,
       "one two three four\nfive six seven eight\n... The whole error\nis in the log, on\nstandard error."},
      {"a screen too small for the note still shows the text's first line", "one\ntwo\nthree\nfour\nfive",
       ScreenSize{220, 100}, std::nullopt, "one\n... The whole error\nis in the log, on\nstandard error."},
  };
  for (const Case& c : cases) {
    // The cut lines can be checked by counting. At 20 columns, "1 | " takes 4, each "..." takes 3
    // and 10 letters remain. At 84 columns, the sixty wide characters shrink to 37, since 4 + 3 +
    // 74 + 3 is exactly 84. Where the start is kept, 31 wide characters give 4 + 14 + 62 + 3 = 83,
    // and one more would not fit. The closing note uses up rows as well: with 5 rows and a note of
    // 2, three lines of the text remain.
    EXPECT_EQ(crash_box_text(c.text, c.screen, c.log_file), c.shown) << c.name;
  }
}

// The long error of a custom pack whose items.toml has a stray `x` after a description of 3,000
// characters on its fourth line.
std::string long_description_error() {
  std::string description;
  while (description.size() < 3000) description += "A long description of an axe. ";
  // The sentence has 30 characters, so the loop already stops at 3000; the resize keeps that
  // length if the sentence is ever changed.
  description.resize(3000);
  const std::string source = "description = \"" + description + "\" x";
  // The index of the `x`, counted from 0: 15 characters before the description, 3000 in it, then
  // the quote and the blank, which makes 3017. The message gives the column counted from 1, so it
  // says 3018.
  const std::size_t marked = source.size() - 1;
  return "The game closed because of an error:\n\nfailed to load the custom content pack: custom pack "
         "/home/operator/server/custom: items.toml: line 4, column " +
         std::to_string(marked + 1) + "\n  |\n4 | " + source + "\n  | " + std::string(marked, ' ') +
         "^\nError while parsing key-value pair: expected a comment or whitespace, saw 'x'";
}

TEST(CrashBoxText, a_long_error_fits_the_box_with_the_marker_under_its_character) {
  const std::filesystem::path log = "/home/operator/.local/share/Pelmora Zoruvi/client.log";
  std::string many_lines = "The game closed because of an error:\n\n";
  // Together with the heading this is far more than the box holds, so the cut and the note must
  // appear.
  for (int n = 0; n < 200; ++n) many_lines += "line " + std::to_string(n) + " of a long error\n";
  for (const ScreenSize screen : {ScreenSize{800, 600}, ScreenSize{1366, 768}}) {
    const std::string where = std::to_string(screen.width) + " x " + std::to_string(screen.height);
    const std::size_t columns = crash_box_columns(screen.width);
    const std::size_t rows = crash_box_rows(screen.height);
    // The views returned point into `shown`, so the argument must be a string that outlives them,
    // not a temporary. The checks are EXPECTs, so every overlong line is reported.
    const auto fits = [&](const std::string& shown) {
      const std::vector<std::string_view> lines = core::split_lines(shown);
      EXPECT_LE(lines.size(), rows) << where << "\n" << shown;
      for (std::string_view line : lines) EXPECT_LE(core::char_count(line), columns) << where << ": " << line;
      return lines;
    };

    const std::string cut = crash_box_text(many_lines, screen, log);
    fits(cut);
    EXPECT_TRUE(cut.starts_with("The game closed because of an error:\n\nline 0 of a long error\n")) << cut;
    // The log's path must stay in one piece, although it contains a blank where a line could
    // break.
    EXPECT_TRUE(cut.ends_with("\n... The whole error is in the log:\n" + log.string())) << cut;

    const std::string quoted = crash_box_text(long_description_error(), screen, log);
    const std::vector<std::string_view> lines = fits(quoted);
    // The marker line, and the quoted line over it with the marker under the stray `x`.
    std::size_t marker = 0;
    while (marker < lines.size() && !(lines[marker].starts_with("  | ") && lines[marker].ends_with("^"))) ++marker;
    // The search stops at lines.size() when there is no marker line, and the line above the marker
    // is read next, so both ends need checking.
    ASSERT_TRUE(marker > 0 && marker < lines.size()) << where << "\n" << quoted;
    const std::string_view source = lines[marker - 1];
    // The label of the source line survives the cut, and the dots show that its start was dropped.
    EXPECT_TRUE(source.starts_with("4 | ...")) << where << ": " << source;
    // The marker's offset is used as an index into the source line, so it has to lie inside that
    // line.
    ASSERT_LT(lines[marker].size() - 1, source.size()) << where << "\n" << quoted;
    // Byte offsets can be compared because both lines are ASCII and both prefixes, "4 | " and "  |
    // ", are four bytes long.
    EXPECT_EQ(source[lines[marker].size() - 1], 'x') << where << "\n" << source << "\n" << lines[marker];
    // The parser's own explanation comes last in the error, so its presence shows that the text
    // was shortened within the quoted line and not cut off at the end.
    EXPECT_TRUE(quoted.ends_with("\nError while parsing key-value pair: expected a comment or whitespace, saw 'x'"))
        << where << "\n"
        << quoted;
  }
}

}  // namespace
}  // namespace kavra::app
