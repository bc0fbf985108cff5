// The "Layouts" menu's "Save", in whole frames of an application state in the game at 1280 × 720,
// the menu opened with a click on the menu bar and the frame drawn by the program's renderer: while
// the name box is empty, Save cannot act and is drawn faded, darker than once a name is typed, its
// label too.

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_brightness.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr int k_save_frame_width = 1280;
constexpr int k_save_frame_height = 720;

class LayoutsSaveDisabled : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_save_frame_width, k_save_frame_height));
  }

  testing::DrawnFrame drawn() {
    return {testing::read_back_ui(gpu_, app(), k_save_frame_width, k_save_frame_height), k_save_frame_width};
  }
};

TEST_F(LayoutsSaveDisabled, save_with_an_empty_name_is_drawn_darker_than_with_a_name) {
  driver().click("Layouts");
  driver().frame(2);
  ASSERT_TRUE(hud().layout_preset_name_input.empty());
  const test::WidgetRect save = driver().widget("Save");
  const testing::DrawnFrame empty_name = drawn();

  driver().click("layout_preset_name");
  driver().type_text("north");
  driver().frame(2);
  ASSERT_EQ(hud().layout_preset_name_input, "north");
  const test::WidgetRect shown = driver().widget("Save");
  ASSERT_EQ(shown.min.x, save.min.x);
  ASSERT_EQ(shown.min.y, save.min.y);
  ASSERT_NE(driver().hovered_id(), shown.id) << "the pointer would light the enabled button";
  const testing::DrawnFrame with_name = drawn();

  testing::expect_drawn_disabled("Save",
                                 testing::measure_control(empty_name, with_name, pixels(save.min), pixels(save.max)));
}

}  // namespace
}  // namespace kavra::app
