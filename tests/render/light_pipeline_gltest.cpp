// The light pipeline multiplied over targets and read back.
#include "render/light_pipeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

// Fixture whose draw() takes a light that already has its grid and parameters. The clear colour is
// what the light multiplies, so over the default white the bytes read back are the light itself.
class LightPipelineTest : public gpu::testing::GpuTest {
 protected:
  // Draws the light over a target cleared to `clear` and reads it back.
  std::vector<std::uint8_t> draw(const LightPipeline& light, std::uint32_t width, std::uint32_t height,
                                 gpu::Color clear = {1.0, 1.0, 1.0, 1.0}) {
    const gpu::Texture target = make_target(width, height);
    auto encoder = device.create_command_encoder();
    {
      // The inner block destroys the pass before finish() is called on the encoder it records
      // into.
      gpu::RenderPass pass =
          encoder.begin_render_pass({"light test pass", {{target.create_view(), {gpu::LoadOp::clear(clear)}}}});
      light.draw(pass);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  // Turns one byte per cell into an opaque grey RGBA texel, the layout upload_grid takes.
  static std::vector<std::uint8_t> grid_of(const std::vector<std::uint8_t>& reds) {
    std::vector<std::uint8_t> grid;
    for (std::uint8_t r : reds) grid.insert(grid.end(), {r, r, r, 255});
    return grid;
  }
};

TEST_F(LightPipelineTest, BlockyShadingPicksEighthsFromTheRedByte) {
  // The bytes sit on both sides of the steps of 28. The eighth is red / 28 rounded down, at least
  // 1 for a red above 0 and at most 8: 1 gives 1 eighth (32), 55 gives 1, 56 gives 2 (64), 224
  // gives 8 and 255 stays at 8.
  const std::vector<std::uint8_t> reds = {0, 1, 27, 28, 55, 56, 83, 224, 255};
  const std::vector<int> expected = {0, 32, 32, 32, 32, 64, 64, 255, 255};  // grey × 255
  const auto cells = static_cast<std::uint32_t>(reds.size());
  LightPipeline light(device, gpu::TextureFormat::Rgba8Unorm, cells, 1);
  light.upload_grid(queue, grid_of(reds));
  light.set_params(queue, {0.0f, 0.0f, 1.0f, 1.0f}, LightShading::Blocky);
  const auto pixels = draw(light, cells * 4, 4);
  for (std::uint32_t i = 0; i < cells; ++i) {
    // Each cell is four pixels wide. Its first and last pixel must agree, because blending with
    // the neighbouring cell would show there first.
    for (std::uint32_t x : {i * 4, i * 4 + 3}) {
      const auto p = pixel(pixels, cells * 4, x, 2);
      EXPECT_LE(std::abs(p[0] - expected[i]), 1) << "red " << int(reds[i]) << " at x " << x << ": " << p[0];
      EXPECT_EQ(p[3], 255);
    }
  }
}

TEST_F(LightPipelineTest, MultipliesColourAndKeepsTheTargetsAlpha) {
  LightPipeline light(device, gpu::TextureFormat::Rgba8Unorm, 1, 1);
  light.upload_grid(queue, std::vector<std::uint8_t>{128, 255, 0, 7});
  light.set_params(queue, {0.0f, 0.0f, 1.0f, 1.0f}, LightShading::Smooth);
  // Red is 1.0 × 128, green 0.6 × 255 = 153 and blue is multiplied by 0. The target's alpha of 0.4
  // stays 102, so the grid's alpha byte 7 has no part in the result.
  const auto pixels = draw(light, 4, 4, {1.0, 0.6, 1.0, 0.4});
  const auto p = pixel(pixels, 4, 1, 1);
  EXPECT_NEAR(p[0], 128, 1);
  EXPECT_NEAR(p[1], 153, 1);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(p[3], 102);
}

// A 2 × 1 grid, dark left and bright right, shown through a rectangle reaching far past both
// ends: the edges hold the edge tiles' light and the middle blends them.
TEST_F(LightPipelineTest, ReadsNothingOutsideTheGridInEitherShading) {
  LightPipeline light(device, gpu::TextureFormat::Rgba8Unorm, 2, 1);
  light.upload_grid(queue, std::vector<std::uint8_t>{40, 40, 40, 255, 200, 200, 200, 255});
  for (const LightShading shading : {LightShading::Smooth, LightShading::Blocky}) {
    // From -1 to 2 the rectangle is three grids wide, so the grid itself covers just the middle
    // ten of the 30 columns. The grid uploaded before the loop serves both shadings; the
    // parameters alone change.
    light.set_params(queue, {-1.0f, -1.0f, 2.0f, 2.0f}, shading);
    const auto pixels = draw(light, 30, 3);
    // Blocky shading turns 40 into 40 / 28 = 1 eighth, which is 32, while smooth shading keeps the
    // byte as it is.
    const int left = shading == LightShading::Blocky ? 32 : 40;
    const int right = shading == LightShading::Blocky ? 224 : 200;  // 200 / 28 = 7 eighths
    EXPECT_NEAR(pixel(pixels, 30, 0, 0)[0], left, 1);
    EXPECT_NEAR(pixel(pixels, 30, 0, 2)[0], left, 1);
    EXPECT_NEAR(pixel(pixels, 30, 29, 0)[0], right, 1);
    EXPECT_NEAR(pixel(pixels, 30, 29, 2)[0], right, 1);
    if (shading == LightShading::Smooth) {
      // u = 0.5 lies between the two tile centres: the average.
      const int middle = (pixel(pixels, 30, 14, 1)[0] + pixel(pixels, 30, 15, 1)[0]) / 2;
      // Pixels 14 and 15 have their centres at u = 0.45 and 0.55, either side of the middle.
      // Blending gives about 104 and 136, whose average is 120.
      EXPECT_NEAR(middle, 120, 4);
    }
  }
}

TEST_F(LightPipelineTest, GridShorterThanItsSizeIsFatal) {
  LightPipeline light(device, gpu::TextureFormat::Rgba8Unorm, 18, 14);
  // The grid needs 18 × 14 × 4 = 1008 bytes and gets 1007, so a check that let a single missing
  // byte through would fail here.
  EXPECT_DEATH(light.upload_grid(queue, std::vector<std::uint8_t>(18 * 14 * 4 - 1)), "18 x 14 grid");
}

}  // namespace
}  // namespace kavra::render
