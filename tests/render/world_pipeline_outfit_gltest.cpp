// The world pipeline's outfits drawn into small targets and read back: the GPU recolouring against
// its CPU twin, outfits without a mask, whole-list drawing, and sprites and outfits of one list
// drawn in list order by one draw.
#include "render/world_pipeline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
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

constexpr std::uint32_t k_side = 32;

SpritePixels solid(std::array<std::uint8_t, 4> c) {
  SpritePixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(c.begin(), c.end(), pixels.begin() + i);
  return pixels;
}

// Opaque base: a shaded gradient, so that every brightness from dark to light is recoloured.
SpritePixels shaded_base() {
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

class WorldPipelineOutfits : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure()) return;
    camera_layout = camera_bind_group_layout(device);
    camera = Camera::create(device, camera_layout);
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  }

  void use_sprites(std::vector<SpritePixels> pictures) {
    SpriteSheet sheet;
    ASSERT_TRUE(sheet.append_sprites(std::move(pictures)).has_value());
    atlas = SpriteAtlas::build(atlas_grid(128), device, queue, sheet);
    pipeline->set_atlas(device, atlas);
  }

  // World (0, 0) at the top-left corner of a cleared 32x32 target, one target pixel per unit.
  std::vector<std::uint8_t> draw(const std::vector<WorldInstance>& list) {
    camera.viewport = {static_cast<float>(k_side), static_cast<float>(k_side)};
    camera.zoom = 1.0f;
    camera.position = {k_side * 0.5f, k_side * 0.5f};
    camera.write(queue);
    const gpu::Texture target = make_target(k_side, k_side);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"outfit test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      pipeline->prepare_and_draw(device, queue, pass, camera, list);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  WorldInstance instance(std::uint16_t base, std::optional<std::uint16_t> mask, std::uint32_t colours,
                         std::array<float, 4> tint = {1, 1, 1, 1}) const {
    const AtlasEntry& b = atlas.entries.at(base);
    WorldInstance out;
    out.kind = InstanceKind::Outfit;
    out.world_pos = {0.0f, 0.0f};
    out.uv_offset = b.uv_offset;
    out.uv_size = b.uv_size;
    if (mask) {
      const AtlasEntry& m = atlas.entries.at(*mask);
      out.mask_uv_offset = m.uv_offset;
      out.mask_uv_size = m.uv_size;
    } else {
      out.mask_uv_offset = b.uv_offset;
      out.mask_uv_size = {0.0f, 0.0f};
    }
    out.colours = colours;
    out.tint = tint;
    out.page = b.page;
    return out;
  }

  static void expect_close(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int tolerance) {
    ASSERT_EQ(got.size(), want.size());
    int off = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (std::abs(int{got[i]} - int{want[i]}) > tolerance) {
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
  std::optional<WorldPipeline> pipeline;
  SpriteAtlas atlas;
};

TEST_F(WorldPipelineOutfits, recoloured_quad_matches_the_cpu_twin_within_one) {
  const SpritePixels base = shaded_base();
  const SpritePixels mask = banded_mask();
  use_sprites({base, mask});
  for (const std::uint32_t colours : {outfit_colour_word(94, 79, 85, 88), outfit_colour_word(0, 0, 0, 0),
                                      outfit_colour_word(19, 132, 57, 110), outfit_colour_word(7, 200, 44, 121)}) {
    SCOPED_TRACE(colours);
    const auto gpu_pixels = draw({instance(1, 2, colours)});
    const auto cpu_pixels = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), colours);
    expect_close(gpu_pixels, cpu_pixels, 1);
  }
}

TEST_F(WorldPipelineOutfits, zero_size_mask_draws_the_base_times_the_tint) {
  const SpritePixels base = solid({200, 100, 50, 255});
  // The mask cell right where mask_uv_offset points is red: it must not be used.
  use_sprites({base, solid({255, 0, 0, 255})});
  WorldInstance plain = instance(1, std::nullopt, outfit_colour_word(94, 94, 94, 94), {0.5f, 1.0f, 1.0f, 1.0f});
  plain.mask_uv_offset = atlas.entries.at(2).uv_offset;
  const auto pixels = draw({plain});
  const auto p = pixel(pixels, k_side, 10, 10);
  EXPECT_NEAR(p[0], 100, 1);
  EXPECT_NEAR(p[1], 100, 1);
  EXPECT_NEAR(p[2], 50, 1);
  EXPECT_EQ(p[3], 255);
}

TEST_F(WorldPipelineOutfits, straight_alpha_blending_of_a_translucent_tint) {
  use_sprites({solid({200, 100, 50, 255})});
  const auto pixels = draw({instance(1, std::nullopt, 0, {1.0f, 1.0f, 1.0f, 0.5f})});
  // Over a transparent target: colour × alpha, alpha × 1.
  const auto p = pixel(pixels, k_side, 3, 3);
  EXPECT_NEAR(p[0], 100, 1);
  EXPECT_NEAR(p[1], 50, 1);
  EXPECT_NEAR(p[2], 25, 1);
  EXPECT_NEAR(p[3], 128, 1);
}

