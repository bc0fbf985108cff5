// The world pipeline's plain sprites drawn into small targets and read back: tint, silhouette, premultiplied
// texels, cell edges under linear filtering, camera placement, ranges across pages and the
// instance buffer.
#include "render/world_pipeline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/sprite_sheet.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

using assets::SpritePixels;
using assets::SpriteSheet;

// Draws plain sprites through the world pipeline into offscreen targets and compares the bytes
// read back with colours worked out by hand. Pictures go into a sheet, the sheet becomes an atlas,
// and the atlas is handed to the pipeline. After that, instances are built from the atlas entries
// and draw() uploads them, records one pass and returns the pixels. The fixture's atlas is shared
// state: it has to be set before instance() looks up an entry in it, and the pipeline refuses to
// draw without it. Some tests alter the sheet or the samplers on the way to provoke one particular
// path.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Colours are given with straight alpha, four bytes to a pixel; the premultiplied values that the
// tests expect arise later, on the way to the target.
SpritePixels solid(Rgba c) {
  SpritePixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = c.r;
    pixels[i + 1] = c.g;
    pixels[i + 2] = c.b;
    pixels[i + 3] = c.a;
  }
  return pixels;
}

// `inside` on the top-left 16x16 quarter, `outside` elsewhere.
SpritePixels quartered(Rgba inside, Rgba outside) {
  SpritePixels pixels = solid(outside);
  for (std::size_t y = 0; y < 16; ++y) {
    for (std::size_t x = 0; x < 16; ++x) {
      // Rows are 32 pixels of four bytes, so the last pixel of the quarter, (15, 15), starts at
      // byte (15 * 32 + 15) * 4 = 1980.
      const std::size_t at = (y * 32 + x) * 4;
      pixels[at] = inside.r;
      pixels[at + 1] = inside.g;
      pixels[at + 2] = inside.b;
      pixels[at + 3] = inside.a;
    }
  }
  return pixels;
}

// A sheet whose sprites 1, 2, ... are the given pictures (appended sprites may be translucent).
SpriteSheet sheet_of(std::vector<SpritePixels> pictures) {
  SpriteSheet sheet;
  if (!pictures.empty()) {
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. The first
    // picture gets id 1, so the picture at index i is sprite i + 1.
    EXPECT_TRUE(sheet.append_sprites(std::move(pictures)).has_value());
  }
  return sheet;
}

// The position is the sprite's top-left corner in world units. An id without an atlas entry makes
// at() throw instead of reading past the end. The page must come from the same entry as the
// texture coordinates, because sprites on different pages can share the same coordinates.
WorldInstance instance(const SpriteAtlas& atlas, std::uint16_t id, float x, float y,
                       std::array<float, 4> tint = {1.0f, 1.0f, 1.0f, 1.0f}) {
  const AtlasEntry& e = atlas.entries.at(id);
  return {{x, y}, e.uv_offset, e.uv_size, tint, e.page};
}

class WorldPipelineTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so without this check
    // the lines below would go on with a device that may not exist.
    if (HasFatalFailure()) return;
    // One layout serves both the camera's bind group and the pipeline; a bind group has to match
    // the layout its pipeline was made with.
    camera_layout = camera_bind_group_layout(device);
    camera = Camera::create(device, camera_layout);
    // A format without sRGB encoding keeps the arithmetic linear: 200 at half strength reads back
    // as 100.
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  }

  // The atlas is kept in the fixture as well as given to the pipeline, since instance() reads its
  // entries. Changes to a built atlas, such as another sampler, belong before this call.
  void use_atlas(SpriteAtlas built) {
    atlas = std::move(built);
    pipeline->set_atlas(device, atlas);
  }

  // Draws the ranges of a list into a cleared width × height target at `zoom`, world (0, 0) at
  // the target's top-left corner, and reads it back.
  std::vector<std::uint8_t> draw(const std::vector<WorldInstance>& list, const std::vector<InstanceRange>& ranges,
                                 std::uint32_t width, std::uint32_t height, float zoom = 1.0f,
                                 std::array<float, 2> origin = {0.0f, 0.0f}) {
    camera.viewport = {static_cast<float>(width), static_cast<float>(height)};
    camera.zoom = zoom;
    // The camera position is the centre of the view, so half the visible world size is added to
    // the wanted corner. A 96-pixel target at zoom 2 shows 48 units, which puts the centre 24
    // units from the origin.
    camera.position = {origin[0] + width * 0.5f / zoom, origin[1] + height * 0.5f / zoom};
    camera.write(queue);
    // The upload comes before any range is drawn, because draw() checks the range against what the
    // instance buffer holds. An empty list leaves an earlier upload in place.
    pipeline->upload(device, queue, list);
    const gpu::Texture target = make_target(width, height);
    auto encoder = device.create_command_encoder();
    {
      // The target starts fully transparent, so uncovered pixels read as four zeros and a sprite's
      // blended result is its own premultiplied colour. The inner scope ends the pass before the
      // encoder is finished, as an open pass would make the finish invalid.
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"sprite test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      for (const InstanceRange& range : ranges) pipeline->draw(pass, camera, range);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  // With the default size, a sprite at world (0, 0) fills the target exactly.
  std::vector<std::uint8_t> draw_one(const WorldInstance& sprite, std::uint32_t width = 32, std::uint32_t height = 32) {
    return draw({sprite}, {{0, 1}}, width, height);
  }

  // The default tolerance of 1 absorbs rounding: half of 255 is 127.5, which may be stored as 127
  // or 128. Tests whose colours need no rounding pass 0.
  static void expect_pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x,
                           std::uint32_t y, std::array<int, 4> expected, int tolerance = 1) {
    const auto p = pixel(pixels, width, x, y);
    for (int i = 0; i < 4; ++i) {
      EXPECT_LE(std::abs(p[i] - expected[i]), tolerance)
          << "(" << x << ", " << y << ") channel " << i << ": " << p[i] << " instead of " << expected[i];
    }
  }

  gpu::BindGroupLayout camera_layout;
  Camera camera;
  // Optional because the pipeline needs the device, which is not ready until the base SetUp has
  // run.
  std::optional<WorldPipeline> pipeline;
  SpriteAtlas atlas;
};

// ---------------------------------------------------------------------------------------------
// Tint and silhouette
// ---------------------------------------------------------------------------------------------

struct TintCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // differ from case to case.
  const char* name;
  Rgba texel;
  // The sign of the alpha picks the mode: a positive one multiplies the texel, a negative one
  // fills the sprite's shape with the tint colour at the absolute alpha.
  std::array<float, 4> tint;
  // Premultiplied, as it stands in the target after blending over transparent black.
  std::array<int, 4> expected;
};

// In the silhouette cases the texel's colour drops out and its alpha alone counts. With tint (1,
// 0.8, 0) at strength 0.6, an opaque texel gives 255 * 0.6 = 153 for red and alpha and 153 * 0.8 =
// 122.4 for green. At strength 1, a texel of alpha 128 gives 128 for red and alpha and 102.4 for
// green.
const TintCase k_tint_cases[] = {
    {"white_tint_draws_the_texel_unchanged", {200, 100, 50, 255}, {1, 1, 1, 1}, {200, 100, 50, 255}},
    {"half_alpha_halves_colour_and_alpha", {200, 100, 50, 255}, {1, 1, 1, 0.5f}, {100, 50, 25, 128}},
    {"tint_colour_multiplies_each_channel", {200, 100, 50, 255}, {0.5f, 1, 0, 1}, {100, 100, 0, 255}},
    // Texels are stored premultiplied: (200, 100, 50) at alpha 128 is drawn as (100, 50, 25, 128).
    {"translucent_texel_is_premultiplied", {200, 100, 50, 128}, {1, 1, 1, 1}, {100, 50, 25, 128}},
    // 0.6 × (1, 0.8, 0) at alpha 0.6 over an opaque texel.
    {"silhouette_fills_the_shape_with_the_tint", {200, 100, 50, 255}, {1, 0.8f, 0, -0.6f}, {153, 122, 0, 153}},
    {"silhouette_follows_texel_coverage", {200, 100, 50, 128}, {1, 0.8f, 0, -1.0f}, {128, 102, 0, 128}},
    {"silhouette_leaves_transparent_texels_empty", {0, 0, 0, 0}, {1, 0.8f, 0, -0.6f}, {0, 0, 0, 0}},
};

