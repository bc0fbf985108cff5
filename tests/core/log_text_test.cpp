#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/log.hpp"
#include "core/log_text.hpp"

namespace kavra::log {
namespace {

TEST(PrintableLogText, ReplacesControlCharactersButKeepsLineFeedsAndTabs) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"Welcome to Pelmora!", "Welcome to Pelmora!"},
      {"a\tb\nc", "a\tb\nc"},
      {"motd\r[2026-01-01T00:00:00Z ERROR kavra_app] forged",
       "motd" + r + "[2026-01-01T00:00:00Z ERROR kavra_app] forged"},
      {"\x1B]0;title\x07\x1B[2J", r + "]0;title" + r + r + "[2J"},
      {std::string("nul\0end", 7), "nul" + r + "end"},
      {"del\x7F", "del" + r},
      {"c1 \xC2\x9B"
       "31m",
       "c1 " + r + "31m"},
      {"not c1 \xC2\xA0 \xC3\xA9", "not c1 \xC2\xA0 \xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable_log_text(c.in), c.out);
}

// A name from a custom pack or a server's text read in an editor or a browser: a bidirectional
// control turns the rest of the line around ("evil" reads "live"), a line or paragraph separator
// breaks it, and a byte of broken UTF-8 makes the file another encoding's (0x80..0x9F are C1
// controls to an 8-bit terminal). Each becomes U+FFFD; the characters beside them in Unicode stay.
TEST(PrintableLogText, ReplacesBidirectionalControlsSeparatorsAndBrokenBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"a \u202Elive\u202C.png", "a " + r + "live" + r + ".png"},
      {"x\u202Ay\u202Bz\u202Dw", "x" + r + "y" + r + "z" + r + "w"},
      {"\u2066a\u2067b\u2068c\u2069", r + "a" + r + "b" + r + "c" + r},
      {"\u200Eltr \u200Frtl \u061Calm", r + "ltr " + r + "rtl " + r + "alm"},
      {"line\u2028separator\u2029paragraph", "line" + r + "separator" + r + "paragraph"},
      {"lone \x80 \x9B"
       "31m \x9F.",
       "lone " + r + " " + r + "31m " + r + "."},
      {"cut short \xE2\x80", "cut short " + r},
      {"latin1 caf\xE9!", "latin1 caf" + r + "!"},
      // Neighbours: letters, blanks and joiners that are no controls, and emoji.
      {"caf\u00E9 se\u00F1or \u00A0\u202F", "caf\u00E9 se\u00F1or \u00A0\u202F"},
      {"zero\u200Bwidth \u200C\u200D \u2027 \u2065\u206A \u061B\u061D",
       "zero\u200Bwidth \u200C\u200D \u2027 \u2065\u206A \u061B\u061D"},
      {"\U0001F600 \U0001F468\u200D\U0001F469\u200D\U0001F467 \u05E9\u05DC\u05D5\u05DD",
       "\U0001F600 \U0001F468\u200D\U0001F469\u200D\U0001F467 \u05E9\u05DC\u05D5\u05DD"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable_log_text(c.in), c.out) << c.in;
}

TEST(PrintableLogText, ServerTextCannotStartARecordOfItsOwn) {
  const auto time = std::chrono::system_clock::time_point{};
  const std::string line =
      format_record(time, Level::Info, "kavra_net::login", "motd: hi\r\n[1970-01-01T00:00:00Z ERROR kavra_app] x");
  EXPECT_EQ(line,
            "[1970-01-01T00:00:00Z INFO  kavra_net::login] motd: hi\xEF\xBF\xBD\n"
            "    [1970-01-01T00:00:00Z ERROR kavra_app] x\n");
}

}  // namespace
}  // namespace kavra::log
