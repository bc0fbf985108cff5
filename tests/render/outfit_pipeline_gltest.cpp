// The outfit pipeline drawn into small targets and read back: the GPU recolouring against its
// CPU twin, outfits without a mask, and whole-list drawing.
#include "render/outfit_pipeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "assets/sprite_sheet.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/outfit_icon.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

using assets::SpritePixels;
using assets::SpriteSheet;

// Side of a sprite and of the render target alike. A sprite drawn at (0, 0) thus fills the target
// pixel for pixel, and the bytes read back line up with those recolour_outfit_rgba returns.
constexpr std::uint32_t k_side = 32;

SpritePixels solid(std::array<std::uint8_t, 4> c) {
  SpritePixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(c.begin(), c.end(), pixels.begin() + i);
  return pixels;
}

// Opaque base: a shaded gradient, so that every brightness from dark to light is recoloured.
SpritePixels shaded_base() {
  // At x = 31 and y = 31 the products reach 248 and blue falls to 131, so no cast wraps and
  // neighbouring pixels differ. A shifted or mirrored quad therefore shows in the comparison.
  SpritePixels pixels{};
  for (std::size_t y = 0; y < k_side; ++y) {
    for (std::size_t x = 0; x < k_side; ++x) {
      const std::size_t at = (y * k_side + x) * 4;
      pixels[at] = static_cast<std::uint8_t>(x * 8);
      pixels[at + 1] = static_cast<std::uint8_t>(y * 8);
      pixels[at + 2] = static_cast<std::uint8_t>(255 - x * 4);
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

// A mask of bands, row by row: red, yellow, green, blue, grey, a hue between red and yellow,
// half-transparent red, nearly transparent yellow (alpha below 0.01) and nothing at all.
SpritePixels banded_mask() {
  const std::array<std::array<std::uint8_t, 4>, 9> bands = {{
      {255, 0, 0, 255},
      {255, 255, 0, 255},
      {0, 255, 0, 255},
      {0, 0, 255, 255},
      {128, 128, 128, 255},
      {255, 128, 0, 255},
      {255, 0, 0, 128},
      {255, 255, 0, 2},
      {0, 0, 0, 0},
  }};
  SpritePixels pixels{};
  for (std::size_t y = 0; y < k_side; ++y) {
    const auto& c = bands[(y / 4) % bands.size()];
    for (std::size_t x = 0; x < k_side; ++x) std::copy(c.begin(), c.end(), pixels.begin() + (y * k_side + x) * 4);
  }
  return pixels;
}

// Fixture for drawing sprites through the pipeline. A test calls use_sprites() first, because
// instance() looks up the atlas entries it builds, then passes the instances to draw().
class OutfitPipelineTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone. Without this check the
    // lines below would go on with a device that may not exist.
    if (HasFatalFailure()) return;
    camera_layout = camera_bind_group_layout(device);
    camera = Camera::create(device, camera_layout);
    // Camera and pipeline are built from the same layout object, which lets the camera's bind
    // group fit the pipeline.
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  }

  void use_sprites(std::vector<SpritePixels> pictures) {
    SpriteSheet sheet;
    // Sprite ids start at 1, so pictures[0] becomes sprite 1. A failed assertion leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(sheet.append_sprites(std::move(pictures)).has_value());
    // Pages of 128 pixels hold 4 × 4 sprites, few enough for a test to reach a second page.
    atlas = SpriteAtlas::build(atlas_grid(128), device, queue, sheet);
    pipeline->set_atlas(device, atlas);
  }

  // World (0, 0) at the top-left corner of a cleared 32x32 target, one target pixel per unit.
  std::vector<std::uint8_t> draw(const std::vector<OutfitInstance>& list) {
    camera.viewport = {static_cast<float>(k_side), static_cast<float>(k_side)};
    camera.zoom = 1.0f;
    // The position is the centre of the view: with a 32-pixel viewport at zoom 1, a centre of (16,
    // 16) puts world (0, 0) in the top-left corner.
    camera.position = {k_side * 0.5f, k_side * 0.5f};
    // Uploads the three values set above, so it has to follow them.
    camera.write(queue);
    const gpu::Texture target = make_target(k_side, k_side);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"outfit test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      // Uploads the list and records its draw in one call, so a test needs no separate step to
      // size the instance buffer.
      pipeline->prepare_and_draw(device, queue, pass, camera, list);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  OutfitInstance instance(std::uint16_t base, std::optional<std::uint16_t> mask, std::uint32_t colours,
                          std::array<float, 4> tint = {1, 1, 1, 1}) const {
    // at() throws for an id the atlas lacks, which ends the test with an error instead of drawing
    // an arbitrary cell.
    const AtlasEntry& b = atlas.entries.at(base);
    OutfitInstance out;
    out.world_pos = {0.0f, 0.0f};
    out.base_uv_offset = b.uv_offset;
    out.base_uv_size = b.uv_size;
    if (mask) {
      const AtlasEntry& m = atlas.entries.at(*mask);
      out.mask_uv_offset = m.uv_offset;
      out.mask_uv_size = m.uv_size;
    } else {
      out.mask_uv_offset = b.uv_offset;
      // A mask size of zero is what marks an outfit without a mask. The offset is still filled in,
      // but has no effect then.
      out.mask_uv_size = {0.0f, 0.0f};
    }
    const OutfitHsv hsv = outfit_colours_hsv(colours);
    out.head_hsv = hsv.head;
    out.body_hsv = hsv.body;
    out.legs_hsv = hsv.legs;
    out.feet_hsv = hsv.feet;
    out.tint = tint;
    // One page serves the whole instance and it is the base's, so a test's mask must lie on the
    // same page as its base.
    out.page = b.page;
    return out;
  }

  static void expect_close(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int tolerance) {
    // The loop indexes both vectors by the same i, so unequal lengths have to stop the function
    // here.
    ASSERT_EQ(got.size(), want.size());
    int off = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::abs(int{got[i]} - int{want[i]}) > tolerance) {
        // Only the first five differences are printed, but all are counted. A wholly wrong picture
        // of 4096 bytes stays readable in the log and still fails with its full count below.
        if (++off <= 5) {
          ADD_FAILURE() << "pixel (" << (i / 4) % k_side << ", " << (i / 4) / k_side << ") channel " << i % 4
                        << ": GPU " << int{got[i]} << ", CPU " << int{want[i]};
        }
      }
    }
    EXPECT_EQ(off, 0) << "bytes beyond ±" << tolerance;
  }

  gpu::BindGroupLayout camera_layout;
  Camera camera;
  // Optional because it can be built only once SetUp has a device.
  std::optional<OutfitPipeline> pipeline;
  SpriteAtlas atlas;
};