class SpriteTint : public WorldPipelineTest, public ::testing::WithParamInterface<TintCase> {};

TEST_P(SpriteTint, gives_the_expected_premultiplied_colour) {
  const TintCase& c = GetParam();
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid(c.texel)})));
  const auto pixels = draw_one(instance(atlas, 1, 0, 0, c.tint));
  // The first, an inner and the last pixel of the diagonal show that the quad reaches both corners
  // of the target.
  for (const std::uint32_t at : {0u, 13u, 31u}) expect_pixel(pixels, 32, at, at, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteTint, ::testing::ValuesIn(k_tint_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Cell edges
// ---------------------------------------------------------------------------------------------

TEST_F(WorldPipelineTest, linear_filtering_never_reaches_the_neighbouring_cell_at_quad_edges) {
  // A 128-pixel page has 4x4 cells. Sprite 6 (row 1, column 1) is red; every cell around it green.
  std::vector<SpritePixels> pictures(15, solid({0, 255, 0, 255}));
  // Ids start at 1, so index 5 is sprite 6. Its eight neighbours are sprites 1, 2, 3, 5, 7, 9, 10
  // and 11, all green.
  pictures[5] = solid({255, 0, 0, 255});
  SpriteAtlas built = SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of(std::move(pictures)));
  // Magnified four times through a linear filter, every fragment near the edge would mix in the
  // neighbour if the sample were not held half a texel inside the cell.
  built.sampler_nearest = device.create_sampler({
      .label = "test linear sampler",
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Linear,
  });
  // The sampler is replaced before the pipeline receives the atlas, as this is where the pipeline
  // gets it.
  use_atlas(std::move(built));
  // At zoom 4 the 32-unit sprite fills all 128 pixels, so the target's border is the quad's edge.
  // The first pixel's centre lies 0.125 texels into the cell, where an unclamped linear filter
  // would take a weight of 0.375 from the neighbour on each axis.
  const auto pixels = draw({instance(atlas, 6, 0, 0)}, {{0, 1}}, 128, 128, 4.0f);
  int mixed = 0;
  for (std::uint32_t y = 0; y < 128; ++y) {
    for (std::uint32_t x = 0; x < 128; ++x) {
      const auto p = pixel(pixels, 128, x, y);
      // Counted instead of checked one by one, so that a failure gives one message and not up to
      // 16384.
      if (p != std::vector<int>{255, 0, 0, 255}) ++mixed;
    }
  }
  EXPECT_EQ(mixed, 0) << "pixels that are not pure red; the corner has green " << pixel(pixels, 128, 0, 0)[1];
}

// ---------------------------------------------------------------------------------------------
// Camera and geometry
// ---------------------------------------------------------------------------------------------

TEST_F(WorldPipelineTest, sprite_is_32_units_square_with_its_top_left_quarter_at_the_top_left) {
  use_atlas(
      SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({quartered({255, 0, 0, 255}, {0, 0, 255, 255})})));
  // A 64x64 target at zoom 1: the sprite at world (16, 16) covers pixels 16..47.
  const auto pixels = draw({instance(atlas, 1, 16, 16)}, {{0, 1}}, 64, 64);
  // Pixels 15 and 48 lie just outside the sprite, 16 and 47 just inside, so a shift by one pixel
  // in either direction fails.
  expect_pixel(pixels, 64, 15, 15, {0, 0, 0, 0}, 0);
  expect_pixel(pixels, 64, 16, 16, {255, 0, 0, 255}, 0);
  expect_pixel(pixels, 64, 31, 31, {255, 0, 0, 255}, 0);
  // The red quarter ends at 16 + 16 = 32. Checking to its right and below it also catches a
  // picture that is flipped or turned.
  expect_pixel(pixels, 64, 32, 16, {0, 0, 255, 255}, 0);
  expect_pixel(pixels, 64, 16, 32, {0, 0, 255, 255}, 0);
  expect_pixel(pixels, 64, 47, 47, {0, 0, 255, 255}, 0);
  expect_pixel(pixels, 64, 48, 48, {0, 0, 0, 0}, 0);
}

