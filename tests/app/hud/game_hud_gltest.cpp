// The in-game HUD drawn by the program's toolkit renderer, read back from the GPU: the world shows
// through the game viewport, the side windows and the bottom bar are filled.
#include "app/hud/game_hud.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <optional>

#include "tests/support/toolkit_gl.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

constexpr std::uint32_t kWidth = 640;
constexpr std::uint32_t kHeight = 480;

class GameHudGl : public test::ToolkitGlTest {};

TEST_F(GameHudGl, the_viewport_stays_clear_inside_its_outline_while_windows_and_the_bar_are_filled) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight));

  // Only the inventory, at a known place over the viewport's right half.
  ui::GameHud hud;
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = false;
  hud.inventory.pos = ui::Vec2f{360.0f, 60.0f};
  HudFrameData data;
  std::vector<UiIntent> intents;
  ui::set_windows_locked(false);
  // Windows that fit their contents are shown from their second frame.
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    draw_game_hud(hud, data, intents, false);
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto rgb = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
    return std::array<int, 3>{pixels.at(at), pixels.at(at + 1), pixels.at(at + 2)};
  };

  // Inside the viewport nothing is drawn over the world (here the cleared black); its outline is
  // white at alpha 70.
  ASSERT_TRUE(hud.viewport_rect);
  EXPECT_EQ(rgb(200, 300), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(20, 300), (std::array<int, 3>{70, 70, 70}));
  // The inventory's slots and boxes are filled with (20, 20, 20): count them in its area.
  int dark = 0;
  for (std::uint32_t y = 60; y < 330; ++y) {
    for (std::uint32_t x = 360; x < 600; ++x) dark += rgb(x, y) == std::array<int, 3>{20, 20, 20} ? 1 : 0;
  }
  EXPECT_GT(dark, 10 * 40 * 40);
  // The bottom bar's fill along the bottom edge, not black.
  EXPECT_NE(rgb(kWidth / 2, kHeight - 2), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace kavra::app::hud
