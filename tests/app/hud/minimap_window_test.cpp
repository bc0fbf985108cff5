// The minimap window's body, driven headless: side limits, wheel zoom, resize handles, buttons,
// the peeking note and the clicks it leaves for the frame.
#include "app/hud/minimap_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::hud {
namespace {

// Draws the minimap window body through headless frames and checks what it leaves in the state,
// the side length and the intent list. The fixture's body hands those three over in each frame, so
// a test sets its inputs, runs a frame and reads the results afterwards. Widget rectangles exist
// only once something is drawn, hence the frame before a lookup. Pointer and wheel input goes
// through the driver the same way. The title-drag test calls its function directly and needs no
// frame.
const ImTextureID k_texture = reinterpret_cast<ImTextureID>(std::uintptr_t{1});

class MinimapWindow : public ::testing::Test {
 protected:
  MinimapWindow() {
    state.texture = k_texture;
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("minimap_window", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize);
      draw_minimap_window(state, side, intents);
      ImGui::End();
    });
  }
  ImVec2 picture_centre() const { return driver.widget("minimap_picture").centre(); }
  void wheel(float notches) {
    // ImGui clears the wheel value at the end of a frame, so one call counts for one frame only.
    driver.io().MouseWheel = notches;
    driver.frame();
  }
  // Holds the primary button on `from`, moves by `by` and keeps holding for a frame.
  void drag(ImVec2 from, ImVec2 by) {
    // Hover, press and movement get frames of their own, so the press lands on the widget before
    // the pointer leaves it. The button is still down on return: the caller must release it.
    driver.move_pointer(from.x, from.y);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.move_pointer(from.x + by.x, from.y + by.y);
    driver.frame(2);
  }

  test::UiDriver driver;
  MinimapWindowState state;
  float side = 180.0f;
  std::vector<UiIntent> intents;
};

TEST_F(MinimapWindow, TheSideIsKeptWithinItsLimits) {
  // One side below the range, one above and one inside: 50 rises to 96, 500 falls to 360 and 200
  // stays. The corrected value is written back to side and already sizes the picture in that same
  // frame.
  for (const auto& [given, kept] : {std::pair{50.0f, 96.0f}, std::pair{500.0f, 360.0f}, std::pair{200.0f, 200.0f}}) {
    side = given;
    driver.frame();
    EXPECT_EQ(side, kept);
    const test::WidgetRect picture = driver.widget("minimap_picture");
    EXPECT_FLOAT_EQ(picture.max.x - picture.min.x, kept);
  }
}

TEST_F(MinimapWindow, WheelStepsGatherPauseAndDrainTheGathering) {
  driver.frame();
  const ImVec2 centre = picture_centre();
  driver.move_pointer(centre.x, centre.y);
  driver.frame();
  // One notch gathers 10 in zoom_scroll and pushes nothing; the second completes a step and
  // empties it.
  wheel(1.0f);
  EXPECT_TRUE(intents.empty());
  wheel(1.0f);
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::MinimapZoom{1}}));
  wheel(1.0f);  // inside the pause after a step: dropped
  EXPECT_EQ(intents.size(), 1u);
  EXPECT_EQ(state.zoom_scroll, 0.0f);

  driver.frame(12);  // past the pause
  // Two notches in a single frame make one step of -1, with no remainder left for later.
  wheel(-2.0f);
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::MinimapZoom{1}, intent::MinimapZoom{-1}}));
  EXPECT_EQ(state.zoom_scroll, 0.0f);

  // The step just made started a new pause. Without these frames the next notch would be dropped
  // and nothing gathered.
  driver.frame(12);
  wheel(1.0f);
  EXPECT_EQ(state.zoom_scroll, 10.0f);
  driver.move_pointer(1500.0f, 900.0f);  // leaving the picture drops what was gathered
  driver.frame();
  EXPECT_EQ(state.zoom_scroll, 0.0f);
}

TEST_F(MinimapWindow, ResizeHandlesGrowAndStopAtTheLimits) {
  driver.frame(2);  // an auto-sized window takes its size in its first frame
  const test::WidgetRect corner = driver.widget("minimap_window_resize_corner");
  drag(corner.centre(), ImVec2(30.0f, 10.0f));
  // 180 + 30 = 210: the larger movement counts here, not the 10 down and not the sum of both.
  EXPECT_FLOAT_EQ(side, 210.0f);
  driver.pointer_up();
  driver.frame();
  EXPECT_FALSE(state.resize_start.has_value());

  const test::WidgetRect right = driver.widget("minimap_window_resize_right");
  // 210 − 200 would leave 10, so the side stops at the lower limit of 96.
  drag(ImVec2(right.centre().x, right.min.y + 20.0f), ImVec2(-200.0f, 0.0f));
  EXPECT_FLOAT_EQ(side, 96.0f);
  driver.pointer_up();
  driver.frame();
}

