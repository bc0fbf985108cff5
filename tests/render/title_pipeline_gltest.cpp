// The title art drawn over targets of other aspect ratios and read back.
#include "render/title_pipeline.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

class TitlePipelineTest : public gpu::testing::GpuTest {
 protected:
  std::vector<std::uint8_t> draw(const TitlePipeline& title, std::uint32_t width, std::uint32_t height) {
    title.set_viewport(queue, float(width), float(height));
    const gpu::Texture target = make_target(width, height);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"title test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      title.draw(pass);
    }
    queue.submit(encoder.finish());
    return read(target);
  }
};

// Art of four columns (red, green, blue, white), translucent, 4 × 2; a square target shows the
// middle two columns, each at its exact texel centre, opaque.
TEST_F(TitlePipelineTest, SquareTargetShowsTheMiddleOfWideArtOpaque) {
  std::vector<std::uint8_t> art;
  for (int row = 0; row < 2; ++row) {
    art.insert(art.end(), {255, 0, 0, 10, 0, 255, 0, 10, 0, 0, 255, 10, 255, 255, 255, 10});
  }
  const TitlePipeline title(device, queue, gpu::TextureFormat::Rgba8Unorm, build_title_mips(4, 2, art));
  const auto pixels = draw(title, 2, 2);
  for (std::uint32_t y = 0; y < 2; ++y) {
    EXPECT_EQ(pixel(pixels, 2, 0, y), (std::vector<int>{0, 255, 0, 255})) << y;
    EXPECT_EQ(pixel(pixels, 2, 1, y), (std::vector<int>{0, 0, 255, 255})) << y;
  }
}

// A target much smaller than the art samples the small mip levels: a 2 × 2 picture of 64 × 64
// art made of a fine checkerboard comes out as the average grey.
TEST_F(TitlePipelineTest, SmallTargetDrawsFromTheMipChain) {
  std::vector<std::uint8_t> art;
  for (std::uint32_t y = 0; y < 64; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
      art.insert(art.end(), {v, v, v, 255});
    }
  }
  const TitlePipeline title(device, queue, gpu::TextureFormat::Rgba8Unorm, build_title_mips(64, 64, art));
  const auto pixels = draw(title, 2, 2);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(pixel(pixels, 2, i % 2, i / 2)[0], 128, 2) << i;
  }
}

}  // namespace
}  // namespace kavra::render
