// Snapping a dropped window with the "Snap windows" option on (the default), in whole frames of an
// application state in the game, when the pointer's last moves and its release are read together
// (a quick release, or any drag at a low frame rate): the window still ends flush with the edge of
// the room or of the neighbour it was dropped close to.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class SnapQuickRelease : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    ASSERT_TRUE(hud().ui.snap_windows);
  }

  ImRect rect(std::string_view id_source) {
    const ImGuiWindow* window = shown_window(id_source);
    EXPECT_NE(window, nullptr) << id_source;
    return window != nullptr ? window->Rect() : ImRect();
  }

  // Drags the window by its title so that its top-left corner goes to `to`: a frame with the press,
  // then ten moves and the release all read before the next frame.
  void quick_drag(std::string_view id_source, ImVec2 to) {
    const ImRect at = rect(id_source);
    const ImVec2 grip(at.Min.x + 40.0f, at.Min.y + ImGui::GetStyle().WindowPadding.y + 6.0f);
    const ImVec2 delta(to.x - at.Min.x, to.y - at.Min.y);
    driver().move_pointer(grip.x, grip.y);
    driver().frame();
    driver().pointer_down();
    driver().frame();
    for (int step = 1; step <= 10; ++step) {
      driver().move_pointer(grip.x + delta.x * static_cast<float>(step) / 10.0f,
                            grip.y + delta.y * static_cast<float>(step) / 10.0f);
    }
    driver().pointer_up();
    driver().frame(4);
  }
};

TEST_F(SnapQuickRelease, a_window_dropped_6_points_from_the_left_edge_sits_flush_with_it) {
  // The inventory goes to a free part of the screen first, away from every edge and neighbour.
  quick_drag(ui::kInventoryWindow, ImVec2(300.0f, 300.0f));
  ASSERT_NEAR(rect(ui::kInventoryWindow).Min.x, 300.0f, 1.0f);
  quick_drag(ui::kInventoryWindow, ImVec2(6.0f, 320.0f));
  const ImRect after = rect(ui::kInventoryWindow);
  EXPECT_EQ(after.Min.x, 0.0f);
  EXPECT_NEAR(after.Min.y, 320.0f, 1.0f);
}

TEST_F(SnapQuickRelease, a_window_dropped_6_points_beside_another_sits_flush_against_it) {
  quick_drag(ui::kInventoryWindow, ImVec2(300.0f, 300.0f));
  const ImRect neighbour = rect(ui::kInventoryWindow);
  ASSERT_NEAR(neighbour.Min.x, 300.0f, 1.0f);
  // HP/MP dropped with its left edge 6 points right of the inventory's right edge, beside it.
  quick_drag(ui::kStatsWindow, ImVec2(neighbour.Max.x + 6.0f, neighbour.Min.y + 60.0f));
  const ImRect after = rect(ui::kStatsWindow);
  EXPECT_EQ(after.Min.x, neighbour.Max.x);
  EXPECT_NEAR(after.Min.y, neighbour.Min.y + 60.0f, 1.0f);
}

}  // namespace
}  // namespace kavra::app