TEST_F(OutfitPipelineTest, recoloured_quad_matches_the_cpu_twin_within_one) {
  const SpritePixels base = shaded_base();
  const SpritePixels mask = banded_mask();
  use_sprites({base, mask});
  // The words cover ordinary entries, white (0), the last index 132 and an index above it (200),
  // so both sides must clamp in the same way.
  for (const std::uint32_t colours : {outfit_colour_word(94, 79, 85, 88), outfit_colour_word(0, 0, 0, 0),
                                      outfit_colour_word(19, 132, 57, 110), outfit_colour_word(7, 200, 44, 121)}) {
    SCOPED_TRACE(colours);
    const auto gpu_pixels = draw({instance(1, 2, colours)});
    const auto cpu_pixels = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), colours);
    // One step of tolerance leaves room for the GPU and the CPU to round the same colour to
    // different neighbouring bytes.
    expect_close(gpu_pixels, cpu_pixels, 1);
  }
}

TEST_F(OutfitPipelineTest, zero_size_mask_draws_the_base_times_the_tint) {
  const SpritePixels base = solid({200, 100, 50, 255});
  // The mask cell right where mask_uv_offset points is red: it must not be used.
  use_sprites({base, solid({255, 0, 0, 255})});
  // The tint halves red alone: 200 × 0.5 = 100, while green and blue keep the base's 100 and 50.
  // The red outfit colours would show if any recolouring took place.
  OutfitInstance plain = instance(1, std::nullopt, outfit_colour_word(94, 94, 94, 94), {0.5f, 1.0f, 1.0f, 1.0f});
  plain.mask_uv_offset = atlas.entries.at(2).uv_offset;
  const auto pixels = draw({plain});
  const auto p = pixel(pixels, k_side, 10, 10);
  EXPECT_NEAR(p[0], 100, 1);
  EXPECT_NEAR(p[1], 100, 1);
  EXPECT_NEAR(p[2], 50, 1);
  EXPECT_EQ(p[3], 255);
}

