/*
 * Draws one constant colour over a cleared 2x2 target with a given blend state and compares the
 * read-back pixels with values worked out by hand. Each table row becomes its own test: the clear
 * colour is the blend's destination, a uniform buffer carries the source colour to the fragment
 * stage, and the pipeline holds the blend state under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

struct BlendCase {
  const char* name;
  BlendState blend;
  Color destination;               // what the target is cleared to
  std::array<float, 4> source;     // what the fragment stage writes
  std::array<double, 4> expected;  // 0..1
};

// The light pipeline's blending: colour multiplied into the target, the target's alpha kept.
constexpr BlendState kMultiply = {
    {BlendFactor::Dst, BlendFactor::Zero, BlendOperation::Add},
    {BlendFactor::Zero, BlendFactor::One, BlendOperation::Add},
};

// Straight alpha: the source colour weighted by its alpha, the alpha composed over.
constexpr BlendState kStraightAlpha = {
    {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add},
    BlendComponent::over(),
};

const BlendCase kCases[] = {
    // colour = src + dst × (1 − src alpha), alpha likewise
    {"premultiplied_over",
     BlendState::premultiplied_alpha_blending(),
     {0.2, 0.4, 0.6, 1.0},
     {0.5f, 0.25f, 0.0f, 0.5f},
     {0.6, 0.45, 0.3, 1.0}},
    // colour = src × src alpha + dst × (1 − src alpha), alpha = src alpha + dst alpha × (1 − src alpha)
    {"straight_alpha", kStraightAlpha, {0.2, 0.4, 0.6, 0.5}, {1.0f, 0.5f, 0.0f, 0.5f}, {0.6, 0.45, 0.3, 0.75}},
    {"replace", BlendState::replace(), {0.2, 0.4, 0.6, 1.0}, {0.1f, 0.9f, 0.3f, 0.25f}, {0.1, 0.9, 0.3, 0.25}},
    {"multiply", kMultiply, {0.4, 0.8, 0.6, 0.7}, {0.5f, 0.5f, 1.0f, 1.0f}, {0.2, 0.4, 0.6, 0.7}},
};

// GpuTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Blending : public GpuTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, gives_the_expected_pixels_on_a_2x2_target) {
  const BlendCase& c = GetParam();
  // Binding 0 and the name "Source" must agree with the bind group entry and with the uniform
  // block declared in the shader text below.
  const auto layout = device.create_bind_group_layout({"colour",
                                                       {{.binding = 0,
                                                         .visibility = ShaderStage::Fragment,
                                                         .type = BindingType::UniformBuffer,
                                                         .name = "Source",
                                                         .sampler_binding = std::nullopt}}});
  // 16 bytes are the four floats of c.source, which is also the std140 size of the block's single
  // vec4.
  Buffer source = device.create_buffer({"source", 16, BufferUsage::Uniform | BufferUsage::CopyDst});
  queue.write_buffer(source, 0, bytes_of(c.source));
  const BindGroup group = device.create_bind_group({"colour", layout, {{0, source.as_entire_binding()}}});
  const RenderPipeline pipeline = testing::make_pipeline(
      device, testing::full_target_shader("layout(std140) uniform Source { vec4 source; };\n", "out_color = source;"),
      device.create_pipeline_layout({"colour", {layout}}), TextureFormat::Rgba8Unorm, c.blend);

  const Texture target = make_target(2, 2);
  auto encoder = device.create_command_encoder();
  {
    // Clearing on load puts the destination colour in the target before the draw blends over it.
    // The inner scope destroys the pass before the encoder is finished.
    RenderPass pass = encoder.begin_render_pass({c.name, {{target.create_view(), {LoadOp::clear(c.destination)}}}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    // Vertices 0 to 5 of one instance: the two triangles that full_target_shader builds from
    // gl_VertexID, covering all four pixels.
    pass.draw({0, 6}, {0, 1});
  }
  queue.submit(encoder.finish());

  const auto pixels = read(target);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 2; ++x) {
      const auto p = pixel(pixels, 2, x, y);
      for (int i = 0; i < 4; ++i) {
        // Expected values are rounded to 8 bits, such as 0.45 × 255 = 114.75 to 115, and one step
        // either way is accepted because GPUs may round differently.
        const int expected = static_cast<int>(std::lround(c.expected[i] * 255.0));
        EXPECT_LE(std::abs(p[i] - expected), 1)
            << c.name << " (" << x << ", " << y << ") channel " << i << ": " << p[i] << " instead of " << expected;
      }
    }
  }
}

// Case names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(FourModes, Blending, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::gpu
