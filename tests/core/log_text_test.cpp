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
