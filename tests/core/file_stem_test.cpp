#include "core/file_stem.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavra::core {
namespace {

TEST(FileStem, KeepsLettersDigitsDashUnderscoreAndSpaceAndReplacesEachOtherCharacterOnce) {
  struct Case {
    std::string name;
    std::string stem;
  };
  const std::vector<Case> cases = {
      {"Sir \xC3\x86rwin.2", "Sir _rwin_2"},  // two-byte letter and a dot: one "_" each
      {"../x", "___x"},                       // nothing of a path survives
      {"O'Brien", "O_Brien"},
      {"a/b\\c", "a_b_c"},
      {"  Mixed-Case_9  ", "  Mixed-Case_9  "},  // no trimming, no case change
      {"", ""},
      {"\xE6\x97\xA5\xF0\x9F\x98\x80", "__"},  // three- and four-byte characters
      {"a\xFF\xFE b", "a__ b"},                // each invalid byte counts as one character
      {std::string("a\0b", 3), "a_b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitize_file_stem(c.name), c.stem) << c.name;
  }
}

}  // namespace
}  // namespace kavra::core
