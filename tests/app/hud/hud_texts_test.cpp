// Texts and tables of the HUD panels.
#include "app/hud/hud_texts.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kavra::app::hud {
namespace {

// Checks the HUD's text helpers and its badge table against literal expected values. Each test
// walks a list of cases, with zero and the largest or capped values among them.
TEST(FormatThousands, groups_digits_by_three_from_the_right) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234567, "1,234,567"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_thousands(value), text) << value;
}

TEST(SkillPercentText, shows_done_and_left_in_hundredths_capped_at_a_whole_level) {
  // The value counts hundredths of a percent: 4567 reads 45.67%, and 10000 - 4567 = 5433 is left.
  // 12000 is over a whole level and is cut to 10000, so the part left never drops below zero.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {4567, "45.67% (54.33% to next level)"},  {0, "0.00% (100.00% to next level)"},
      {5, "0.05% (99.95% to next level)"},      {10000, "100.00% (0.00% to next level)"},
      {12000, "100.00% (0.00% to next level)"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(skill_percent_text(value), text) << value;
}

TEST(StatusBadges, letters_colours_and_names_in_flag_order) {
  struct Row {
    const char* letter;
    std::array<std::uint8_t, 3> rgb;
    const char* name;
  };
  const Row expected[] = {
      {"P", {40, 160, 40}, "Poisoned"}, {"B", {200, 90, 20}, "Burning"},     {"E", {200, 200, 40}, "Energy"},
      {"D", {150, 90, 180}, "Drunk"},   {"M", {60, 90, 220}, "Mana Shield"}, {"Z", {130, 130, 130}, "Paralyzed"},
      {"H", {60, 200, 200}, "Haste"},   {"C", {180, 30, 30}, "In Combat"},
  };
  // The sizes must match before the loop, which indexes both tables by the same counter and would
  // otherwise read past the shorter one.
  ASSERT_EQ(std::size(expected), k_status_badges.size());
  for (std::size_t i = 0; i < k_status_badges.size(); ++i) {
    EXPECT_EQ(k_status_badges[i].letter, expected[i].letter) << i;
    EXPECT_EQ(k_status_badges[i].rgb, expected[i].rgb) << i;
    EXPECT_EQ(k_status_badges[i].name, expected[i].name) << i;
  }
}

}  // namespace
}  // namespace kavra::app::hud
