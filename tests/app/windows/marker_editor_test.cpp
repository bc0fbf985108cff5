// The marker editor's body, driven headless: heading, position, icon choice and the buttons'
// flags.
#include "app/windows/marker_editor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

// The ids are mere numbers, as nothing is drawn on a graphics card. They start at 1 so that none
// is a null texture.
std::vector<ui::IconTexture> ten_icons() {
  std::vector<ui::IconTexture> icons;
  for (std::uintptr_t i = 1; i <= 10; ++i) icons.push_back({reinterpret_cast<ImTextureID>(i)});
  return icons;
}

class MarkerEditor : public ::testing::Test {
 protected:
  MarkerEditor() {
    // The body runs once per frame and clears the flags first, so a click shows in one frame only.
    // `seen` collects those frames, because a test looks after the driver has already drawn
    // further ones.
    driver.set_body([this] {
      clicks = {};
      draw_marker_editor(state, icons, clicks);
      if (clicks.ok || clicks.remove || clicks.cancel) seen.push_back(clicks);
    });
  }
  test::UiDriver driver;
  std::vector<ui::IconTexture> icons = ten_icons();
  // A new marker with icon 3 chosen; tests that need the editing form switch `editing` on.
  MarkerEditorState state{"cave", 100, 200, -1, false, 3};
  MarkerEditorClicks clicks;
  std::vector<MarkerEditorClicks> seen;
};

TEST_F(MarkerEditor, HeadingPositionAndIconsFollowTheState) {
  driver.frame(2);  // the centred window settles once it knows its size
  EXPECT_TRUE(driver.has_widget("Add Marker"));
  EXPECT_FALSE(driver.has_widget("Edit Marker"));
  EXPECT_TRUE(driver.has_widget("Position: 100, 200, -1"));
  int icon_buttons = 0;
  for (const test::WidgetRect& w : driver.widgets()) icon_buttons += w.label.starts_with("marker_icon_") ? 1 : 0;
  EXPECT_EQ(icon_buttons, 10);
  EXPECT_TRUE(driver.has_widget("marker_icon_3 selected"));
  EXPECT_FALSE(driver.has_widget("Delete"));

  driver.click("marker_icon_7");
  // The choice is written straight into the state; the label is read after one more frame, drawn
  // from the new value.
  EXPECT_EQ(state.icon, 7);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("marker_icon_7 selected"));
  // Choosing an icon is not an answer to the dialog, so none of the three flags may be set.
  EXPECT_TRUE(seen.empty());

  state.editing = true;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Edit Marker"));
  EXPECT_TRUE(driver.has_widget("Delete"));
}

TEST_F(MarkerEditor, EachButtonSetsItsFlagAndNothingElse) {
  state.editing = true;
  driver.frame(2);
  // Compared after every button: the editor only reports the click, and acting on it is left to
  // the caller.
  const MarkerEditorState before = state;
  struct Case {
    const char* label;
    MarkerEditorClicks flags;
  };
  const Case cases[] = {
      {"OK", {true, false, false}}, {"Delete", {false, true, false}}, {"Cancel", {false, false, true}}};
  for (const Case& c : cases) {
    seen.clear();
    driver.click(c.label);
    // Exactly one frame may report the click; a flag that stayed set would make the caller act
    // twice.
    ASSERT_EQ(seen.size(), 1u) << c.label;
    EXPECT_EQ(seen[0], c.flags) << c.label;
    EXPECT_EQ(state, before) << c.label;
  }
}

TEST_F(MarkerEditor, TypedTextBecomesTheDescription) {
  // Emptied first so that the result holds the typed text alone, without "cave".
  state.description.clear();
  driver.frame(2);
  // The click gives the field the keyboard focus, which the typed text needs to arrive there.
  driver.click("Description");
  driver.type_text("north gate");
  driver.frame(2);
  EXPECT_EQ(state.description, "north gate");
}

}  // namespace
}  // namespace kavra::app::windows
