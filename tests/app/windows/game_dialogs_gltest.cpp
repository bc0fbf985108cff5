// The death dialog drawn by the program's toolkit renderer and read back from the GPU: the screen
// dimmed by the backdrop, and the red title on the dialog.
#include "app/windows/modal_dialogs.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app::windows {
namespace {

constexpr std::uint32_t kGameDialogsWidth = 480;
constexpr std::uint32_t kGameDialogsHeight = 320;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb rgb_at(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * kGameDialogsWidth + x) * 4;
  return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2)};
}

class DeathDialogGl : public test::ToolkitGlTest {};

TEST_F(DeathDialogGl, dims_the_screen_and_shows_its_title_in_red) {
  ASSERT_NO_FATAL_FAILURE(start(kGameDialogsWidth, kGameDialogsHeight));

  bool ok = false;
  // The centred window knows its size from its second frame.
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    show_death_dialog(ok);
    ImGui::Render();
  }
  // A mid-grey "world" under the dialog, so that the dimming shows.
  const std::vector<std::uint8_t> pixels = render_frame(gpu::Color{0.8, 0.8, 0.8, 1.0});

  // The corner lies outside the dialog: 204 left at (255 − 215) / 255 of itself, about 32.
  const Rgb corner = rgb_at(pixels, 3, 3);
  EXPECT_NEAR(corner.r, 32, 3);
  EXPECT_NEAR(corner.g, 32, 3);
  EXPECT_NEAR(corner.b, 32, 3);

  // The title's colour (0xD8, 0x30, 0x30) on the dialog's upper part, above its text and button.
  int title_red = 0;
  for (std::uint32_t y = 0; y < kGameDialogsHeight / 2; ++y) {
    for (std::uint32_t x = 0; x < kGameDialogsWidth; ++x) {
      const Rgb p = rgb_at(pixels, x, y);
      if (std::abs(p.r - 0xD8) <= 12 && std::abs(p.g - 0x30) <= 12 && std::abs(p.b - 0x30) <= 12) ++title_red;
    }
  }
  EXPECT_GT(title_red, 30);
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace kavra::app::windows
