// The HP/MP window and the skills panel: health colours, the HP/MP line, bonus rows, hidden skills.
#include "app/hud/stats_panels.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/game_hud.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

TEST(HealthColour, ByTheShareOfHealthLeft) {
  struct Case {
    std::uint16_t health, max;
    Rgb colour;
  };
  // With a maximum of 100 the health reads as a percentage, and the pairs sit on both sides of
  // each limit: 95, 60, 30, 10 and 4 still belong to the upper colour, one point less to the next.
  // A maximum of 0 has no share to compute and gives grey, unlike 0 of 100, which gives the
  // darkest red.
  const std::vector<Case> cases = {
      {0, 0, {160, 160, 160}},  {100, 100, {0, 192, 0}},  {95, 100, {0, 192, 0}},   {94, 100, {96, 192, 96}},
      {60, 100, {96, 192, 96}}, {59, 100, {192, 192, 0}}, {30, 100, {192, 192, 0}}, {29, 100, {192, 48, 48}},
      {10, 100, {192, 48, 48}}, {9, 100, {192, 0, 0}},    {4, 100, {192, 0, 0}},    {3, 100, {96, 0, 0}},
      {0, 100, {96, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(health_colour(c.health, c.max), c.colour) << c.health << "/" << c.max;
}

TEST(HpMpLine, LevelCapacityAndTheChosenSkills) {
  HudStatistics s;
  s.stats.level = 8;
  // Progress is counted in hundredths of a percent: 4567 prints as 45.67%, and the sword's 300
  // below as 3.00%.
  s.stats.level_progress = 4567;
  s.stats.capacity = 400;
  s.skills.sword = {12, 300};
  std::array<bool, ui::kSkillCount> shown{};
  // Captures by reference, so a later change to the chosen skills shows in the next call; each
  // call starts with an empty buffer.
  const auto line = [&] {
    fmt::memory_buffer out;
    hp_mp_line(out, s, shown);
    return fmt::to_string(out);
  };
  EXPECT_EQ(line(), "Level 8 (45.67%) - Cap 400");
  // Index 3 selects the sword, whose values were set from the start but stay out of the line until
  // chosen.
  shown[3] = true;
  EXPECT_EQ(line(), "Level 8 (45.67%) - Cap 400 - Sword 12 (3.00%)");
}

TEST(ExpPerHourText, DashesWithoutARate) {
  EXPECT_EQ(exp_per_hour_text(std::nullopt), "--");
  EXPECT_EQ(exp_per_hour_text(30000), "30,000");
}

TEST(EquipmentBonusRow, ListedKindsOnlyWithTheirSuffix) {
  struct Case {
    core::SkillEntry bonus;
    const char* name;  // null: no row
    const char* value;
  };
  // Each bonus is a skill id and an amount. Ids 0, 7, 8 and 25 yield no row even with a nonzero
  // amount; 9 and 24 take a percent sign, 1 a plain number.
  for (const Case& c : {Case{{0, 3}, nullptr, ""}, Case{{7, 4}, nullptr, ""}, Case{{8, 6}, nullptr, ""},
                        Case{{9, 5}, "Attack Speed", "+5%"}, Case{{1, 2}, "Sword Fighting", "+2"},
                        Case{{25, 9}, nullptr, ""}, Case{{24, 1}, "Evasion", "+1%"}}) {
    const std::optional<BonusRow> row = equipment_bonus_row(c.bonus);
    // A mismatch ends the test here, so the row is read only when one is both expected and
    // present.
    ASSERT_EQ(row.has_value(), c.name != nullptr) << int(c.bonus.skill_id);
    if (!row) continue;
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->value.view(), c.value);
  }
}

TEST(SkillsPanel, HiddenSkillsComeBackThroughTheirMenu) {
  ui::set_windows_locked(false);
  test::UiDriver driver;
  ui::GameHud hud;
  HudFrameData data;
  std::vector<UiIntent> intents;
  hud.skills.open = true;
  hud.skills_size = ui::Vec2f{300.0f, 900.0f};
  hud.apply_skills_size = true;
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
  // Indices 1 and 5 are Fist and Distance Fighting; two set flags make the 2 in the button's
  // label.
  hud.skills_hidden[1] = hud.skills_hidden[5] = true;
  // The body draws from the same hud the test holds, so a click in a frame changes the flags
  // checked at the end.
  driver.set_body([&] { draw_game_hud(hud, data, intents, false); });
  driver.frame(2);
  driver.click("Hidden skills (2)");
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Show Fist Fighting"));
  EXPECT_TRUE(driver.has_widget("Show Distance Fighting"));
  EXPECT_TRUE(driver.has_widget("Show all"));
  EXPECT_FALSE(driver.has_widget("Show Club Fighting"));
  driver.click("Show all");
  EXPECT_EQ(hud.skills_hidden, (std::array<bool, 8>{}));
}

}  // namespace
}  // namespace kavra::app::hud
