// A creature name with a tier glow, drawn by the program's toolkit renderer and read back.
#include "app/windows/game_view_overlay_drawing.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app::windows {
namespace {

constexpr std::uint32_t kGameViewOverlayWidth = 200;
constexpr std::uint32_t kGameViewOverlayHeight = 80;

// The sum of the red channel around the name's row: the glow adds light there.
struct Frame {
  std::vector<std::uint8_t> pixels;
  long red_around(int x0, int y0, int x1, int y1) const {
    long sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) sum += pixels.at((static_cast<std::size_t>(y) * kGameViewOverlayWidth + x) * 4);
    }
    return sum;
  }
};

class CreatureNameGl : public test::ToolkitGlTest {
 protected:
  Frame draw_name(std::optional<std::uint32_t> tier_colour) {
    ImGui::NewFrame();
    // Green name text (no red), so red light comes only from the glow.
    paint_creature_name(*ImGui::GetBackgroundDrawList(), nullptr, "Rat", ImVec2(100.0f, 50.0f), 0xFF00C000, tier_colour,
                        1.0f);
    ImGui::Render();
    return Frame{render_frame(gpu::Color{0.0, 0.0, 0.2, 1.0})};
  }
};

TEST_F(CreatureNameGl, ATierGlowAddsLightAroundTheName) {
  ASSERT_NO_FATAL_FAILURE(start(kGameViewOverlayWidth, kGameViewOverlayHeight));
  const Frame plain = draw_name(std::nullopt);
  const Frame glowing = draw_name(0xFFFF4000);
  ASSERT_FALSE(plain.pixels.empty());
  // Around the name (bottom-centred at (100, 50)), including the dot left of it.
  const long before = plain.red_around(60, 30, 140, 52);
  const long after = glowing.red_around(60, 30, 140, 52);
  EXPECT_EQ(before, 0) << "the name itself carries no red";
  EXPECT_GT(after, 2000) << "the glow and the dot add red light";
  // Nothing far from the name.
  EXPECT_EQ(glowing.red_around(0, 0, 40, 20), 0);
}

}  // namespace
}  // namespace kavra::app::windows
