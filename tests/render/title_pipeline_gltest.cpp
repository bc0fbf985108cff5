// The title art drawn into a target and read back.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "render/title_pipeline.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::render {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Builds a pipeline for the given mips, draws it once into a fresh w × h target and returns the
// pixels row by row, so that y * w + x finds one. The transparent clear makes any pixel the art
// fails to cover stand out by its alpha of 0.
std::vector<Rgba> draw_title(test::GpuTestContext& gpu, const TitleMips& mips, std::uint32_t w, std::uint32_t h) {
  const TitlePipeline pipeline(gpu.device, gpu.queue, gpu::TextureFormat::Rgba8Unorm, mips);
  const gpu::Texture target = gpu.device.create_texture({
      .label = "title target",
      .size = {w, h, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  // The viewport is the target's own size, from which the cover crop follows. It is set before the
  // pass is recorded and submitted.
  pipeline.set_viewport(gpu.queue, static_cast<float>(w), static_cast<float>(h));
  gpu::CommandEncoder encoder = gpu.device.create_command_encoder();
  {
    gpu::RenderPass pass = encoder.begin_render_pass(
        {"title pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent()), gpu::StoreOp::Store}}}});
    pipeline.draw(pass);
  }
  gpu.queue.submit(encoder.finish());
  const std::vector<std::uint8_t> bytes = test::read_texture(gpu.device, gpu.queue, target);
  // Regroups the flat bytes into one array per pixel, so that tests can compare whole colours.
  std::vector<Rgba> pixels(std::size_t{w} * h);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = {bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]};
  }
  return pixels;
}

TEST(TitlePipelineGl, a_wide_art_in_a_square_target_shows_its_middle_columns_opaque) {
  auto gpu = test::GpuTestContext::create();
  // A context that could not be created fails the test here with its error text, before *gpu is
  // used.
  ASSERT_TRUE(gpu) << gpu.error();
  // 4 x 2 art, one colour per column, alpha 0: the shader forces alpha to 1.
  const std::array<Rgba, 4> columns = {Rgba{255, 0, 0, 0}, Rgba{0, 255, 0, 0}, Rgba{0, 0, 255, 0},
                                       Rgba{255, 255, 255, 0}};
  std::vector<std::uint8_t> rgba;
  for (int row = 0; row < 2; ++row) {
    for (const Rgba& c : columns) rgba.insert(rgba.end(), c.begin(), c.end());
  }
  // The art is twice as wide as the square target, so half its width shows, from u = 0.25 to 0.75.
  // Those are columns 1 and 2, green and blue, each landing on exactly one target column.
  const std::vector<Rgba> pixels = draw_title(*gpu, build_title_mips(4, 2, std::move(rgba)), 2, 2);
  for (int row = 0; row < 2; ++row) {
    // Every source pixel has alpha 0 and the clear is transparent too, so 255 can come only from
    // the shader.
    EXPECT_EQ(pixels[row * 2 + 0], (Rgba{0, 255, 0, 255})) << "row " << row;
    EXPECT_EQ(pixels[row * 2 + 1], (Rgba{0, 0, 255, 255})) << "row " << row;
  }
}

TEST(TitlePipelineGl, a_target_smaller_than_the_art_reads_the_mip_level_of_its_size) {
  auto gpu = test::GpuTestContext::create();
  ASSERT_TRUE(gpu) << gpu.error();
  // 8 x 8 art whose columns run bright, dark, dark, bright: the 2 x 2 level averages them to grey,
  // while level 0 read at the target pixels' centres (between columns 1 and 2) is dark.
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Columns repeat as 255, 0, 0, 255. Each 2 x 2 block of level 0 pairs a bright column with a
      // dark one: (255 + 0 + 255 + 0 + 2) / 4 = 128. Level 1 is therefore grey throughout, and so
      // is level 2.
      const std::uint8_t v = (x % 4 == 0 || x % 4 == 3) ? 255 : 0;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  }
  // From 8 to 2 pixels a side is a reduction by four, which is two halvings and so level 2.
  const std::vector<Rgba> pixels = draw_title(*gpu, build_title_mips(8, 8, std::move(rgba)), 2, 2);
  for (const Rgba& p : pixels) {
    // The tolerance allows for small differences in sampling, yet stays far from the 0 that level
    // 0 would give.
    EXPECT_NEAR(p[0], 128, 3);
    EXPECT_EQ(p[3], 255);
  }
}

}  // namespace
}  // namespace kavra::render
