// The hint button as a new player meets it: whole frames of an application state in the game, entered
// at the client area given and put to the interface size given as the Options window puts it, with
// two unread hints that arrive as the server sends them. In the default layout the button, its count
// badge included, lies over no window's control; a click on each open window's close button, front to
// back, closes that window and never opens the "Hints" window; then a click on the button, wherever
// the windows left it, opens the "Hints" window with both hints.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cyclopedia/hint_window.hpp"
#include "app/hud/hud_places.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

struct HintScreen {
  int width;
  int height;
  int scale;
};

ImRect rect_of(const test::WidgetRect& widget) { return ImRect(widget.min, widget.max); }

bool overlaps(const ImRect& a, const ImRect& b) {
  return a.Min.x < b.Max.x && b.Min.x < a.Max.x && a.Min.y < b.Max.y && b.Min.y < a.Max.y;
}

class HintButtonClear : public testing::CharacterListAppGlTest, public ::testing::WithParamInterface<HintScreen> {
 protected:
  void SetUp() override {
    CharacterListAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    const HintScreen& screen = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), screen.width, screen.height));
    ASSERT_NO_FATAL_FAILURE(enter_world());
    if (screen.scale != 100) {
      hud().ui.scale = static_cast<std::uint16_t>(screen.scale);
      driver().frame(4);
    }
    session_->events.send(net::ev::HintShown{1, "Walking", "Click on the ground to walk there."});
    session_->events.send(net::ev::HintShown{2, "Talking", "Press Enter to speak."});
    driver().frame(3);
    ASSERT_TRUE(driver().has_widget("hint_badge 2")) << "two unread hints";
  }

  // The side windows shown, the frontmost first (the toolkit keeps its windows back to front).
  std::vector<const ImGuiWindow*> side_windows_front_first() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::vector<const ImGuiWindow*> shown;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || window->Hidden) continue;
      if (std::ranges::any_of(hud::k_hud_placed_windows,
                              [&](std::string_view id) { return window->ID == ui::window_id(id); })) {
        shown.push_back(window);
      }
    }
    std::reverse(shown.begin(), shown.end());
    return shown;
  }

  // The close button of a window's title row: at its top right corner.
  std::optional<ImRect> close_button_of(const ImGuiWindow& window) {
    const ImRect corner(window.Pos.x + window.Size.x - 40.0f, window.Pos.y, window.Pos.x + window.Size.x,
                        window.Pos.y + 40.0f);
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label == "custom_title_bar_close" && corner.Contains(rect_of(widget))) return rect_of(widget);
    }
    return std::nullopt;
  }

  bool hints_window_shown() { return shown_window("hint_window") != nullptr; }
};

TEST_P(HintButtonClear, covers_no_control_every_close_button_closes_its_window_and_the_button_opens_the_hints) {
  const ImRect button = rect_of(driver().widget("hint_button"));
  // Every control drawn in this frame but the button's own lies clear of it. The game view's title
  // strip is no window's: on a small screen at a large interface size the button stands on it.
  for (const test::WidgetRect& widget : driver().widgets()) {
    if (widget.label == "hint_button" || widget.label.starts_with("hint_badge") ||
        widget.label == "game_viewport_strip") {
      continue;
    }
    EXPECT_FALSE(overlaps(button, rect_of(widget))) << widget.label << " at " << testing::describe_rect(rect_of(widget))
                                                    << " under the hint button at " << testing::describe_rect(button);
  }

  // The windows of the default layout, closed by their own buttons from the front.
  const std::vector<const ImGuiWindow*> open = side_windows_front_first();
  ASSERT_GE(open.size(), 5u);
  for (std::size_t closed = 0; closed < open.size(); ++closed) {
    const ImGuiWindow* window = side_windows_front_first().front();
    const std::string name = window->Name;
    SCOPED_TRACE(name);
    const std::optional<ImRect> close = close_button_of(*window);
    ASSERT_TRUE(close.has_value()) << "no close button";
    const ImRect now = rect_of(driver().widget("hint_button"));
    EXPECT_FALSE(overlaps(now, *close)) << "close button at " << testing::describe_rect(*close)
                                        << " under the hint button at " << testing::describe_rect(now);
    driver().click_at(pixels(close->GetCenter()));
    driver().frame();
    ASSERT_EQ(side_windows_front_first().size(), open.size() - closed - 1) << "the window is still open";
    EXPECT_FALSE(hints_window_shown());
  }

  // With the windows closed the button takes the free corner they leave.
  ASSERT_TRUE(driver().has_widget("hint_button"));
  driver().click_at(pixels(rect_of(driver().widget("hint_button")).GetCenter()));
  driver().frame();
  EXPECT_TRUE(hints_window_shown());
  EXPECT_TRUE(driver().has_widget("OK 1"));
  EXPECT_TRUE(driver().has_widget("OK 2"));
}

std::string screen_name(const ::testing::TestParamInfo<HintScreen>& info) {
  return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "_at_" +
         std::to_string(info.param.scale);
}

// Where a new player met the button on a window's close button.
INSTANTIATE_TEST_SUITE_P(AsReported, HintButtonClear,
                         ::testing::Values(HintScreen{1280, 720, 100}, HintScreen{800, 600, 200},
                                           HintScreen{1280, 720, 200}),
                         screen_name);

// The other interface sizes of the Options window on the smallest client area and a common one, and
// larger client areas.
INSTANTIATE_TEST_SUITE_P(OfferedSizes, HintButtonClear,
                         ::testing::Values(HintScreen{800, 600, 100}, HintScreen{800, 600, 125},
                                           HintScreen{800, 600, 150}, HintScreen{800, 600, 175},
                                           HintScreen{1280, 720, 150}, HintScreen{1366, 768, 100},
                                           HintScreen{1024, 768, 150}, HintScreen{1920, 1080, 100},
                                           HintScreen{1920, 1080, 200}),
                         screen_name);

}  // namespace
}  // namespace kavra::app
