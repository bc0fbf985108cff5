// Resize grips and borders on every side, and the on-top questions of the commerce windows, in the
// room above the menu bar: whole frames of an application state in the game, the pointer as the
// program receives it. A grip or border dragged past the screen's edge stops there and the edges it
// does not move stay put, while the button is held and after its release; a question stands in the
// room with both of its buttons.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class InRoom : public testing::SessionAppGlTest {
 protected:
  ImRect room() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* bar = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return ImRect(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, bar->Pos.y);
  }

  ImRect window_rect(std::string_view id_source) {
    const ImGuiWindow* window = shown_window(id_source);
    EXPECT_NE(window, nullptr) << id_source;
    return window != nullptr ? window->Rect() : ImRect();
  }
};

// Where a grip or border is taken and which way it is pulled past the screen's edge.
struct GripCase {
  const char* name;
  // The point taken, as fractions of the window's width and height, and its offset in points.
  ImVec2 at;
  ImVec2 offset;
  // The pull, far past the edge it points to.
  ImVec2 pull;
  // The edges that move: the left one, the top one.
  bool moves_left;
  bool moves_top;
};

class GripsInRoom : public InRoom, public ::testing::WithParamInterface<GripCase> {};

TEST_P(GripsInRoom, a_grip_pulled_past_the_edge_stops_there_and_the_other_edges_stay_put) {
  const GripCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  driver().frame(2);
  const ImRect before = window_rect(ui::kHotkeysWindow);
  ASSERT_GT(before.Min.x, 0.0f);
  ASSERT_GT(before.Min.y, 0.0f);
  const ImVec2 from(before.Min.x + c.at.x * before.GetWidth() + c.offset.x,
                    before.Min.y + c.at.y * before.GetHeight() + c.offset.y);
  const ImVec2 to(from.x + c.pull.x, from.y + c.pull.y);

  driver().move_pointer(from.x, from.y);
  driver().frame();
  driver().pointer_down();
  driver().frame();
  for (int step = 1; step <= 6; ++step) {
    driver().move_pointer(from.x + (to.x - from.x) * static_cast<float>(step) / 6.0f,
                          from.y + (to.y - from.y) * static_cast<float>(step) / 6.0f);
    driver().frame();
  }
  driver().frame(2);
  const auto expect_stopped_at_the_edge = [&](const ImRect& now) {
    SCOPED_TRACE(testing::describe_rect(before) + " became " + testing::describe_rect(now));
    if (c.moves_left) {
      EXPECT_EQ(now.Min.x, room().Min.x);
    } else {
      EXPECT_EQ(now.Min.x, before.Min.x);
    }
    if (c.moves_top) {
      EXPECT_EQ(now.Min.y, room().Min.y);
    } else {
      EXPECT_EQ(now.Min.y, before.Min.y);
    }
    EXPECT_EQ(now.Max.x, before.Max.x);
    if (c.pull.y > 0.0f) {
      EXPECT_NEAR(now.Max.y, room().Max.y, 0.5f);
    } else {
      EXPECT_EQ(now.Max.y, before.Max.y);
    }
  };
  {
    SCOPED_TRACE("while held");
    expect_stopped_at_the_edge(window_rect(ui::kHotkeysWindow));
  }
  driver().pointer_up();
  driver().frame(4);
  {
    SCOPED_TRACE("after the release");
    expect_stopped_at_the_edge(window_rect(ui::kHotkeysWindow));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Grips, GripsInRoom,
    ::testing::Values(
        GripCase{"left_border_60_points_past_the_left_edge", {0.0f, 0.5f}, {1.0f, 0.0f}, {-1500.0f, 0.0f}, true, false},
        GripCase{"top_border_past_the_top_edge", {0.5f, 0.0f}, {0.0f, 1.0f}, {0.0f, -800.0f}, false, true},
        GripCase{"lower_left_grip_past_the_left_edge_and_the_bar",
                 {0.0f, 1.0f},
                 {3.0f, -3.0f},
                 {-1500.0f, 800.0f},
                 true,
                 false}),
    [](const ::testing::TestParamInfo<GripCase>& info) { return std::string(info.param.name); });

TEST_F(InRoom, the_send_coins_question_at_800_by_600_and_200_per_cent_lies_in_the_room_with_both_buttons) {
  ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  session_->events.send(net::ev::CoinBalance{100, 0});
  driver().frame(2);
  driver().click("Store");
  driver().frame(3);
  ASSERT_TRUE(app().store.has_value());
  driver().click("Send coins");
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget("Cancel"));

  // The client area shrinks and the interface grows while the question is asked.
  ASSERT_NO_FATAL_FAILURE(resize(800, 600));
  hud().ui.scale = 200;
  driver().frame(4);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, 400.0f, 0.5f);
  const ImRect in_room = room();
  for (const char* label : {"Send", "Cancel"}) {
    SCOPED_TRACE(label);
    // The chat has a "Send" too: the question's is in the row of its "Cancel".
    bool found = false;
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label != label || widget.centre().y != driver().widget("Cancel").centre().y) continue;
      found = true;
      EXPECT_TRUE(in_room.Contains(ImRect(widget.min, widget.max)))
          << testing::describe_rect(ImRect(widget.min, widget.max)) << " in a room " << testing::describe_rect(in_room);
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace kavra::app