TEST_F(WorldPipelineTest, zoom_scales_the_quad_and_far_coordinates_stay_on_whole_pixels) {
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid({10, 20, 30, 255})})));
  // Zoom 2 around world coordinates of about a million: the sprite covers exactly 64x64 pixels.
  const float far = 1048576.0f + 32.0f;
  // Floats near 2^20 are 0.125 apart, so these whole offsets are exact. The sprite starts 8 units
  // from the corner, which is pixel 16 at zoom 2, and ends before pixel 16 + 64 = 80.
  const auto pixels = draw({instance(atlas, 1, far + 8.0f, far + 8.0f)}, {{0, 1}}, 96, 96, 2.0f, {far, far});
  for (const std::uint32_t at : {16u, 50u, 79u}) expect_pixel(pixels, 96, at, at, {10, 20, 30, 255}, 0);
  for (const std::uint32_t at : {15u, 80u}) expect_pixel(pixels, 96, at, at, {0, 0, 0, 0}, 0);
}

TEST_F(WorldPipelineTest, hi_res_image_is_drawn_into_the_same_32_unit_square) {
  SpriteSheet sheet = sheet_of({solid({255, 0, 0, 255})});
  std::vector<std::uint8_t> blue(128 * 128 * 4, 0);
  for (std::size_t i = 0; i < blue.size(); i += 4) {
    blue[i + 2] = 255;
    blue[i + 3] = 255;
  }
  sheet.set_hi_res_image(1, blue);
  use_atlas(SpriteAtlas::build(atlas_grid(256), device, queue, sheet));
  // Page 0 holds the ordinary cells and page 1 the large picture. If sprite 1 still pointed at
  // page 0, the red 32-pixel version would be drawn.
  ASSERT_EQ(atlas.page_is_hd, (std::vector<std::uint8_t>{0, 1}));
  ASSERT_EQ(atlas.entries[1].page, 1u);
  const auto pixels = draw({instance(atlas, 1, 0, 0)}, {{0, 1}}, 32, 32);
  // Blue from corner to corner shows that the large picture is scaled into the 32-unit quad, not
  // cropped or drawn at its own size.
  for (const std::uint32_t at : {0u, 16u, 31u}) expect_pixel(pixels, 32, at, at, {0, 0, 255, 255}, 0);
}

TEST_F(WorldPipelineTest, frame_cell_draws_a_tinted_outline) {
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid({1, 2, 3, 255})})));
  const AtlasEntry& frame = atlas.frame_cell;
  // The frame cell has no sprite id, so instance() cannot build this one. Its texels take on the
  // tint, which is why a green tint reads back as pure green.
  const WorldInstance square{{0, 0}, frame.uv_offset, frame.uv_size, {0, 1, 0, 1}, frame.page};
  const auto pixels = draw({square}, {{0, 1}}, 32, 32);
  expect_pixel(pixels, 32, 0, 10, {0, 255, 0, 255}, 0);
  expect_pixel(pixels, 32, 31, 1, {0, 255, 0, 255}, 0);
  expect_pixel(pixels, 32, 16, 16, {0, 0, 0, 0}, 0);
  // Pixel (2, 2) is already empty, so the outline is at most two pixels wide there.
  expect_pixel(pixels, 32, 2, 2, {0, 0, 0, 0}, 0);
}

// ---------------------------------------------------------------------------------------------
// Ranges and instance buffers
// ---------------------------------------------------------------------------------------------

TEST_F(WorldPipelineTest, range_draws_only_its_instances_and_a_zero_count_draws_nothing) {
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid({200, 0, 0, 255})})));
  const std::vector<WorldInstance> row = {instance(atlas, 1, 0, 0), instance(atlas, 1, 32, 0),
                                          instance(atlas, 1, 64, 0)};
  // A range is the first instance and a count: {1, 1} draws the middle sprite, over columns 32 to
  // 63, and {0, 0} adds nothing.
  const auto pixels = draw(row, {{1, 1}, {0, 0}}, 96, 32);
  expect_pixel(pixels, 96, 16, 16, {0, 0, 0, 0}, 0);
  expect_pixel(pixels, 96, 48, 16, {200, 0, 0, 255}, 0);
  expect_pixel(pixels, 96, 80, 16, {0, 0, 0, 0}, 0);
}