TEST_F(MinimapWindow, ButtonsPushZoomAndFloorIntentsAndTheLabelNamesTheFloor) {
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Floor 7"));
  driver.click("-");
  driver.click("+");
  driver.click("View floor above");
  driver.click("View floor below");
  // Floor numbers grow downwards: the floor above is -1 and the floor below is +1. The list also
  // fixes the order of the clicks.
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::MinimapZoom{-1}, intent::MinimapZoom{1}, intent::MinimapFloor{-1},
                                            intent::MinimapFloor{1}}));
  state.window_floor = 6;
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Floor 6"));
}

TEST_F(MinimapWindow, PeekingNoteAndDotFollowTheFrameValues) {
  struct Case {
    bool texture;
    bool show_dot;
    std::array<float, 2> dot;
    bool note;
    bool red_dot;
  };
  // The note needs a texture and a hidden dot. In the third row the dot is wanted but 1.2 lies
  // beyond the picture's 0 to 1 range, so neither dot nor note appears. Without a texture the
  // placeholder stands alone.
  const Case cases[] = {
      {true, true, {0.5f, 0.5f}, false, true},
      {true, false, {0.5f, 0.5f}, true, false},
      {true, true, {1.2f, 0.5f}, false, false},
      {false, false, {0.5f, 0.5f}, false, false},
  };
  for (const Case& c : cases) {
    state.texture = c.texture ? std::optional<ImTextureID>(k_texture) : std::nullopt;
    state.show_player_dot = c.show_dot;
    state.player_dot = c.dot;
    driver.frame();
    EXPECT_EQ(driver.has_widget("Peeking \xE2\x80\x94 not your floor"), c.note);
    EXPECT_EQ(driver.has_widget("minimap_placeholder"), !c.texture);
    EXPECT_EQ(state.hover.has_value(), c.texture);
    const ImDrawList* list = ImGui::FindWindowByName("minimap_window")->DrawList;
    bool red = false;
    // The dot is recognised by its exact vertex colour in the window's draw list, so a change of
    // that colour must be made here too.
    for (const ImDrawVert& v : list->VtxBuffer) red = red || v.col == IM_COL32(255, 60, 60, 255);
    EXPECT_EQ(red, c.red_dot);
  }
}

TEST_F(MinimapWindow, ClicksAreRelativeToThePictureAndADragIsNoClick) {
  driver.frame();
  const test::WidgetRect picture = driver.widget("minimap_picture");
  driver.move_pointer(picture.min.x + 30.0f, picture.min.y + 40.0f);
  driver.frame();
  driver.pointer_down(1);
  driver.frame();
  driver.pointer_up(1);
  driver.frame();
  ASSERT_TRUE(state.secondary_click.has_value());
  // The click is counted from the picture's top-left corner, so the window's position and padding
  // do not enter into it.
  EXPECT_EQ(*state.secondary_click, (std::array<float, 2>{30.0f, 40.0f}));
  EXPECT_FALSE(state.primary_click.has_value());

  drag(ImVec2(picture.min.x + 50.0f, picture.min.y + 50.0f), ImVec2(20.0f, -10.0f));
  EXPECT_TRUE(state.dragging);
  // The delta is the whole movement since the press, with up as negative y.
  EXPECT_EQ(state.drag_delta, (std::array<float, 2>{20.0f, -10.0f}));
  driver.pointer_up();
  driver.frame();
  EXPECT_FALSE(state.dragging);
  EXPECT_FALSE(state.primary_click.has_value());
}

TEST(MinimapTitleDrag, TheWindowLockKeepsTheOffsetZero) {
  // The offset passes through only when the first argument is false and the second true; the lock
  // wins even during a drag.
  EXPECT_EQ(minimap_title_drag_offset(true, true, ImVec2(5, 6)).x, 0.0f);
  EXPECT_EQ(minimap_title_drag_offset(false, true, ImVec2(5, 6)).y, 6.0f);
  EXPECT_EQ(minimap_title_drag_offset(false, false, ImVec2(5, 6)).x, 0.0f);
}

}  // namespace
}  // namespace kavra::app::hud