TEST_F(WorldPipelineOutfits, prepare_and_draw_draws_the_whole_list_and_grows_the_buffer_only) {
  use_sprites({solid({0, 255, 0, 255})});
  WorldInstance left = instance(1, std::nullopt, 0);
  left.world_pos = {-16.0f, 0.0f};
  WorldInstance right = instance(1, std::nullopt, 0);
  right.world_pos = {16.0f, 0.0f};
  const std::uint64_t draws_before = device.draw_call_count();
  const auto both = draw({left, right});
  EXPECT_EQ(device.draw_call_count() - draws_before, 1u);
  EXPECT_EQ(pixel(both, k_side, 2, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(both, k_side, 30, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pipeline->capacity(), 2u);
  const auto one = draw({right});
  EXPECT_EQ(pixel(one, k_side, 2, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pipeline->capacity(), 2u);
}

TEST_F(WorldPipelineOutfits, an_outfit_of_a_later_page_is_read_from_its_layer) {
  // 128-pixel pages hold 16 cells: sprite 18 lies on page 1, at the place sprite 2 has on page 0.
  std::vector<SpritePixels> pictures(18, solid({255, 0, 0, 255}));
  pictures[17] = solid({0, 0, 255, 255});
  use_sprites(std::move(pictures));
  ASSERT_EQ(atlas.entries[18].page, 1u);
  ASSERT_EQ(atlas.entries[18].uv_offset, atlas.entries[2].uv_offset);
  const auto pixels = draw({instance(18, std::nullopt, 0)});
  EXPECT_EQ(pixel(pixels, k_side, 16, 16), (std::vector<int>{0, 0, 255, 255}));
}

// Sprite 1 is red, sprite 2 green, sprite 3 blue; each is drawn as a plain sprite or as an outfit
// without a mask. Each case draws its list, every instance over the whole target, with one draw.
struct OrderCase {
  const char* name;
  std::vector<std::pair<InstanceKind, std::uint16_t>> list;  // each over the whole target
  std::array<int, 4> expected;                               // at (16, 16)
};

class WorldPipelineOrder : public WorldPipelineOutfits, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(WorldPipelineOrder, later_instances_cover_earlier_ones_whatever_their_kind) {
  const OrderCase& c = GetParam();
  use_sprites({solid({255, 0, 0, 255}), solid({0, 255, 0, 255}), solid({0, 0, 255, 255})});
  std::vector<WorldInstance> list;
  for (const auto& [kind, sprite] : c.list) {
    if (kind == InstanceKind::Outfit) {
      list.push_back(instance(sprite, std::nullopt, 0));
    } else {
      const AtlasEntry& e = atlas.entries.at(sprite);
      list.push_back({{0, 0}, e.uv_offset, e.uv_size, {1, 1, 1, 1}, e.page});
    }
  }
  const std::uint64_t draws_before = device.draw_call_count();
  const auto pixels = draw(list);
  EXPECT_EQ(device.draw_call_count() - draws_before, 1u);
  EXPECT_EQ(pixel(pixels, k_side, 16, 16), (std::vector<int>(c.expected.begin(), c.expected.end())));
}

const OrderCase k_order_cases[] = {
    {"outfit_over_a_sprite", {{InstanceKind::Sprite, 1}, {InstanceKind::Outfit, 2}}, {0, 255, 0, 255}},
    {"sprite_over_an_outfit", {{InstanceKind::Outfit, 2}, {InstanceKind::Sprite, 1}}, {255, 0, 0, 255}},
    {"sprite_outfit_sprite",
     {{InstanceKind::Sprite, 3}, {InstanceKind::Outfit, 2}, {InstanceKind::Sprite, 1}},
     {255, 0, 0, 255}},
    {"outfit_sprite_outfit",
     {{InstanceKind::Outfit, 2}, {InstanceKind::Sprite, 3}, {InstanceKind::Outfit, 1}},
     {255, 0, 0, 255}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WorldPipelineOrder, ::testing::ValuesIn(k_order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldPipelineOutfits, a_masked_outfit_between_two_translucent_sprites_blends_like_separate_draws) {
  // Half-transparent grey sprites below and above a recoloured outfit: the result is the outfit's
  // CPU twin, covered by the upper sprite at half opacity.
  const SpritePixels base = shaded_base();
  const SpritePixels mask = banded_mask();
  use_sprites({base, mask, solid({0, 0, 0, 255})});
  const std::uint32_t colours = outfit_colour_word(94, 79, 85, 88);
  const AtlasEntry& black = atlas.entries.at(3);
  const WorldInstance shade{{0, 0}, black.uv_offset, black.uv_size, {1, 1, 1, 0.5f}, black.page};
  const auto pixels = draw({shade, instance(1, 2, colours), shade});
  const auto twin = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), colours);
  std::vector<std::uint8_t> expected(twin.size());
  for (std::size_t i = 0; i < twin.size(); i += 4) {
    // The base is opaque, so the outfit hides the lower sprite; the upper one halves the colour.
    for (std::size_t k = 0; k < 3; ++k) expected[i + k] = static_cast<std::uint8_t>(std::lround(twin[i + k] * 0.5));
    expected[i + 3] = 255;
  }
  expect_close(pixels, expected, 2);
}

TEST_F(WorldPipelineOutfits, drawing_past_the_instance_buffer_is_a_broken_invariant) {
  use_sprites({solid({0, 255, 0, 255})});
  const gpu::Texture target = make_target(k_side, k_side);
  auto encoder = device.create_command_encoder();
  gpu::RenderPass pass = encoder.begin_render_pass(
      {"outfit test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
  EXPECT_DEATH(pipeline->draw(pass, camera, {0, 1}), "the instance buffer holds 0");
}

}  // namespace
}  // namespace kavra::render
