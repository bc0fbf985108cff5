/*
 * Checks the updater's version comparison and parser, including malformed text and numbers at the
 * 64-bit limit.
 */
#include "update/version.hpp"

#include <gtest/gtest.h>

namespace kavra::update {
namespace {

TEST(IsNewerVersion, ComparesNumberByNumberAgainstTheClient) {
  struct Case {
    const char* version;
    bool newer;
  };
  for (const Case& c :
       {Case{"0.9.6", true}, Case{"0.10", true}, Case{"1", true}, Case{" 0.9.6 ", true}, Case{"0.9.5", false},
        Case{"0.9.5.0", false}, Case{"0.9", false}, Case{"0.9.4.9", false}, Case{"v1.0", false}, Case{"1.0-rc1", false},
        Case{"1..0", false}, Case{"1.", false}, Case{"", false}}) {
    EXPECT_EQ(is_newer_version(c.version), c.newer) << c.version;
  }
}

TEST(ParseVersion, SplitsAtDotsIntoDecimalNumbers) {
  EXPECT_EQ(parse_version("1.20.3"), (std::vector<std::uint64_t>{1, 20, 3}));
  // 2^64 - 1 still fits; one more is rejected instead of wrapping to zero.
  EXPECT_EQ(parse_version("18446744073709551615"), (std::vector<std::uint64_t>{18446744073709551615ULL}));
  EXPECT_EQ(parse_version("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_version("1.-2"), std::nullopt);
}

}  // namespace
}  // namespace kavra::update
