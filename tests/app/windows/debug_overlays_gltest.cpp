// The frame-rate and ping readout drawn by the program's toolkit renderer and read back from the
// GPU: its 14-point line on the dark band behind it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>

#include "app/windows/debug_overlays.hpp"
#include "tests/support/toolkit_gl.hpp"

namespace kavra::app::windows {
namespace {

class PerfReadoutGl : public test::ToolkitGlTest {};

TEST_F(PerfReadoutGl, TheReadoutIsOneFourteenPointLineAtTheTopLeftCorner) {
  ASSERT_NO_FATAL_FAILURE(start(320, 120, Fonts::Program));
  // A window that fits its contents is shown from its second frame.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    draw_perf_readout(PerfOverlayText{"60", "25", 0});
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame(gpu::Color{1.0, 1.0, 1.0, 1.0});

  // The band behind the glyphs (black at alpha 180 over white) is as high as one line of the text.
  const int left = 8 + static_cast<int>(ImGui::GetStyle().WindowPadding.x);
  int band_rows = 0;
  int first_row = -1;
  for (int y = 0; y < 60; ++y) {
    bool dark = false;
    for (int x = left; x < left + 40; ++x) dark = dark || pixel(pixels, x, y)[1] < 120;
    if (!dark) continue;
    if (first_row < 0) first_row = y;
    ++band_rows;
  }
  EXPECT_EQ(first_row, 8 + static_cast<int>(ImGui::GetStyle().WindowPadding.y));
  EXPECT_EQ(band_rows, 14);
}

}  // namespace
}  // namespace kavra::app::windows
