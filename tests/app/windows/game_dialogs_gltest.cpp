// The death dialog drawn by the program's toolkit renderer and read back from the GPU: the screen
// dimmed by the backdrop, and the red title on the dialog.
#include "app/windows/modal_dialogs.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/gl_context.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app::windows {
namespace {

constexpr std::uint32_t kWidth = 480;
constexpr std::uint32_t kHeight = 320;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
  return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2)};
}

TEST(DeathDialogGl, dims_the_screen_and_shows_its_title_in_red) {
  auto created = test::GpuTestContext::create();
  ASSERT_TRUE(created.has_value()) << created.error();
  test::GpuTestContext gpu = std::move(*created);
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(kWidth, kHeight);
  io.DeltaTime = 1.0f / 60.0f;
  io.Fonts->AddFontDefault();
  ui::premultiply_style_colors(ImGui::GetStyle());
  std::optional<ui::ImguiRenderer> renderer;
  renderer.emplace(gpu.device, gpu.queue, gpu::TextureFormat::Rgba8Unorm);

  bool ok = false;
  // The centred window knows its size from its second frame.
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    show_death_dialog(ok);
    ImGui::Render();
  }
  ImDrawData* data = ImGui::GetDrawData();
  renderer->prepare(*data);
  const gpu::Texture target = gpu.device.create_texture({
      .label = "death dialog target",
      .size = {kWidth, kHeight, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  auto encoder = gpu.device.create_command_encoder({"death dialog"});
  {
    // A mid-grey "world" under the dialog, so that the dimming shows.
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"death dialog pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color{0.8, 0.8, 0.8, 1.0})}}}});
    renderer->render(pass, *data);
  }
  gpu.queue.submit(encoder.finish());
  const std::vector<std::uint8_t> pixels = test::read_texture(gpu.device, gpu.queue, target);

  // The corner lies outside the dialog: 204 left at (255 − 215) / 255 of itself, about 32.
  const Rgb corner = pixel(pixels, 3, 3);
  EXPECT_NEAR(corner.r, 32, 3);
  EXPECT_NEAR(corner.g, 32, 3);
  EXPECT_NEAR(corner.b, 32, 3);

  // The title's colour (0xD8, 0x30, 0x30) on the dialog's upper part, above its text and button.
  int title_red = 0;
  for (std::uint32_t y = 0; y < kHeight / 2; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const Rgb p = pixel(pixels, x, y);
      if (std::abs(p.r - 0xD8) <= 12 && std::abs(p.g - 0x30) <= 12 && std::abs(p.b - 0x30) <= 12) ++title_red;
    }
  }
  EXPECT_GT(title_red, 30);
  EXPECT_FALSE(ok);

  renderer.reset();
  ImGui::DestroyContext(imgui);
}

}  // namespace
}  // namespace kavra::app::windows
