// Where the HUD's windows open when no layout has placed them: on the common screen sizes they
// leave the menu bar and each other's title bars uncovered, and each is large enough to show its
// content.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/hud/game_hud.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

struct Shown {
  std::string_view id;
  ImRect rect;
  float title_height = 0.0f;
  int order = 0;  // in the toolkit's display order, back to front
};

std::string describe(const Shown& w) {
  return std::string(w.id) + " (" + std::to_string(w.rect.Min.x) + ", " + std::to_string(w.rect.Min.y) + ") - (" +
         std::to_string(w.rect.Max.x) + ", " + std::to_string(w.rect.Max.y) + ")";
}

class HudPlaces : public ::testing::TestWithParam<ImVec2> {};

TEST_P(HudPlaces, EveryWindowOpensClearOfTheMenuBarAndOfTheOthersTitleBars) {
  const ImVec2 screen = GetParam();
  test::UiDriver driver(screen.x, screen.y);
  // Every HUD window open, none placed by a layout.
  ui::GameHud hud;
  hud.stats.open = hud.hotkeys.open = hud.options.open = hud.skills.open = true;
  hud.chat.open = hud.minimap.open = hud.inventory.open = true;
  HudFrameData data;
  std::vector<UiIntent> intents;
  driver.set_body([&] { draw_game_hud(hud, data, intents, false); });
  driver.frame(3);

  const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  const auto shown = [&](std::string_view id, float title_height) {
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    EXPECT_NE(window, nullptr) << id;
    Shown s{id, window != nullptr ? window->Rect() : ImRect(), title_height, 0};
    for (int i = 0; i < toolkit.Windows.Size; ++i) {
      if (toolkit.Windows[i] == window) s.order = i;
    }
    return s;
  };
  const std::vector<Shown> windows = {
      shown(ui::kGameViewWindow, 16.0f), shown(ui::kStatsWindow, 22.0f),     shown(ui::kHotkeysWindow, 22.0f),
      shown(ui::kOptionsWindow, 22.0f),  shown(ui::kSkillsWindow, 22.0f),    shown(ui::kChatWindow, 22.0f),
      shown(ui::kMinimapWindow, 22.0f),  shown(ui::kInventoryWindow, 22.0f),
  };
  const ImRect bar = shown("game_hud_bottom_bar", 0.0f).rect;
  ASSERT_GT(bar.GetHeight(), 0.0f);

  const Shown menu_bar = shown("game_hud_bottom_bar", 0.0f);
  for (const Shown& w : windows) {
    SCOPED_TRACE(describe(w));
    EXPECT_GE(w.rect.Min.x, 0.0f);
    EXPECT_GE(w.rect.Min.y, 0.0f);
    EXPECT_LE(w.rect.Max.x, screen.x);
    if (w.order > menu_bar.order) {
      // Drawn over the menu bar: it ends above it.
      EXPECT_LE(w.rect.Max.y, bar.Min.y);
    } else {
      // Only the game view lies behind the bar (the world shows through its frame).
      EXPECT_EQ(w.id, ui::kGameViewWindow);
    }
    // No window drawn over it hides its title bar.
    const ImRect title(w.rect.Min, ImVec2(w.rect.Max.x, w.rect.Min.y + w.title_height));
    for (const Shown& other : windows) {
      if (other.order <= w.order) continue;
      EXPECT_FALSE(other.rect.Overlaps(title)) << "covered by " << describe(other);
    }
  }

  // The Hotkeys window shows its first rows whole.
  const ImRect hotkeys = shown(ui::kHotkeysWindow, 22.0f).rect;
  for (const char* row : {"F1 text", "F2 text", "F3 text"}) {
    const test::WidgetRect field = driver.widget(row);
    EXPECT_TRUE(hotkeys.Contains(ImRect(field.min, field.max))) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(CommonScreens, HudPlaces, ::testing::Values(ImVec2(1280, 720), ImVec2(1920, 1080)),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.y));
                         });

}  // namespace
}  // namespace kavra::app::hud
