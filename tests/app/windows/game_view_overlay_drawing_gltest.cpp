// A creature name with a tier glow, drawn by the program's toolkit renderer and read back.
#include "app/windows/game_view_overlay_drawing.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/gl_context.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app::windows {
namespace {

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 80;

// The sum of the red channel around the name's row: the glow adds light there.
struct Frame {
  std::vector<std::uint8_t> pixels;
  long red_around(int x0, int y0, int x1, int y1) const {
    long sum = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) sum += pixels.at((static_cast<std::size_t>(y) * kWidth + x) * 4);
    }
    return sum;
  }
};

Frame draw_name(std::optional<std::uint32_t> tier_colour) {
  auto created = test::GpuTestContext::create();
  EXPECT_TRUE(created.has_value()) << created.error();
  if (!created) return {};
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
  ImGui::NewFrame();
  // Green name text (no red), so red light comes only from the glow.
  paint_creature_name(*ImGui::GetBackgroundDrawList(), nullptr, "Rat", ImVec2(100.0f, 50.0f), 0xFF00C000,
                      tier_colour, 1.0f);
  ImGui::Render();
  ImDrawData* data = ImGui::GetDrawData();
  renderer->prepare(*data);
  const gpu::Texture target = gpu.device.create_texture({
      .label = "name target",
      .size = {kWidth, kHeight, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  auto encoder = gpu.device.create_command_encoder({"name"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"name pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color{0.0, 0.0, 0.2, 1.0})}}}});
    renderer->render(pass, *data);
  }
  gpu.queue.submit(encoder.finish());
  Frame frame{test::read_texture(gpu.device, gpu.queue, target)};
  renderer.reset();
  ImGui::DestroyContext(imgui);
  return frame;
}

TEST(CreatureNameGl, ATierGlowAddsLightAroundTheName) {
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
