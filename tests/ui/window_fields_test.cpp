#include "ui/window_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/text.hpp"
#include "tests/ui/test_window.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {
namespace {

constexpr std::uint32_t kNoteRule = 0xff333333;
constexpr std::uint32_t kNoteText = 0xffa8a8a8;

TEST(NoteBlock, AnEmptyTextShowsADashBetweenTwoRules) {
  TestWindow window;
  window.show([] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    draw_note_block("");
  });
  window.driver.frame(2);
  const test::WidgetRect dash = window.driver.widget("-");
  EXPECT_EQ(dash.min.y, 104.0f);
  const auto [rule_min, rule_max] = window.bounds_of(kNoteRule);
  // Line quads reach a point and a half either side of a 1-point line's centre.
  EXPECT_NEAR(rule_min.y, 99.0f + 0.5f - 1.5f, 0.6f);
  EXPECT_NEAR(rule_max.y, dash.max.y + 5.0f + 0.5f + 1.5f, 0.6f);
  EXPECT_NEAR(rule_min.x, 20.0f, 0.6f);
  EXPECT_FALSE(window.points_in(kNoteText).empty());
}

TEST(NoteBlock, ALongTextWrapsInsideTheAvailableWidth) {
  TestWindow window;
  const std::string words = "The offer ends when its time runs out; unsold items go back to the depot of its town.";
  window.show([&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    ImGui::BeginChild("narrow", ImVec2(160, 300));
    draw_note_block(words);
    ImGui::EndChild();
  });
  window.driver.frame(2);
  const auto [min, max] = window.bounds_of(kNoteText);
  EXPECT_LE(max.x, 20.0f + 160.0f);
  EXPECT_GT(max.y - min.y, 24.0f);  // more than one row
}

TEST(HorizontalFmt, KeyAtTheLeftValueAgainstTheRightEdge) {
  TestWindow window;
  window.show([] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    ImGui::BeginChild("row", ImVec2(200, 60));
    horizontal_fmt("Balance", "1,250", 0xffe0b848);
    ImGui::EndChild();
  });
  window.driver.frame(2);
  EXPECT_EQ(window.driver.widget("Balance").min.x, 20.0f);
  EXPECT_FLOAT_EQ(window.driver.widget("1,250").max.x, 220.0f);
  EXPECT_NEAR(window.driver.widget("1,250").max.x - window.driver.widget("1,250").min.x, text_width("1,250", 12.0f),
              0.01f);
}

class BoxedTextField : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show([this] { boxed_text_field(WidgetRect{20, 40, 260, 68}, "search", text, "Search", limit); });
    window.driver.frame(2);
    window.driver.click("Search");
  }

  TestWindow window;
  std::string text;
  std::size_t limit = kNameFieldBytes;
};

TEST_F(BoxedTextField, TheFieldSitsTenPointsInsideTheBox) {
  const test::WidgetRect field = window.driver.widget("Search");
  EXPECT_EQ(field.min.x, 30.0f);
  EXPECT_EQ(field.max.x, 250.0f);
  EXPECT_NEAR((field.min.y + field.max.y) / 2, 54.0f, 0.5f);
}

TEST_F(BoxedTextField, TypedTextIsKeptAndNeverGrowsPastTheByteLimit) {
  window.driver.type_text("Dragon");
  window.driver.frame();
  EXPECT_EQ(text, "Dragon");

  window.driver.type_text(std::string(300, 'a'));
  window.driver.frame();
  EXPECT_EQ(text.size(), kNameFieldBytes);
  EXPECT_TRUE(text.starts_with("Dragon"));
}

TEST_F(BoxedTextField, ACutNeverSplitsACharacter) {
  window.driver.type_text("a");
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  window.driver.type_text(accented);
  window.driver.frame();
  EXPECT_EQ(text.size(), 255u);
  EXPECT_TRUE(core::is_valid_utf8(text));
}

TEST(CoinBadge, ADiscInTheMiddleOfTheTile) {
  TestWindow window;
  window.show([] { draw_coin_badge(*ImGui::GetWindowDrawList(), WidgetRect{100, 100, 150, 140}); });
  window.driver.frame();
  const auto [min, max] = window.bounds_of(0xffe0b848);
  EXPECT_NEAR((min.x + max.x) / 2, 125.0f, 0.5f);
  EXPECT_NEAR((min.y + max.y) / 2, 120.0f, 0.5f);
  EXPECT_NEAR(max.x - min.x, 2 * 0.36f * 40.0f, 1.5f);
}

}  // namespace
}  // namespace kavra::ui
