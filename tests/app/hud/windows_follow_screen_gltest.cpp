// The windows when the program's window changes size in the game: whole frames of an application
// state in the game, the window resized as the window system reports it (a new client area, the
// surface configured for it). On a smaller screen every open window can still be taken by its title
// bar; grown back, every window stands where it stood, also one that the small screen squeezed, and
// one that stood across the right edge lies wholly on the screen.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <map>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class WindowsFollowScreen : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1920, 1080));
  }

  // Every window the toolkit shows that the player places (not the menu bar, menus or hover texts),
  // by name.
  std::map<std::string, ImRect> shown_windows() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    const ImGuiID bar = ImHashStr("###game_hud_bottom_bar");
    std::map<std::string, ImRect> shown;
    for (const ImGuiWindow* window : toolkit.Windows) {
      if (!window->Active || window->ID == bar) continue;
      if ((window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0) {
        continue;
      }
      shown.emplace(window->Name, window->Rect());
    }
    return shown;
  }

  ImRect menu_bar() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"))->Rect();
  }
};

TEST_F(WindowsFollowScreen, on_a_smaller_screen_every_title_bar_can_be_taken_and_growing_back_restores_every_place) {
  // The windows that open by default, and more as the player and the server open them.
  for (const char* button : {"Options", "Skills", "Battle", "VIP"}) driver().click(button);
  open_backpack();
  driver().frame(3);
  // The HP/MP window moved partly past the right edge, where a smaller screen squeezes it.
  ASSERT_TRUE(ui::move_window_to(*app().ui_context->imgui, ui::window_id(ui::kStatsWindow), ui::Vec2f{1850.0f, 10.0f}));
  driver().frame(2);
  const std::map<std::string, ImRect> wide = shown_windows();
  ASSERT_GE(wide.size(), 11u);

  ASSERT_NO_FATAL_FAILURE(resize(900, 650));
  // The windows draw their own title bar inside the frame's margin; the game view has a 16-point
  // strip. Of each, at least its first 60 points lie on the screen, above the menu bar.
  const float title_height = ImGui::GetStyle().WindowPadding.y + 22.0f;
  const ImRect room(0.0f, 0.0f, 900.0f, menu_bar().Min.y);
  const std::map<std::string, ImRect> narrow = shown_windows();
  for (const auto& [name, rect] : wide) {
    SCOPED_TRACE(name);
    const auto now = narrow.find(name);
    ASSERT_NE(now, narrow.end()) << "no longer shown";
    const ImRect& r = now->second;
    const ImRect grip(r.Min, ImVec2(std::min(r.Max.x, r.Min.x + 60.0f), r.Min.y + title_height));
    EXPECT_TRUE(room.Contains(grip)) << "title bar at (" << r.Min.x << ", " << r.Min.y << ")";
  }
  // The minimap turned off and on opens where it stood, on the screen.
  const ImRect minimap = narrow.at("Minimap###minimap_window");
  driver().click("Minimap");
  driver().frame();
  driver().click("Minimap");
  driver().frame(2);
  EXPECT_EQ(shown_windows().at("Minimap###minimap_window").Min.x, minimap.Min.x);
  EXPECT_EQ(shown_windows().at("Minimap###minimap_window").Min.y, minimap.Min.y);

  // Grown back, every window stands where it stood; the HP/MP window, which the player left across
  // the right edge, comes back wholly on the screen at that edge.
  ASSERT_NO_FATAL_FAILURE(resize(1920, 1080));
  const std::map<std::string, ImRect> again = shown_windows();
  for (const auto& [name, rect] : wide) {
    SCOPED_TRACE(name);
    const auto now = again.find(name);
    ASSERT_NE(now, again.end()) << "no longer shown";
    EXPECT_NEAR(now->second.Min.x, std::min(rect.Min.x, 1920.0f - rect.GetWidth()), 1.0f);
    EXPECT_NEAR(now->second.Min.y, rect.Min.y, 1.0f);
  }
  EXPECT_NEAR(again.at("HP/MP###stats_window").Max.x, 1920.0f, 1.0f);
}

}  // namespace
}  // namespace kavra::app
