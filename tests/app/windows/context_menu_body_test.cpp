// The right-click menu's body through the headless toolkit driver: widths, separators, clicks and
// labels that hold toolkit markers.
#include "app/windows/context_menu_body.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

namespace ca = context_action;

// Each test fills `menu` with entries, calls show() and then reads widget rectangles or clicks
// through the headless driver, so the sizes are those of a laid-out frame. A chosen entry comes
// back through `chosen` and `entry_chosen`, which the body writes and the tests read. The flag
// also ends the drawing: once it is set the body draws nothing more.
class MenuBody : public ::testing::Test {
 protected:
  test::UiDriver driver;
  ContextMenu menu;
  std::optional<ContextAction> chosen;
  bool entry_chosen = false;

  void show() {
    driver.set_body([&] {
      // The body runs again for every frame the driver makes, also those made by a click. Without
      // this check the menu would still be there after an entry was chosen.
      if (!entry_chosen) show_context_menu(menu, chosen, entry_chosen);
    });
    driver.frame();
  }
  float width(std::string_view label) const {
    const test::WidgetRect rect = driver.widget(label);
    return rect.max.x - rect.min.x;
  }
  float padding2() const { return ImGui::GetStyle().FramePadding.x * 2.0f; }
};

TEST_F(MenuBody, EveryButtonIsAsWideAsTheWidestLabel) {
  menu = {{{"Look", ca::SetOutfit{}},
           {std::nullopt, ca::SetOutfit{}},
           {"A very long entry of the menu indeed", ca::LeaveParty{}}},
          40.0f,
          50.0f};
  show();
  const std::string longest = "A very long entry of the menu indeed";
  // The widest label sets the width for every row, so the short "Look" is measured against the
  // long text plus the frame padding on both sides.
  const float expected = ImGui::CalcTextSize(longest.c_str()).x + padding2();
  EXPECT_FLOAT_EQ(width("Look"), expected);
  EXPECT_FLOAT_EQ(width(longest), expected);
  EXPECT_LT(driver.widget("Look").max.y, driver.widget(longest).min.y);
}

TEST_F(MenuBody, OnlySeparatorsTakeTwiceThePadding) {
  menu = {{{std::nullopt, ca::SetOutfit{}}, {std::nullopt, ca::SetOutfit{}}}, 40.0f, 50.0f};
  show();
  // With no label to measure, the text width counts as zero and just the padding is left.
  EXPECT_FLOAT_EQ(width("##context_menu_body"), padding2());
  EXPECT_EQ(driver.widgets().size(), 1u);
}

TEST_F(MenuBody, AClickReturnsTheEntrysActionAndClosesTheMenu) {
  menu = {{{"Look", ca::SetOutfit{}}, {"Attack", ca::Attack{7}}, {"Follow", ca::Follow{7}}}, 40.0f, 50.0f};
  show();
  driver.click("Attack");
  EXPECT_EQ(chosen, (ContextAction{ca::Attack{7}}));
  EXPECT_TRUE(entry_chosen);
  EXPECT_FALSE(driver.has_widget("Look"));
}

TEST_F(MenuBody, ANameWithToolkitMarkersShowsLiterally) {
  menu = {{{"Message to %s ##x", ca::MessageTo{9}}, {"Message to %s ##y", ca::MessageTo{10}}}, 40.0f, 50.0f};
  show();
  ASSERT_TRUE(driver.has_widget("Message to %s ##x"));
  // The toolkit normally hides what follows "##" in a label. Passing false measures the suffix
  // too, so the button must be wide enough for the whole name.
  const float whole = ImGui::CalcTextSize("Message to %s ##x", nullptr, false).x + padding2();
  EXPECT_FLOAT_EQ(width("Message to %s ##x"), whole);
  // The two names differ only after the "##", and they still need separate ids for the click below
  // to reach the second entry.
  EXPECT_NE(driver.widget("Message to %s ##x").id, driver.widget("Message to %s ##y").id);
  driver.click("Message to %s ##y");
  EXPECT_EQ(chosen, (ContextAction{ca::MessageTo{10}}));
}

}  // namespace
}  // namespace kavra::app