TEST_F(WorldPipelineTest, one_draw_takes_sprites_of_every_page_each_from_its_own_layer) {
  // 64-pixel pages hold 4 cells: sprites 1 to 4 on page 0, 5 to 8 on page 1, 9 (and the frame
  // cell) on page 2; each picture a colour of its own, at the same place of its page.
  std::vector<SpritePixels> pictures(9, solid({0, 0, 0, 255}));
  pictures[0] = solid({255, 0, 0, 255});
  pictures[4] = solid({0, 255, 0, 255});
  pictures[8] = solid({0, 0, 255, 255});
  use_atlas(SpriteAtlas::build(atlas_grid(64), device, queue, sheet_of(std::move(pictures))));
  // These checks pin the page layout the test relies on. Sprites 1, 5 and 9 each come first on
  // their page, so a draw that ignored the page would show one colour three times.
  ASSERT_EQ(atlas.pages.size(), 3u);
  ASSERT_EQ(atlas.texture.size(), (gpu::Extent3d{64, 64, 3}));
  ASSERT_EQ((std::array{atlas.entries[1].page, atlas.entries[5].page, atlas.entries[9].page}),
            (std::array{0u, 1u, 2u}));
  // The counter belongs to the device and may already include earlier draws, so the difference is
  // compared.
  const std::uint64_t draws_before = device.draw_call_count();
  const auto pixels =
      draw({instance(atlas, 1, 0, 0), instance(atlas, 5, 32, 0), instance(atlas, 9, 64, 0)}, {{0, 3}}, 96, 32);
  EXPECT_EQ(device.draw_call_count() - draws_before, 1u);
  expect_pixel(pixels, 96, 16, 16, {255, 0, 0, 255}, 0);
  expect_pixel(pixels, 96, 48, 16, {0, 255, 0, 255}, 0);
  expect_pixel(pixels, 96, 80, 16, {0, 0, 255, 255}, 0);
}

TEST_F(WorldPipelineTest, instance_buffer_only_grows_to_the_exact_size_needed) {
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid({1, 1, 1, 255})})));
  EXPECT_EQ(pipeline->capacity(), 0u);
  EXPECT_FALSE(pipeline->instance_buffer());

  const auto upload = [&](std::size_t count) {
    const std::vector<WorldInstance> list(count);
    pipeline->upload(device, queue, list);
  };
  upload(10);
  // Ten instances of 68 bytes each. A change to the instance layout changes this number and the
  // 816 below, which is 12 * 68.
  EXPECT_EQ(pipeline->instance_buffer().size(), 680u);
  EXPECT_EQ(pipeline->instance_buffer().label(), "kavra-render instance buffer");
  const auto first = pipeline->instance_buffer().impl();
  upload(5);
  EXPECT_EQ(pipeline->instance_buffer().impl(), first) << "a smaller list reuses the buffer";
  EXPECT_EQ(pipeline->capacity(), 10u);
  // Two more than the capacity gives exactly 12, where a buffer that grew by doubling would hold
  // 20.
  upload(12);
  EXPECT_EQ(pipeline->instance_buffer().size(), 816u);
  EXPECT_EQ(pipeline->capacity(), 12u);
  upload(0);
  EXPECT_EQ(pipeline->instance_buffer().size(), 816u) << "an empty list keeps the buffer";
}

TEST_F(WorldPipelineTest, empty_list_keeps_the_buffer_contents) {
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({solid({0, 90, 0, 255})})));
  // No range is given, so this call uploads the sprite and draws nothing visible; its pixels are
  // ignored.
  draw({instance(atlas, 1, 0, 0)}, {}, 32, 32);
  // The list is empty but the range asks for one instance, which can only come from the previous
  // upload.
  const auto pixels = draw({}, {{0, 1}}, 32, 32);
  expect_pixel(pixels, 32, 16, 16, {0, 90, 0, 255}, 0);
}

