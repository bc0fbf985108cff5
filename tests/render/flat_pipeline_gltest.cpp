// The flat-quad pipeline drawn into small targets and read back.
#include "render/flat_pipeline.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "render/camera.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

class FlatPipelineTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure()) return;
    camera_layout = camera_bind_group_layout(device);
    camera = Camera::create(device, camera_layout);
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  }

  // Draws the uploaded list into a cleared size × size target whose top-left corner shows world
  // point (origin, origin), one pixel per world unit, and reads it back.
  std::vector<std::uint8_t> draw(std::uint32_t size, float origin) {
    camera.viewport = {static_cast<float>(size), static_cast<float>(size)};
    camera.zoom = 1.0f;
    camera.position = {origin + size * 0.5f, origin + size * 0.5f};
    camera.write(queue);
    const gpu::Texture target = make_target(size, size);
    auto encoder = device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"flat test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      pipeline->draw(pass, camera);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  gpu::BindGroupLayout camera_layout;
  Camera camera;
  std::optional<FlatQuadPipeline> pipeline;
};

TEST_F(FlatPipelineTest, InstanceAtOriginCoversFourUnitsBeyondItsTileOnEverySide) {
  const std::vector<FlatInstance> list = {{{0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}}};
  pipeline->upload(device, queue, list);
  // Pixel p of the target is world −8 + p; the square spans world −4..36, pixels 4..43.
  const auto pixels = draw(48, -8.0f);
  for (std::uint32_t p : {4u, 20u, 43u}) {
    EXPECT_EQ(pixel(pixels, 48, p, p), (std::vector<int>{255, 0, 0, 255})) << p;
    EXPECT_EQ(pixel(pixels, 48, p, 4), (std::vector<int>{255, 0, 0, 255})) << p;
  }
  for (std::uint32_t p : {3u, 44u}) {
    EXPECT_EQ(pixel(pixels, 48, p, 20), (std::vector<int>{0, 0, 0, 0})) << p;
    EXPECT_EQ(pixel(pixels, 48, 20, p), (std::vector<int>{0, 0, 0, 0})) << p;
  }
}

TEST_F(FlatPipelineTest, TintReplacesTheTargetIncludingAlpha) {
  const std::vector<FlatInstance> list = {{{0.0f, 0.0f}, {0.2f, 0.4f, 0.6f, 0.5f}}};
  pipeline->upload(device, queue, list);
  const auto pixels = draw(32, 0.0f);
  EXPECT_EQ(pixel(pixels, 32, 16, 16), (std::vector<int>{51, 102, 153, 128}));
}

TEST_F(FlatPipelineTest, EmptyUploadDrawsNothingAndIgnoresInstanceWrites) {
  const std::vector<FlatInstance> one = {{{0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}};
  pipeline->upload(device, queue, one);
  pipeline->upload(device, queue, {});
  EXPECT_EQ(pipeline->count(), 0u);
  EXPECT_EQ(pipeline->capacity(), 1u);  // the buffer never shrinks
  pipeline->write_instance(queue, 0, {{0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}});
  const auto pixels = draw(32, 0.0f);
  EXPECT_EQ(pixel(pixels, 32, 16, 16), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(FlatPipelineTest, WriteInstanceChangesOneSquareInPlace) {
  const std::vector<FlatInstance> list = {
      {{0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {{64.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
  };
  pipeline->upload(device, queue, list);
  pipeline->write_instance(queue, 1, {{64.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f}});
  pipeline->write_instance(queue, 2, {{0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}});  // beyond count: ignored
  const auto pixels = draw(128, 0.0f);
  EXPECT_EQ(pixel(pixels, 128, 16, 16), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(pixels, 128, 80, 16), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(FlatPipelineTest, InstanceBufferGrowsToExactlyTheLongestList) {
  std::vector<FlatInstance> list(5);
  pipeline->upload(device, queue, list);
  EXPECT_EQ(pipeline->capacity(), 5u);
  EXPECT_EQ(pipeline->instance_buffer().size(), 5u * 24u);
  list.resize(3);
  pipeline->upload(device, queue, list);
  EXPECT_EQ(pipeline->count(), 3u);
  EXPECT_EQ(pipeline->capacity(), 5u);
}

}  // namespace
}  // namespace kavra::render
