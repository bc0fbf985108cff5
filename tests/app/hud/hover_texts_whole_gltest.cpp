// Hover texts on a small screen at a large interface size: whole frames of an application state in
// the game at 800 × 600. The player opens Options from the menu bar, chooses the interface size,
// leaves Options where it opens or drags it to the screen's right edge, scrolls its body to a setting
// and rests the pointer on the setting's right end. A hover text longer than the screen is wide
// wraps and its window lies whole on the screen; a short one stays on one line.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/hud/options_window.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

// Where Options stands when the pointer rests on the setting.
enum class OptionsPlace { WhereItOpens, AtTheRightEdge };

struct HoverCase {
  const char* name;
  int scale;
  OptionsPlace place;
  // The setting's label and its hover text.
  const char* setting;
  std::string_view hover;
  // Whether the text fits on one line of the screen.
  bool one_line;
};

void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.name; }

class HoverTextsWhole : public testing::SessionAppGlTest, public ::testing::WithParamInterface<HoverCase> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    const HoverCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 800, 600));
    driver().click("Options");
    hud().ui.scale = static_cast<std::uint16_t>(c.scale);
    driver().frame(4);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, 800.0f * 100.0f / static_cast<float>(c.scale), 0.5f);
    ASSERT_NE(options(), nullptr) << "Options is not shown";
    if (c.place == OptionsPlace::AtTheRightEdge) {
      ASSERT_NO_FATAL_FAILURE(drag_options_right());
    }
  }

  const ImGuiWindow* options() { return shown_window(ui::kOptionsWindow); }

  // The screen in the toolkit's points.
  ImRect screen() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImRect(ImVec2(0.0f, 0.0f), ImGui::GetIO().DisplaySize);
  }

  // Options dragged by its title row past the screen's right edge: the room stops it there.
  void drag_options_right() {
    const ImRect r = options()->Rect();
    const ImVec2 title(r.Min.x + 30.0f, r.Min.y + ImGui::GetStyle().WindowPadding.y + 6.0f);
    driver().drag(pixels(title), pixels(ImVec2(title.x + screen().GetWidth(), title.y)));
    driver().frame(2);
    ASSERT_NE(options(), nullptr);
    ASSERT_NEAR(options()->Rect().Max.x, screen().Max.x, 0.5f) << testing::describe_rect(options()->Rect());
  }

  // The part of the screen where Options shows its rows: inside the window and its body's region.
  ImRect seen_part() {
    const ImGuiWindow* root = options();
    ImRect clip = root->InnerClipRect;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && window->ParentWindow == root && (window->Flags & ImGuiWindowFlags_ChildWindow) != 0) {
        clip.ClipWith(window->InnerClipRect);
      }
    }
    return clip;
  }

  // The wheel over Options' body until the setting shows whole, then the pointer on its right end.
  void rest_on_setting() {
    const char* setting = GetParam().setting;
    for (int notch = 0; notch < 20; ++notch) {
      const test::WidgetRect widget = driver().widget(setting);
      if (seen_part().Contains(ImRect(widget.min, widget.max))) break;
      point_at(seen_part().GetCenter());
      driver().frame();
      driver().wheel(1);
      driver().frame(2);
    }
    const test::WidgetRect widget = driver().widget(setting);
    ASSERT_TRUE(seen_part().Contains(ImRect(widget.min, widget.max)))
        << setting << " at " << testing::describe_rect(ImRect(widget.min, widget.max)) << " is not shown";
    point_at(ImVec2(widget.max.x - 3.0f, widget.centre().y));
    // The hover window is measured in the frame it appears and shown in the next.
    driver().frame(3);
  }

  // The hover windows the toolkit showed in the last frame.
  std::vector<const ImGuiWindow*> hover_windows() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::vector<const ImGuiWindow*> shown;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (window->Active && !window->Hidden && (window->Flags & ImGuiWindowFlags_Tooltip) != 0) {
        shown.push_back(window);
      }
    }
    return shown;
  }
};

TEST_P(HoverTextsWhole, the_hover_text_of_a_setting_lies_whole_on_the_screen) {
  const HoverCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(rest_on_setting());
  // Options notes the hover text it shows for the setting under the pointer.
  EXPECT_TRUE(driver().has_widget(c.hover)) << "no hover text for " << c.setting;
  const std::vector<const ImGuiWindow*> shown = hover_windows();
  ASSERT_EQ(shown.size(), 1u);
  const ImGuiWindow& hover = *shown.front();
  const ImRect rect = hover.Rect();
  EXPECT_TRUE(screen().Contains(rect)) << testing::describe_rect(rect) << " on a screen of "
                                       << testing::describe_rect(screen());
  const float lines = hover.ContentSize.y / ImGui::GetFontSize();
  if (c.one_line) {
    EXPECT_NEAR(lines, 1.0f, 0.01f) << "the short hover text wrapped";
  } else {
    EXPECT_GE(std::round(lines), 2.0f) << "the long hover text did not wrap";
  }
}

INSTANTIATE_TEST_SUITE_P(Options800x600, HoverTextsWhole,
                         ::testing::Values(HoverCase{"auto_chase_off_150", 150, OptionsPlace::WhereItOpens,
                                                     "Auto Chase Off", hud::k_auto_chase_off_hover, false},
                                           HoverCase{"auto_chase_off_200", 200, OptionsPlace::WhereItOpens,
                                                     "Auto Chase Off", hud::k_auto_chase_off_hover, false},
                                           HoverCase{"auto_chase_off_200_right_edge", 200, OptionsPlace::AtTheRightEdge,
                                                     "Auto Chase Off", hud::k_auto_chase_off_hover, false},
                                           HoverCase{"creature_names_150_right_edge", 150, OptionsPlace::AtTheRightEdge,
                                                     "Show Names of Creatures", hud::k_creature_info_hover, false},
                                           HoverCase{"creature_names_200", 200, OptionsPlace::WhereItOpens,
                                                     "Show Names of Creatures", hud::k_creature_info_hover, false},
                                           HoverCase{"fps_and_ping_200_right_edge", 200, OptionsPlace::AtTheRightEdge,
                                                     "Show FPS and ping", hud::k_performance_hover, true}),
                         [](const ::testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
