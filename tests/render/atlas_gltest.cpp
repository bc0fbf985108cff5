// The atlas built on the GPU: page textures, samplers and the report of sprites left out.
#include "render/atlas.hpp"

#include <gtest/gtest.h>

#include "assets/sprite_sheet.hpp"
#include "tests/gpu/fixture.hpp"
#include "tests/support/spr_writer.hpp"

namespace kavra::render {
namespace {

using AtlasBuildTest = gpu::testing::GpuTest;

// A 2048 page halves eleven times before it reaches one pixel, hence 12 levels. With no sprites
// the frame cell takes the first place, and one cell is 32/2048 = 0.015625 of the page.
TEST_F(AtlasBuildTest, empty_sheet_gives_one_full_page_with_12_mip_levels) {
  const SpriteAtlas atlas = SpriteAtlas::build(atlas_grid(k_atlas_page_side), device, queue, assets::SpriteSheet{});
  ASSERT_EQ(atlas.pages.size(), 1u);
  const gpu::Texture& texture = atlas.texture;
  EXPECT_EQ(texture.label(), "kavra-render atlas");
  EXPECT_EQ(texture.size(), (gpu::Extent3d{2048, 2048, 1}));
  EXPECT_EQ(texture.mip_level_count(), 12u);
  EXPECT_EQ(texture.format(), gpu::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(texture.usage(), gpu::TextureUsage::TextureBinding);
  EXPECT_TRUE(atlas.view.is_array());
  EXPECT_EQ(atlas.view.mip_level_count(), 12u);
  EXPECT_EQ(atlas.pages[0].view.mip_level_count(), 12u);
  // The view of a page covers its single layer, while atlas.view spans the whole array.
  EXPECT_EQ(atlas.pages[0].view.base_array_layer(), 0u);
  EXPECT_EQ(atlas.pages[0].view.array_layer_count(), 1u);
  EXPECT_EQ(atlas.page_is_hd, (std::vector<std::uint8_t>{0}));
  // Sprite ids start at 1, so entry 0 is a default entry even on an empty sheet.
  EXPECT_EQ(atlas.entries, (std::vector<AtlasEntry>{AtlasEntry{}}));
  EXPECT_EQ(atlas.frame_cell, (AtlasEntry{{0.0f, 0.0f}, {0.015625f, 0.015625f}, 0}));
  EXPECT_EQ(atlas.sampler_nearest.label(), "kavra-render sprite sampler (nearest, for crisp pixel art)");
  EXPECT_EQ(atlas.sampler_hd.label(), "kavra-render sprite sampler (nearest up, trilinear down: half-size HD pages)");
  EXPECT_TRUE(atlas.faults.empty());
}

TEST_F(AtlasBuildTest, the_texture_has_one_layer_for_each_page_the_sprites_need_and_no_more) {
  struct Case {
    std::size_t sprites;
    std::uint32_t layers;
  };
  // 64-pixel pages hold 4 cells, one of them the frame cell's.
  for (const Case c : {Case{0, 1}, Case{3, 1}, Case{4, 2}, Case{7, 2}, Case{8, 3}}) {
    // Three sprites and the frame cell fill one page exactly; the fourth sprite pushes the frame
    // cell onto a second layer.
    assets::SpriteSheet sheet;
    if (c.sprites > 0) {
      ASSERT_TRUE(sheet.append_sprites(std::vector<assets::SpritePixels>(c.sprites, assets::SpritePixels{})));
    }
    const SpriteAtlas atlas = SpriteAtlas::build(atlas_grid(64), device, queue, sheet);
    EXPECT_EQ(atlas.texture.size().depth_or_array_layers, c.layers) << c.sprites << " sprites";
    EXPECT_EQ(atlas.pages.size(), c.layers) << c.sprites << " sprites";
  }
}

TEST_F(AtlasBuildTest, every_sprite_that_fails_to_decode_is_reported_once_in_id_order) {
  test::SprWriter writer;
  writer.add_pixels(assets::SpritePixels{});
  writer.add_offset(0x00FFFFFF);
  writer.add_empty();
  writer.add_data({0, 0, 0, 200, 0});  // says 200 bytes of runs, has none
  auto sheet = assets::parse_spr(writer.bytes());
  ASSERT_TRUE(sheet.has_value());
  // Sprite 3 is empty and decodes without trouble. Its fault comes from the picture, which has 16
  // bytes where the smallest class, 64 pixels a side, needs 64 × 64 × 4 = 16,384.
  sheet->set_hi_res_image(3, std::vector<std::uint8_t>(16, 0));
  const SpriteAtlas atlas = SpriteAtlas::build(atlas_grid(128), device, queue, *sheet);
  // The short picture and the two decoding failures are found in different ways, yet the list is
  // sorted by id and names each sprite once.
  ASSERT_EQ(atlas.faults.size(), 3u);
  EXPECT_EQ(atlas.faults[0].sprite_id, 2);
  EXPECT_EQ(atlas.faults[1].sprite_id, 3);  // the too-short picture
  EXPECT_EQ(atlas.faults[2].sprite_id, 4);
  // Every sprite keeps an entry.
  EXPECT_EQ(atlas.entries.size(), 5u);
  // Sprite 4 is cell 3 of a row of four, so u is 3 × 32 / 128.
  EXPECT_EQ(atlas.entries[4].uv_offset, (std::array<float, 2>{0.75f, 0.0f}));
}

}  // namespace
}  // namespace kavra::render