TEST_F(WorldPipelineTest, pages_take_the_hd_sampler_only_when_marked) {
  SpriteSheet sheet = sheet_of({solid({1, 1, 1, 255}), solid({1, 1, 1, 255})});
  sheet.set_hi_res_image(1, std::vector<std::uint8_t>(64 * 64 * 4, 255));
  sheet.set_hi_res_image(2, std::vector<std::uint8_t>(128 * 128 * 4, 255));
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet));
  // Both sprites have a larger picture, yet just the last of the three pages is marked.
  ASSERT_EQ(atlas.page_is_hd, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_EQ(atlas.sampler_nearest.label(), "kavra-render sprite sampler (nearest, for crisp pixel art)");
  EXPECT_EQ(atlas.sampler_hd.label(), "kavra-render sprite sampler (nearest up, trilinear down: half-size HD pages)");
  const std::vector<std::uint32_t> bits = atlas_hd_page_bits(atlas);
  ASSERT_EQ(bits.size(), k_max_atlas_pages / 32);
  // One bit per page, 32 pages to a word: page 2 sets bit 2, which is 0b100.
  EXPECT_EQ(bits[0], 0b100u);
  EXPECT_EQ(pipeline->atlas_bind_group().label(), "kavra-render atlas bind group");
}

TEST_F(WorldPipelineTest, each_instance_is_read_through_the_sampler_of_its_page_within_one_draw) {
  // Sprite 1 is a red 128-pixel picture in the top-left quarter of a picture page; sprite 2 a
  // green cell. A sampler_hd held on the last mip level tells the samplers apart: through it the
  // picture page reads as the average of its whole level (a quarter red, premultiplied).
  SpriteSheet sheet = sheet_of({solid({0, 0, 0, 255}), solid({0, 255, 0, 255})});
  std::vector<std::uint8_t> red(128 * 128 * 4, 0);
  for (std::size_t i = 0; i < red.size(); i += 4) {
    red[i] = 255;
    red[i + 3] = 255;
  }
  sheet.set_hi_res_image(1, red);
  SpriteAtlas built = SpriteAtlas::build(atlas_grid(256), device, queue, sheet);
  gpu::SamplerDescriptor last_level = atlas_hd_sampler_descriptor();
  // Level 20 lies beyond the last level of a 256-pixel page, which is 8, so sampling ends at the
  // smallest level, a single texel.
  last_level.lod_min_clamp = 20.0f;
  last_level.lod_max_clamp = 20.0f;
  built.sampler_hd = device.create_sampler(last_level);
  use_atlas(std::move(built));
  ASSERT_EQ(atlas.page_is_hd, (std::vector<std::uint8_t>{0, 1}));
  const auto pixels = draw({instance(atlas, 1, 0, 0), instance(atlas, 2, 32, 0)}, {{0, 2}}, 64, 32);
  // The red picture covers 128 * 128 of 256 * 256 texels, a quarter, and 255 / 4 is 63.75 for both
  // red and alpha. The wider tolerance leaves room for rounding at each mip level.
  expect_pixel(pixels, 64, 16, 16, {64, 0, 0, 64}, 2);
  // Pure green shows that sprite 2, in the same draw, did not go through the clamped sampler,
  // which would have averaged its page.
  expect_pixel(pixels, 64, 48, 16, {0, 255, 0, 255}, 0);
}

using WorldPipelineDeathTest = WorldPipelineTest;

TEST_F(WorldPipelineDeathTest, drawing_past_the_uploaded_instances_is_fatal) {
  // This style runs the test afresh in a new process instead of continuing after a bare fork,
  // where threads started by the GPU driver would be missing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // An atlas is set, though without sprites, so that the missing instance is what stops the draw
  // and not a missing atlas.
  use_atlas(SpriteAtlas::build(atlas_grid(128), device, queue, sheet_of({})));
  EXPECT_DEATH(draw({}, {{0, 1}}, 32, 32), "the instance buffer holds 0");
}

TEST_F(WorldPipelineDeathTest, drawing_before_the_atlas_is_set_is_fatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One instance is uploaded so that the range is valid and the missing atlas is the reason for
  // the failure.
  EXPECT_DEATH(draw({WorldInstance{}}, {{0, 1}}, 32, 32), "draw before the atlas was set");
}

}  // namespace
}  // namespace kavra::render
