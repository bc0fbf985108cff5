#pragma once
// Read-back tests of windows: a toolkit context of a fixed display size drawing through the
// program's own renderer on a test GPU device, a solid picture to show as an item, and the drawn
// frame read back as RGBA rows.

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/gl_context.hpp"
#include "ui/icon_texture.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::test {

class ToolkitGlTest : public ::testing::Test {
 protected:
  ~ToolkitGlTest() override;

  // The toolkit's default font alone, or the program's font families (proportional, display,
  // body, monospace) as the program sets them up.
  enum class Fonts { ToolkitDefault, Program };

  // Creates the device, the toolkit context (no settings file, 60 frames a second) and the
  // renderer; call through ASSERT_NO_FATAL_FAILURE.
  void start(std::uint32_t width, std::uint32_t height, Fonts fonts = Fonts::ToolkitDefault);

  // A 2 × 2 picture of one colour, registered with the renderer.
  ui::IconTexture solid_picture(std::array<std::uint8_t, 4> rgba);

  // Draws the toolkit's last finished frame onto `clear` and reads it back.
  std::vector<std::uint8_t> render_frame(gpu::Color clear = gpu::Color::black());

  // The colour at (x, y) of a frame `render_frame` read back.
  std::array<int, 3> pixel(const std::vector<std::uint8_t>& frame, int x, int y) const;

  std::optional<GpuTestContext> gpu;
  std::optional<ui::ImguiRenderer> renderer;
  ImGuiContext* imgui = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

 private:
  std::vector<gpu::Texture> pictures_;
};

}  // namespace kavra::test
