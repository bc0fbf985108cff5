// An item slot drawn by the program's toolkit renderer, read back from the GPU.
#include "app/hud/item_slot.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>

#include "assets/custom_merge.hpp"
#include "tests/support/toolkit_gl.hpp"

namespace kavra::app::hud {
namespace {

constexpr std::uint32_t kSize = 96;

int channel(const std::vector<std::uint8_t>& pixels, int x, int y, int c) {
  return pixels.at((static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4 +
                   static_cast<std::size_t>(c));
}

class ItemSlotGl : public test::ToolkitGlTest {};

TEST_F(ItemSlotGl, the_rarity_frame_shows_at_the_slot_edge_around_the_picture) {
  ASSERT_NO_FATAL_FAILURE(start(kSize, kSize));

  // A 4 x 4 item picture: transparent border, opaque blue inside (as sprites leave their edges clear).
  const gpu::Texture sprite = gpu->device.create_texture({
      .label = "item sprite",
      .size = {4, 4, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  std::vector<std::uint8_t> texels(4 * 4 * 4, 0);
  for (int y = 1; y < 3; ++y) {
    for (int x = 1; x < 3; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 4 + x) * 4;
      texels[at + 2] = 220;
      texels[at + 3] = 255;
    }
  }
  gpu->queue.write_texture({.texture = sprite, .mip_level = 0, .origin = {}, .aspect = gpu::TextureAspect::All}, texels,
                           {}, {4, 4, 1});
  ui::ItemSpriteIndex plain;
  plain[3264] = ui::IconTexture{renderer->register_native_texture(sprite.create_view(), gpu::FilterMode::Nearest)};
  const ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();

  // A rarity-4 item in the slot (20, 20)-(60, 60); each picture texel covers 10 points.
  ImGui::NewFrame();
  draw_item_slot(*ImGui::GetBackgroundDrawList(), ItemPictures{plain, patterns}, ImVec2(20, 20), ImVec2(60, 60),
                 SlotItem{false, 0, 3264, false, false, 4}, std::nullopt, false);
  ImGui::Render();
  const std::vector<std::uint8_t> pixels = render_frame();

  // The outline in the full rarity colour (242, 140, 51) on the slot's edge, on all four sides.
  const std::pair<int, int> edges[] = {{20, 40}, {59, 40}, {40, 20}, {40, 59}};
  const int orange[] = {242, 140, 51};
  for (const auto& [x, y] : edges) {
    for (int c = 0; c < 3; ++c)
      EXPECT_LE(std::abs(channel(pixels, x, y, c) - orange[c]), 12) << x << "," << y << " c" << c;
  }
  // Inside the edge the 18 % fill over black; in the middle the picture.
  const int fill[] = {44, 25, 9};
  for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(channel(pixels, 25, 40, c) - fill[c]), 2) << "fill c" << c;
  EXPECT_EQ(channel(pixels, 40, 40, 0), 0);
  EXPECT_EQ(channel(pixels, 40, 40, 2), 220);
  // Outside the slot nothing was drawn.
  EXPECT_EQ(channel(pixels, 10, 40, 0), 0);
}

TEST_F(ItemSlotGl, the_packs_display_scale_shrinks_the_picture) {
  ASSERT_NO_FATAL_FAILURE(start(kSize, kSize));
  // A fully opaque 1 x 1 blue picture for item 3265, which the pack draws at half size.
  const gpu::Texture sprite = gpu->device.create_texture({
      .label = "item sprite",
      .size = {1, 1, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  const std::vector<std::uint8_t> texel = {0, 0, 220, 255};
  gpu->queue.write_texture({.texture = sprite, .mip_level = 0, .origin = {}, .aspect = gpu::TextureAspect::All}, texel,
                           {}, {1, 1, 1});
  ASSERT_TRUE(assets::offer_custom_display_scales({{3265, 0.5f}}));
  ui::ItemSpriteIndex plain;
  plain[3265] = ui::IconTexture{renderer->register_native_texture(sprite.create_view(), gpu::FilterMode::Nearest)};
  const ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();

  ImGui::NewFrame();
  draw_item_slot(*ImGui::GetBackgroundDrawList(), ItemPictures{plain, patterns}, ImVec2(20, 20), ImVec2(60, 60),
                 SlotItem{false, 0, 3265, false, false, 0}, std::nullopt, false);
  ImGui::Render();
  const std::vector<std::uint8_t> pixels = render_frame();
  EXPECT_EQ(channel(pixels, 40, 40, 2), 220) << "the middle shows the picture";
  EXPECT_EQ(channel(pixels, 32, 40, 2), 220) << "inside the half-size square";
  EXPECT_EQ(channel(pixels, 25, 40, 2), 0) << "the slot's edge stays empty";
  EXPECT_EQ(channel(pixels, 40, 57, 2), 0);
}

}  // namespace
}  // namespace kavra::app::hud
