// The blit pipeline copying a source texture into viewports of targets, read back.
#include "render/blit_pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

class BlitPipelineTest : public gpu::testing::GpuTest {
 protected:
  // A width × height source of distinct, hard-edged texels.
  gpu::Texture source(std::uint32_t width, std::uint32_t height) {
    source_texels.clear();
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        source_texels.insert(source_texels.end(), {static_cast<std::uint8_t>((x * 37 + y * 11) % 256),
                                                   static_cast<std::uint8_t>((x + y) % 2 == 0 ? 255 : 0),
                                                   static_cast<std::uint8_t>((y * 53 + x * 3) % 256), 255});
      }
    }
    const gpu::Texture t = device.create_texture(gpu::TextureDescriptor{
        .label = "blit test source",
        .size = {width, height, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
    });
    queue.write_texture({t, 0, {}, gpu::TextureAspect::All}, source_texels, {0, width * 4, height}, {width, height, 1});
    return t;
  }

  // Blits `src` into a viewport of a cleared target.
  std::vector<std::uint8_t> blit(BlitFilter filter, const gpu::Texture& src, std::uint32_t target_width,
                                 std::uint32_t target_height, std::array<float, 4> viewport) {
    const BlitPipeline pipeline(device, queue, gpu::TextureFormat::Rgba8Unorm, filter);
    const gpu::BindGroup group = pipeline.bind_group(device, src.create_view());
    const gpu::Texture target = make_target(target_width, target_height);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"blit test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      pass.set_viewport(viewport[0], viewport[1], viewport[2], viewport[3], 0.0f, 1.0f);
      pipeline.draw(pass, group);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  std::vector<int> texel(std::uint32_t width, std::uint32_t x, std::uint32_t y) const {
    return pixel(source_texels, width, x, y);
  }

  std::vector<std::uint8_t> source_texels;
};

// The world target at a matching size (display scale 1, or 2 with a target of twice the view):
// sharp and nearest copy every texel exactly.
TEST_F(BlitPipelineTest, MatchingSizeCopiesEveryTexelWithSharpAndNearest) {
  for (const std::uint32_t size : {24u, 48u}) {
    const gpu::Texture src = source(size, size / 2 + 1);
    for (const BlitFilter filter : {BlitFilter::Sharp, BlitFilter::Nearest}) {
      const auto out = blit(filter, src, size, size / 2 + 1, {0, 0, float(size), float(size / 2 + 1)});
      EXPECT_EQ(out, source_texels) << "size " << size << " filter " << int(filter);
    }
  }
}

TEST_F(BlitPipelineTest, QuadFillsExactlyTheViewport) {
  const gpu::Texture src = source(8, 8);
  const auto out = blit(BlitFilter::Sharp, src, 20, 20, {5, 7, 8, 8});
  EXPECT_EQ(pixel(out, 20, 4, 7), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(out, 20, 13, 7), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(out, 20, 5, 6), (std::vector<int>{0, 0, 0, 0}));
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(pixel(out, 20, 5 + x, 7 + y), texel(8, x, y)) << x << "," << y;
  }
}

// Shrinking 16 texels into 12 pixels: nearest gives only source colours on the alternating green
// channel, linear blends neighbours into intermediate values.
TEST_F(BlitPipelineTest, LinearBlendsAtFractionalScalesWhereNearestKeepsSourceValues) {
  const gpu::Texture src = source(16, 16);
  const auto green_values = [](const std::vector<std::uint8_t>& pixels) {
    std::set<int> values;
    for (std::size_t i = 1; i < pixels.size(); i += 4) values.insert(pixels[i]);
    return values;
  };
  const auto nearest = blit(BlitFilter::Nearest, src, 12, 12, {0, 0, 12, 12});
  EXPECT_EQ(green_values(nearest), (std::set<int>{0, 255}));
  const auto linear = blit(BlitFilter::Linear, src, 12, 12, {0, 0, 12, 12});
  const auto blended = green_values(linear);
  EXPECT_GT(blended.size(), 2u);
  EXPECT_TRUE(std::any_of(blended.begin(), blended.end(), [](int v) { return v > 60 && v < 195; }));
}

// Shrinking 16 texels into 12 pixels (the blit's working range: it never enlarges): sharp pulls
// each sample towards its texel's centre, so it mixes in less of the neighbours than linear.
TEST_F(BlitPipelineTest, SharpMixesLessOfTheNeighboursThanLinearWhenShrinking) {
  const gpu::Texture src = source(16, 16);
  const auto mixing = [](const std::vector<std::uint8_t>& pixels) {
    long total = 0;
    for (std::size_t i = 1; i < pixels.size(); i += 4) total += std::min<int>(pixels[i], 255 - pixels[i]);
    return total;
  };
  const auto sharp = blit(BlitFilter::Sharp, src, 12, 12, {0, 0, 12, 12});
  const auto linear = blit(BlitFilter::Linear, src, 12, 12, {0, 0, 12, 12});
  EXPECT_LT(mixing(sharp), mixing(linear));
}

}  // namespace
}  // namespace kavra::render