TEST_F(OutfitPipelineTest, straight_alpha_blending_of_a_translucent_tint) {
  use_sprites({solid({200, 100, 50, 255})});
  // The word 0 means white and is not used without a mask; the alpha of 0.5 comes from the tint.
  const auto pixels = draw({instance(1, std::nullopt, 0, {1.0f, 1.0f, 1.0f, 0.5f})});
  // Over a transparent target: colour × alpha, alpha × 1.
  const auto p = pixel(pixels, k_side, 3, 3);
  EXPECT_NEAR(p[0], 100, 1);
  EXPECT_NEAR(p[1], 50, 1);
  EXPECT_NEAR(p[2], 25, 1);
  // 0.5 × 255 is about 128. Had alpha been multiplied by itself, as colour is by alpha, it would
  // come out near 64.
  EXPECT_NEAR(p[3], 128, 1);
}

TEST_F(OutfitPipelineTest, prepare_and_draw_draws_the_whole_list_and_grows_the_buffer_only) {
  use_sprites({solid({0, 255, 0, 255})});
  OutfitInstance left = instance(1, std::nullopt, 0);
  // The quads span x from -16 to 16 and from 16 to 48. Each fills one half of the target, and the
  // pixels at x = 2 and x = 30 tell them apart.
  left.world_pos = {-16.0f, 0.0f};
  OutfitInstance right = instance(1, std::nullopt, 0);
  right.world_pos = {16.0f, 0.0f};
  const std::uint64_t draws_before = device.draw_call_count();
  const auto both = draw({left, right});
  // The device's counter keeps running, hence the difference. Two outfits must go out in one
  // instanced draw call.
  EXPECT_EQ(device.draw_call_count() - draws_before, 1u);
  EXPECT_EQ(pixel(both, k_side, 2, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(both, k_side, 30, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pipeline->capacity(), 2u);
  const auto one = draw({right});
  // The buffer still has room for two after the longer list. The empty left half shows that the
  // draw covers just the current list and not the instance left from before.
  EXPECT_EQ(pixel(one, k_side, 2, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pipeline->capacity(), 2u);
}

TEST_F(OutfitPipelineTest, an_outfit_of_a_later_page_is_read_from_its_layer) {
  // 128-pixel pages hold 16 cells: sprite 18 lies on page 1, at the place sprite 2 has on page 0.
  std::vector<SpritePixels> pictures(18, solid({255, 0, 0, 255}));
  // Index 17 is sprite 18, as ids start at 1. It is the only blue picture, so reading the wrong
  // layer would give sprite 2's red.
  pictures[17] = solid({0, 0, 255, 255});
  use_sprites(std::move(pictures));
  ASSERT_EQ(atlas.entries[18].page, 1u);
  // Equal offsets are the point of the test: with the same coordinates on both pages, nothing but
  // the page number can lead to the blue picture.
  ASSERT_EQ(atlas.entries[18].uv_offset, atlas.entries[2].uv_offset);
  const auto pixels = draw({instance(18, std::nullopt, 0)});
  EXPECT_EQ(pixel(pixels, k_side, 16, 16), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(OutfitPipelineTest, drawing_past_the_instance_buffer_is_a_broken_invariant) {
  use_sprites({solid({0, 255, 0, 255})});
  const gpu::Texture target = make_target(k_side, k_side);
  auto encoder = device.create_command_encoder();
  gpu::RenderPass pass = encoder.begin_render_pass(
      {"outfit test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
  // Nothing was prepared, so the buffer has room for 0 instances while the range asks for one.
  // draw() must refuse it instead of growing the buffer, which is left to prepare_and_draw.
  EXPECT_DEATH(pipeline->draw(pass, camera, {0, 1}), "the instance buffer holds 0");
}

}  // namespace
}  // namespace kavra::render
