// The lootbox window at the end of its roll, drawn by the program's toolkit renderer and read back
// from the GPU.
#include "app/commerce/lootbox_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <optional>

#include "tests/support/gl_context.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 400;

TEST(LootboxWindowGl, TheRollEndsWithTheWonCardItsOffsetLeftOfTheMarker) {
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

  // The prize's picture: 2 × 2 opaque red.
  const gpu::Texture sprite = gpu.device.create_texture({
      .label = "prize sprite",
      .size = {2, 2, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  std::vector<std::uint8_t> texels(2 * 2 * 4, 0);
  for (std::size_t at = 0; at < texels.size(); at += 4) {
    texels[at] = 230;
    texels[at + 3] = 255;
  }
  gpu.queue.write_texture({.texture = sprite, .mip_level = 0, .origin = {}, .aspect = gpu::TextureAspect::All}, texels,
                          {}, {2, 2, 1});
  const ui::IconTexture red{renderer->register_native_texture(sprite.create_view(), gpu::FilterMode::Nearest)};
  const ItemIconLookup icons = [&](std::uint16_t item_id) {
    return item_id == 2400 ? std::optional<ui::IconTexture>(red) : std::nullopt;
  };

  LootboxOpening opening = start_lootbox_opening(
      net::LootboxRoll{.title = "Gilded box",
                       .reel = {{3031, 0, "Gold coin"}, {2400, 0, "Magic sword"}, {3043, 0, "Crystal coin"}},
                       .prize = 1,
                       .text = ""},
      std::chrono::system_clock::time_point{});
  opening.reel_offset = 40.0f;
  opening.skipped = true;
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    EXPECT_TRUE(show_lootbox_window(opening, icons));
    ImGui::Render();
  }
  ImDrawData* data = ImGui::GetDrawData();
  renderer->prepare(*data);
  const gpu::Texture target = gpu.device.create_texture({
      .label = "lootbox target",
      .size = {kWidth, kHeight, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  auto encoder = gpu.device.create_command_encoder({"lootbox"});
  {
    gpu::RenderPass pass =
        encoder.begin_render_pass({"lootbox pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black())}}}});
    renderer->render(pass, *data);
  }
  gpu.queue.submit(encoder.finish());
  const std::vector<std::uint8_t> pixels = test::read_texture(gpu.device, gpu.queue, target);
  const auto pixel = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{pixels.at(i), pixels.at(i + 1), pixels.at(i + 2)};
  };
  constexpr std::array<int, 3> kGold{0xd9, 0xb2, 0x4a};

  // The window is centred: (20, 35) to (780, 365); the reel from (40, 97) to (760, 209), its
  // marker at x = 400. The won card stops centred 40 points left of it, at x = 360.
  EXPECT_EQ(pixel(400, 120), kGold);                                  // the marker line
  EXPECT_EQ(pixel(360, 149), (std::array<int, 3>{230, 0, 0}));        // the prize's picture
  EXPECT_EQ(pixel(394, 149), (std::array<int, 3>{0x23, 0x23, 0x23})); // the card beside it
  EXPECT_EQ(pixel(403, 153), kGold);                                  // the won card's border
  EXPECT_EQ(pixel(316, 153), kGold);
  EXPECT_EQ(pixel(262, 149), (std::array<int, 3>{0x23, 0x23, 0x23})); // the card before it
  EXPECT_EQ(pixel(262, 200), (std::array<int, 3>{0x16, 0x16, 0x16})); // the reel below the cards

  renderer.reset();
  ImGui::DestroyContext(imgui);
}

}  // namespace
}  // namespace kavra::app
