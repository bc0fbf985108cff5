// The trade window drawn by the program's toolkit renderer from a fixed state, read back from
// the GPU.
#include "app/commerce/trade_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <string>

#include "tests/support/gl_context.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kWidth = 480;
constexpr std::uint32_t kHeight = 320;

class Rects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    centres[std::string(label)] = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  }
  std::map<std::string, ImVec2> centres;
};

TEST(TradeWindowGl, SlotsShowTheirFillAndTheOfferedItemsPicture) {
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

  // A 2 × 2 item picture, opaque red.
  const gpu::Texture sprite = gpu.device.create_texture({
      .label = "item sprite",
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
  ui::ItemSpriteIndex plain;
  plain[3264] = ui::IconTexture{renderer->register_native_texture(sprite.create_view(), gpu::FilterMode::Nearest)};
  const ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();

  TradeState state;
  set_trade_offer(state, TradeSide::Own, "Arel", {net::SlotItem{3264, std::nullopt, 0}});
  Rects rects;
  // The first frame of a window that sizes itself to its contents is not shown.
  for (int frame = 0; frame < 2; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    show_trade_window(state, hud::ItemPictures{plain, patterns});
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  ImDrawData* data = ImGui::GetDrawData();
  renderer->prepare(*data);
  const gpu::Texture target = gpu.device.create_texture({
      .label = "trade target",
      .size = {kWidth, kHeight, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  auto encoder = gpu.device.create_command_encoder({"trade"});
  {
    gpu::RenderPass pass =
        encoder.begin_render_pass({"trade pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black())}}}});
    renderer->render(pass, *data);
  }
  gpu.queue.submit(encoder.finish());
  const std::vector<std::uint8_t> pixels = test::read_texture(gpu.device, gpu.queue, target);
  const auto pixel = [&](ImVec2 at) {
    const std::size_t i = (static_cast<std::size_t>(at.y) * kWidth + static_cast<std::size_t>(at.x)) * 4;
    return std::array<int, 3>{pixels.at(i), pixels.at(i + 1), pixels.at(i + 2)};
  };

  // The window opens with its top-left corner at the screen's centre.
  ASSERT_TRUE(rects.centres.contains("slot 1.4"));
  EXPECT_GT(rects.centres["slot 0.0"].x, kWidth / 2.0f);
  EXPECT_GT(rects.centres["slot 0.0"].y, kHeight / 2.0f);
  // An empty slot's fill, 0xff282828, and the offered item's picture over its slot.
  EXPECT_EQ(pixel(rects.centres["slot 1.4"]), (std::array<int, 3>{40, 40, 40}));
  EXPECT_EQ(pixel(rects.centres["slot 0.8"]), (std::array<int, 3>{40, 40, 40}));
  EXPECT_EQ(pixel(rects.centres["slot 0.0"]), (std::array<int, 3>{230, 0, 0}));

  renderer.reset();
  ImGui::DestroyContext(imgui);
}

}  // namespace
}  // namespace kavra::app
