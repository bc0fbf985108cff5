// The minimap bake into a small target, read back: the clear colour, the squares around the
// centre, and a bake without upload drawing the squares uploaded before.
#include "app/frame/minimap_bake.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/gpu/fixture.hpp"

namespace kavra::app {
namespace {

class MinimapBake : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    if (HasFatalFailure()) return;
    camera_layout = render::camera_bind_group_layout(device);
    camera = render::Camera::create(device, camera_layout);
    camera.viewport = {64.0f, 64.0f};
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
    target.emplace(make_target(64, 64));
    view.emplace(target->create_view());
  }
  std::vector<std::uint8_t> bake(const MinimapFloor* floor, bool upload,
                                 const std::optional<render::FlatPicture>* picture = nullptr) {
    // eff 8: the 64-pixel target spans 512 ÷ 8 = 64 world pixels, world 32..96.
    bake_minimap({device, queue, *view, *pipeline, camera}, floor, upload, {64.0f, 64.0f}, 8.0f, picture);
    return read(*target);
  }

  gpu::BindGroupLayout camera_layout;
  render::Camera camera;
  std::optional<render::FlatQuadPipeline> pipeline;
  std::optional<gpu::Texture> target;
  std::optional<gpu::TextureView> view;
};

TEST_F(MinimapBake, ClearsToDarkGreyAndDrawsTheSquaresAroundTheCentre) {
  MinimapFloor floor;
  floor.instances = {{{32.0f, 32.0f}, {0.0f, 1.0f, 0.0f, 1.0f}}};  // tile (1, 1): world 28..68 with its overscan
  const auto first = bake(&floor, true);
  EXPECT_EQ(pixel(first, 64, 10, 10), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(first, 64, 50, 50), (std::vector<int>{13, 13, 13, 255}));

  // Without an upload the squares uploaded before are drawn again.
  const auto again = bake(nullptr, false);
  EXPECT_EQ(pixel(again, 64, 10, 10), (std::vector<int>{0, 255, 0, 255}));

  // A floor without squares shows only the clear colour.
  const auto empty = bake(nullptr, true);
  EXPECT_EQ(pixel(empty, 64, 10, 10), (std::vector<int>{13, 13, 13, 255}));
}

TEST_F(MinimapBake, ASquaresPictureWorkedOutAheadBakesTheSamePixels) {
  // 80 × 80 tiles from tile (-20, -20), every third one left out, in the list's x-then-y order.
  MinimapFloor floor;
  for (int x = -20; x < 60; ++x) {
    for (int y = -20; y < 60; ++y) {
      if ((x + 2 * y) % 3 == 0) continue;
      const float shade = static_cast<float>((x * 7 + y * 13) % 5) / 4.0f;
      floor.instances.push_back(
          {{32.0f * static_cast<float>(x), 32.0f * static_cast<float>(y)}, {shade, 1.0f - shade, 0.5f, 1.0f}});
    }
  }
  const std::optional<render::FlatPicture> ahead = render::flat_picture_of(floor.instances);
  ASSERT_TRUE(ahead.has_value());
  const auto given = bake(&floor, true, &ahead);
  EXPECT_TRUE(pipeline->drawn_as_picture());
  const auto worked_out = bake(&floor, true);
  EXPECT_EQ(given, worked_out);
}

}  // namespace
}  // namespace kavra::app
