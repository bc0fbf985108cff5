// The background pipeline drawn over whole targets and read back.
#include "render/background_pipeline.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

// Each test uploads tiny grain and scratch textures, binds them, sets the parameters and then
// renders one pass into a fresh target, whose bytes are compared with hand-computed colours. The
// pipeline is rebuilt for each test and shared by the test body and the draw helper. Parameters
// live in the pipeline and not in the bind group, so a test has to set them before it draws.
class BackgroundPipelineTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the pipeline would be built on a device that may not exist.
    if (HasFatalFailure()) return;
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm);
  }

  gpu::TextureView texture(std::uint32_t width, std::uint32_t height, gpu::TextureFormat format,
                           const std::vector<std::uint8_t>& texels) {
    const gpu::Texture t = device.create_texture(gpu::TextureDescriptor{
        .label = "background test texture",
        .size = {width, height, 1},
        .format = format,
        .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
    });
    // Rows are tightly packed: 4 bytes per texel for Rgba8Unorm and 1 for R8Unorm, so `texels`
    // must hold width × height × block size bytes.
    queue.write_texture({t, 0, {}, gpu::TextureAspect::All}, texels, {0, width * gpu::block_size(format), height},
                        {width, height, 1});
    return t.create_view();
  }

  std::vector<std::uint8_t> draw(const gpu::BindGroup& group, std::uint32_t width, std::uint32_t height) {
    const gpu::Texture target = make_target(width, height);
    auto encoder = device.create_command_encoder();
    {
      // The inner scope ends the pass before the encoder is finished, which an open pass would
      // make invalid. The target is cleared to half grey with alpha 0, so a pixel the draw misses
      // cannot pass for an opaque result.
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"background test pass", {{target.create_view(), {gpu::LoadOp::clear({0.5, 0.5, 0.5, 0.0})}}}});
      pipeline->draw(pass, group);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  std::optional<BackgroundPipeline> pipeline;
};

// A 2 × 1 grain tile (red, blue) repeated across an 8-pixel-wide surface, no scratches.
TEST_F(BackgroundPipelineTest, TilesTheGrainAcrossTheSurfaceOpaque) {
  // Both texels have alpha 0, so the 255 expected below has to come from the pipeline and not from
  // the tile.
  const auto tile = texture(2, 1, gpu::TextureFormat::Rgba8Unorm, {255, 0, 0, 0, 0, 0, 255, 0});
  // 128 is the neutral scratch value: even at factor 1 it leaves the grain colour unchanged.
  const auto scratch = texture(1, 1, gpu::TextureFormat::R8Unorm, {128});
  const gpu::BindGroup group = pipeline->bind_group(device, tile, scratch);
  pipeline->set_params(queue, {.surface_size = {8, 2},
                               .tile_size = {2, 1},
                               .scratch_size = {1, 1},
                               .tone = {0, 0, 0},
                               .scratch_factor = 1.0f,
                               .flat_colour = {0, 0, 0},
                               .texture_mix = 1.0f});
  const auto pixels = draw(group, 8, 2);
  // Row 1 lies below the one-texel-high tile, so this checks the vertical repeat as well. Across,
  // x = 5 gives 5 % 2 = 1, the blue texel.
  for (std::uint32_t x = 0; x < 8; ++x) {
    const std::vector<int> expected = x % 2 == 0 ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{0, 0, 255, 255};
    EXPECT_EQ(pixel(pixels, 8, x, 1), expected) << x;
  }
}

// Texture mix 0: the flat colour plus the scratch delta plus the tone. The tile itself is bright
// red and must not show.
TEST_F(BackgroundPipelineTest, FlatFillAddsScratchesAndToneAndNeverGoesBelowBlack) {
  const auto tile = texture(1, 1, gpu::TextureFormat::Rgba8Unorm, {255, 0, 0, 255});
  const auto scratch = texture(2, 1, gpu::TextureFormat::R8Unorm, {128, 179});  // 0 and +51/255
  const gpu::BindGroup group = pipeline->bind_group(device, tile, scratch);
  pipeline->set_params(queue, {.surface_size = {2, 1},
                               .tile_size = {1, 1},
                               .scratch_size = {2, 1},
                               .tone = {0.1f, -0.5f, 0.0f},
                               .scratch_factor = 1.0f,
                               .flat_colour = {0.2f, 0.2f, 0.2f},
                               .texture_mix = 0.0f});
  const auto pixels = draw(group, 2, 1);
  const auto plain = pixel(pixels, 2, 0, 0);
  // 0.3 × 255 is 76.5, which may round either way, hence the tolerance of 1.
  EXPECT_NEAR(plain[0], 77, 1);  // 0.3
  EXPECT_EQ(plain[1], 0);        // 0.2 − 0.5 clamps to 0
  EXPECT_NEAR(plain[2], 51, 1);
  EXPECT_EQ(plain[3], 255);
  const auto scratched = pixel(pixels, 2, 1, 0);
  EXPECT_NEAR(scratched[0], 128, 1);  // 0.3 + 0.2
  // The scratch raises green only to 0.2 − 0.5 + 0.2 = −0.1, so it still clamps to 0.
  EXPECT_EQ(scratched[1], 0);
  EXPECT_NEAR(scratched[2], 102, 1);
}

TEST_F(BackgroundPipelineTest, ZeroTileSizeIsTakenAsOnePixel) {
  const auto tile = texture(1, 1, gpu::TextureFormat::Rgba8Unorm, {0, 255, 0, 255});
  const auto scratch = texture(1, 1, gpu::TextureFormat::R8Unorm, {128});
  const gpu::BindGroup group = pipeline->bind_group(device, tile, scratch);
  pipeline->set_params(queue, {.surface_size = {4, 4},
                               .tile_size = {0, 0},
                               .scratch_size = {0, 0},
                               .tone = {0, 0, 0},
                               .scratch_factor = 1.0f,
                               .flat_colour = {0, 0, 0},
                               .texture_mix = 1.0f});
  const auto pixels = draw(group, 4, 4);
  // The far corner has non-zero coordinates on both axes, where a division by a zero size would
  // show. With one-texel textures every valid lookup gives the tile's green.
  EXPECT_EQ(pixel(pixels, 4, 3, 3), (std::vector<int>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace kavra::render
