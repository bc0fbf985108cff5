/*
 * Samples textures through a real pipeline and compares the resulting colours with values worked
 * out by hand. The fixture builds one bind group layout, one parameter buffer and one pipeline per
 * test; each draw then writes the parameters, binds the given view and sampler, renders into a
 * fresh target and submits. The tests differ only in texture, view, sampler and parameters, which
 * covers mip selection, address modes, filters and the row order.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

// Samples `tex` at level of detail params.x, at the target's own uv or, when params.w > 0.5, at
// (params.y, params.z).
constexpr const char* kSampleDeclarations = R"(
uniform sampler2D tex;
layout(std140) uniform Params { vec4 params; };
)";
// textureLod takes the level from the parameters, so the size of the target has no influence on
// it. The sampler's filters still decide how that level is rounded or blended.
constexpr const char* kSampleBody = R"(
vec2 uv = params.w > 0.5 ? params.yz : v_uv;
out_color = textureLod(tex, uv, params.x);
)";

// Matches the std140 vec4 member by member: lod is x, u and v are y and z, and fixed_uv is w, a
// flag kept as a float and tested against 0.5. The order of the fields must follow the shader.
struct Params {
  float lod, u, v, fixed_uv;
};

class SamplingTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before the device is used.
    if (HasFatalFailure()) return;
    layout_ = device.create_bind_group_layout({
        "sampling layout",
        {
            {.binding = 0,
             .visibility = ShaderStage::Fragment,
             .type = BindingType::Texture,
             .name = "tex",
             .sampler_binding = 1},
            {.binding = 1,
             .visibility = ShaderStage::Fragment,
             .type = BindingType::Sampler,
             .name = {},
             .sampler_binding = std::nullopt},
            {.binding = 2,
             .visibility = ShaderStage::Fragment,
             .type = BindingType::UniformBuffer,
             .name = "Params",
             .sampler_binding = std::nullopt},
        },
    });
    // One buffer serves all draws of a test; CopyDst lets each of them overwrite it.
    params_ = device.create_buffer({"params", sizeof(Params), BufferUsage::Uniform | BufferUsage::CopyDst});
    const PipelineLayout pipeline_layout = device.create_pipeline_layout({"sampling", {layout_}});
    pipeline_ = testing::make_pipeline(device, testing::full_target_shader(kSampleDeclarations, kSampleBody),
                                       pipeline_layout, TextureFormat::Rgba8Unorm, std::nullopt);
  }

  // Draws the view through the sampler into a fresh 4 × 4 target.
  Texture draw(const TextureView& view, const Sampler& sampler, Params params) {
    // Reusing the buffer works because every call submits its commands before the next one writes
    // new values.
    queue.write_buffer(params_, 0, bytes_of(params));
    const BindGroup group = device.create_bind_group({
        "sampling group",
        layout_,
        {{0, view}, {1, sampler}, {2, params_.as_entire_binding()}},
    });
    const Texture target = make_target(4, 4);
    auto encoder = device.create_command_encoder();
    {
      RenderPass pass = encoder.begin_render_pass({"sample", {{target.create_view(), {LoadOp::clear(Color{})}}}});
      pass.set_pipeline(pipeline_);
      pass.set_bind_group(0, group);
      pass.draw({0, 6}, {0, 1});
    }
    queue.submit(encoder.finish());
    return target;
  }

  std::vector<int> sample(const TextureView& view, const Sampler& sampler, Params params) {
    // The corner pixel is enough when a level has one colour or when fixed_uv sends all pixels to
    // the same coordinate.
    return pixel(read(draw(view, sampler, params)), 4, 0, 0);
  }

  BindGroupLayout layout_;
  Buffer params_;
  RenderPipeline pipeline_;
};

// Neighbouring levels differ in every colour channel: level 7 is (140, 115, 255, 255) and level 8
// is (160, 95, 0, 255). The values stay within a byte up to level 12.
std::vector<int> level_color(std::uint32_t level) {
  return {static_cast<int>(level * 20), static_cast<int>(255 - level * 20), level % 2 == 1 ? 255 : 0, 255};
}

void expect_near(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance,
                 const std::string& what) {
  // Stops before the loop could index past the shorter vector. It leaves just this helper, so the
  // calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
        << what << ": channel " << i << " is " << actual[i] << ", expected " << expected[i];
  }
}

TEST_F(SamplingTest, twelve_mip_levels_written_level_by_level_sample_through_nearest_and_trilinear) {
  const Texture texture = device.create_texture({
      .label = "kavra-render atlas page 0",
      .size = {2048, 2048, 1},
      .mip_level_count = 12,
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::CopyDst | TextureUsage::TextureBinding,
  });
  for (std::uint32_t level = 0; level < 12; ++level) {
    // 2048 halved eleven times is 1, so twelve levels are the complete chain.
    const std::uint32_t side = 2048 >> level;
    std::vector<std::uint8_t> pixels(std::size_t{side} * side * 4);
    const auto color = level_color(level);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(color[i % 4]);
    queue.write_texture({texture, level, {}, TextureAspect::All}, pixels,
                        {.offset = 0, .bytes_per_row = 4 * side, .rows_per_image = std::nullopt}, {side, side, 1});
  }
  // Only the label is set. The cases below therefore also require that the default sampler picks
  // the nearest level instead of blending two.
  const Sampler nearest = device.create_sampler({
      .label = "kavra-render sprite sampler (nearest, for crisp pixel art)",
  });
  const Sampler trilinear = device.create_sampler({
      .label = "trilinear",
      .mag_filter = FilterMode::Nearest,
      .min_filter = FilterMode::Linear,
      .mipmap_filter = FilterMode::Linear,
  });
  const TextureView view = texture.create_view();

  struct Case {
    float lod;
    std::vector<int> nearest;
  };
  // A lod of 7.25 rounds to level 7 and 7.75 to level 8, while 20 is held at the last level, 11.
  // With nearest filtering the colours must match exactly.
  for (const Case& c : {Case{0.0f, level_color(0)}, Case{3.0f, level_color(3)}, Case{7.25f, level_color(7)},
                        Case{7.75f, level_color(8)}, Case{11.0f, level_color(11)}, Case{20.0f, level_color(11)}}) {
    expect_near(sample(view, nearest, {c.lod, 0, 0, 0}), c.nearest, 0, "nearest at lod " + std::to_string(c.lod));
  }
  // Trilinear: a quarter of the way from level 7 to level 8.
  const auto l7 = level_color(7);
  const auto l8 = level_color(8);
  std::vector<int> mixed(4);
  // The 0.5 rounds to the nearest integer. Red gives 140 * 0.75 + 160 * 0.25 = 145. The tolerance
  // of 2 leaves room for the limited precision with which a GPU blends levels.
  for (int i = 0; i < 4; ++i) mixed[i] = static_cast<int>(l7[i] * 0.75 + l8[i] * 0.25 + 0.5);
  expect_near(sample(view, trilinear, {7.25f, 0, 0, 0}), mixed, 2, "trilinear at lod 7.25");
  expect_near(sample(view, trilinear, {11.0f, 0, 0, 0}), level_color(11), 1, "trilinear at the 1×1 level");

  // A view that starts at level 5 sees level 5 as its level 0.
  const TextureView level5 = texture.create_view({.label = {},
                                                  .base_mip_level = 5,
                                                  .mip_level_count = 1,
                                                  .base_array_layer = 0,
                                                  .array_layer_count = std::nullopt});
  // The view has a single level, so even the trilinear sampler has nothing to blend with and the
  // match is exact. The width is 2048 >> 5 = 64.
  expect_near(sample(level5, trilinear, {0.0f, 0, 0, 0}), level_color(5), 0, "view of level 5");
  EXPECT_EQ(level5.size().width, 64u);
}

TEST_F(SamplingTest, address_modes_and_magnification_filters) {
  const Texture texture = device.create_texture({
      .label = "two texels",
      .size = {2, 1, 1},
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::CopyDst | TextureUsage::TextureBinding,
  });
  // Red on the left, blue on the right, so a mixed-up side or a blend is visible in the result.
  const std::vector<std::uint8_t> texels = {200, 0, 0, 255, 0, 0, 200, 255};
  queue.write_texture({texture, 0, {}, TextureAspect::All}, texels, {}, {2, 1, 1});
  const TextureView view = texture.create_view();
  const Sampler clamp_nearest = device.create_sampler({.label = "clamp"});
  const Sampler repeat_nearest = device.create_sampler(
      {.label = "repeat", .address_mode_u = AddressMode::Repeat, .address_mode_v = AddressMode::Repeat});
  const Sampler clamp_linear =
      device.create_sampler({.label = "linear", .mag_filter = FilterMode::Linear, .min_filter = FilterMode::Linear});

  const std::vector<int> left = {200, 0, 0, 255};
  const std::vector<int> right = {0, 0, 200, 255};
  // The last parameter is 1, so all pixels sample the given point. A u of 1.25 is clamped to the
  // right texel, but repeats as 0.25, which lies in the left one.
  expect_near(sample(view, clamp_nearest, {0, 1.25f, 0.5f, 1}), right, 0, "clamp past the right edge");
  expect_near(sample(view, repeat_nearest, {0, 1.25f, 0.5f, 1}), left, 0, "repeat past the right edge");
  expect_near(sample(view, clamp_nearest, {0, 0.49f, 0.5f, 1}), left, 0, "nearest left of the middle");
  // The texel centres are at 0.25 and 0.75, so u = 0.5 weighs both equally and halves each 200 to
  // 100.
  expect_near(sample(view, clamp_linear, {0, 0.5f, 0.5f, 1}), {100, 0, 100, 255}, 1, "linear at the middle");
}

TEST_F(SamplingTest, a_sampled_texture_shows_row_zero_at_the_top) {
  const Texture texture = device.create_texture({
      .label = "rows",
      .size = {1, 2, 1},
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::CopyDst | TextureUsage::TextureBinding,
  });
  const std::vector<std::uint8_t> rows = {255, 0, 0, 255, 0, 255, 0, 255};  // top red, bottom green
  queue.write_texture({texture, 0, {}, TextureAspect::All}, rows, {}, {1, 2, 1});
  const Sampler nearest = device.create_sampler({.label = "nearest"});
  // The full-target quad maps the target's top row to v = 0, as WebGPU does.
  const auto pixels = read(draw(texture.create_view(), nearest, {0, 0, 0, 0}));
  // Row 1 of the target has its centre at v = 0.375, still in the red texel, and row 2 at 0.625,
  // in the green one. A vertical flip anywhere on the way would swap the two colours.
  EXPECT_EQ(pixel(pixels, 4, 0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(pixels, 4, 3, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(pixels, 4, 0, 2), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(pixels, 4, 3, 3), (std::vector<int>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace kavra::gpu
