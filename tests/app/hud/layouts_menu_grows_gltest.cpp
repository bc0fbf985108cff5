// The "Layouts" menu of the menu bar at the screen's bottom edge, in whole frames of an application
// state in the game at 1280 × 720: each layout saved from it adds a row to the open menu, and the
// menu grows upward from its button, so that the new row is shown inside the menu and the menu
// inside the screen.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

const ImVec2 k_layouts_screen(1280.0f, 720.0f);

class LayoutsMenuGrows : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(
        start(demo_app(), static_cast<int>(k_layouts_screen.x), static_cast<int>(k_layouts_screen.y)));
  }

  // The one open pop-up of the last frame: the Layouts menu.
  const ImGuiWindow* open_menu() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    if (toolkit.OpenPopupStack.Size != 1) {
      ADD_FAILURE() << toolkit.OpenPopupStack.Size << " pop-ups open";
      return nullptr;
    }
    return toolkit.OpenPopupStack[0].Window;
  }
};

TEST_F(LayoutsMenuGrows, each_saved_layouts_row_shows_inside_the_menu_and_the_menu_inside_the_screen) {
  const ImRect screen(ImVec2(0.0f, 0.0f), k_layouts_screen);
  const test::WidgetRect button = driver().widget("Layouts");
  driver().click("Layouts");
  driver().frame();
  std::vector<std::string> saved;
  for (const char* name : {"north", "south", "east"}) {
    SCOPED_TRACE(name);
    driver().click("layout_preset_name");
    driver().type_text(name);
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame();
    saved.emplace_back(name);
    ASSERT_EQ(hud().layout_preset_names.size(), saved.size()) << "Enter saved no layout";

    // The toolkit measures the menu's new row in the frame that draws it first, and sizes the
    // menu to it in the next.
    driver().frame(2);
    const ImGuiWindow* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Active && !menu->Hidden);
    const ImRect shown = menu->Rect();
    EXPECT_TRUE(screen.Contains(shown)) << "menu at (" << shown.Min.x << ", " << shown.Min.y << ") - (" << shown.Max.x
                                        << ", " << shown.Max.y << ")";
    EXPECT_LE(shown.Max.y, button.min.y) << "the menu lies over its button";
    // The last row drawn, the new layout's, ends inside the menu.
    EXPECT_LE(menu->DC.CursorMaxPos.y, shown.Max.y - menu->WindowPadding.y + 1.0f);
  }
}

}  // namespace
}  // namespace kavra::app
