/*
 * Checks small lookups over names, skills and rarity tiers, and the text form of a version number.
 * Each lookup is also tried with input that has no match, which must give false, zero or no
 * colour.
 */
#include "core/model_queries.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kavra::core {
namespace {

TEST(FindNameIgnoreCase, FoldsOnlyAsciiLetters) {
  // The literal is split because a hex escape takes in every hex digit after it, and the "b" and
  // "e" of "ber" would count as such.
  const std::vector<std::string> names{"Cave Rat",
                                       "\xC3\x9C"
                                       "ber"};  // "Über"
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"cave rat", true},
      {"CAVE RAT", true},
      {"Cave Rat", true},
      {"Cave  Rat", false},  // an extra blank
      {"Cave Rat ", false},
      {"Cave", false},
      {"\xC3\x9C"
       "BER",
       true},
      {"\xC3\xBC"
       "ber",
       false},  // "über": the case of a non-ASCII letter differs
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(find_name_ignore_case(names, c.name), c.found) << c.name;
  EXPECT_FALSE(find_name_ignore_case({}, "rat"));
  EXPECT_FALSE(find_name_ignore_case({}, ""));
}

TEST(SkillValue, IsTheFirstEntryWithTheIdOrZero) {
  // Id 1 occurs twice, with 10 and 30, to show that the earlier entry wins.
  const std::vector<SkillEntry> skills{{1, 10}, {2, 20}, {1, 30}};
  EXPECT_EQ(skill_value(skills, 1), 10);
  EXPECT_EQ(skill_value(skills, 2), 20);
  EXPECT_EQ(skill_value(skills, 3), 0);
}

TEST(RarityColor, TiersOneToFiveHaveColoursAndNoOthers) {
  EXPECT_EQ(rarity_color(1), (RarityColor{0.33f, 0.80f, 0.36f}));
  EXPECT_EQ(rarity_color(2), (RarityColor{0.30f, 0.56f, 0.95f}));
  EXPECT_EQ(rarity_color(3), (RarityColor{0.64f, 0.38f, 0.92f}));
  EXPECT_EQ(rarity_color(4), (RarityColor{0.95f, 0.55f, 0.20f}));
  EXPECT_EQ(rarity_color(5), (RarityColor{1.0f, 0.82f, 0.25f}));
  // 0 and 6 lie just outside the valid tiers and 255 is the largest 8-bit value. The loop variable
  // is an int so that a failure prints a number, not a character.
  for (int tier : {0, 6, 255}) EXPECT_FALSE(rarity_color(std::uint8_t(tier))) << tier;
}

TEST(FormatVersion, WritesHundredthsWithTwoDecimals) {
  struct Case {
    std::uint16_t value;
    const char* text;
  };
  // The last two digits are the decimals: 705 splits into 7 and 05. 65535 is the largest value the
  // type can hold.
  for (const Case c : {Case{0, "0.00"}, Case{5, "0.05"}, Case{705, "7.05"}, Case{772, "7.72"}, Case{1098, "10.98"},
                       Case{10000, "100.00"}, Case{65535, "655.35"}}) {
    EXPECT_EQ(format_version(c.value), c.text);
  }
}

}  // namespace
}  // namespace kavra::core
