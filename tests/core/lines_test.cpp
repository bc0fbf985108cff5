/*
 * Checks cutting text into lines and flattening it into one. Splitting drops a single carriage
 * return before a line feed and keeps others, while flattening turns each one into a space.
 */
#include "core/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavra::core {
namespace {

TEST(Lines, SplitAtLineFeedsWithoutTheirCarriageReturns) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  // A final line feed adds no empty last line, but leading ones do give empty lines.
  const std::vector<Case> cases = {
      {"", {}},
      {"one", {"one"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\nc", {"", "", "c"}},
      {"a\r\r\n", {"a\r"}},
      {"mid\rline", {"mid\rline"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(Lines, OneLineReplacesEachLineBreakCharacterByOneSpace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\nb", "a b"},
      {"a\r\nb", "a  b"},
      {"\r\r", "  "},
      {"tab\tstays \xE2\x80\xA8 too", "tab\tstays \xE2\x80\xA8 too"},
  };
  for (const Case& c : cases) {
    // Starting from ">" proves that append_one_line keeps what the string already holds.
    std::string out = ">";
    append_one_line(out, c.text);
    EXPECT_EQ(out, ">" + c.expected) << c.text;
    EXPECT_EQ(one_line(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kavra::core
