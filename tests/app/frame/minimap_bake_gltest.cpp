// The minimap bake into a small target, read back: the clear colour, the squares around the
// centre, and a bake without upload drawing the squares uploaded before.
#include "app/frame/minimap_bake.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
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

TEST_F(MinimapBake, AFloorKeptAsAGridBakesLikeItsList) {
  // 80 × 80 tiles from tile (-20, -20): cube colours, greys and gaps, as a grid and as a list.
  MinimapFloor grid_floor;
  MinimapFloor list_floor;
  MinimapGrid& grid = grid_floor.grid.emplace();
  grid.first_tile = {-20, -20};
  grid.tiles = {80, 80};
  grid.codes.assign(80 * 80, 0);
  for (int x = -20; x < 60; ++x) {
    for (int y = -20; y < 60; ++y) {
      const int pattern = (x * 7 + y * 13 + 400) % 23;
      if (pattern == 0) continue;
      const bool grey = pattern == 1;
      const auto code = static_cast<std::uint8_t>(grey ? k_minimap_grey_code : pattern * 9);
      grid.codes[static_cast<std::size_t>((x + 20) * 80 + (y + 20))] = code;
      ++grid.squares;
      const MinimapRgb rgb = grey ? k_minimap_background : minimap_index_rgb(code);
      list_floor.instances.push_back(
          {{32.0f * static_cast<float>(x), 32.0f * static_cast<float>(y)}, {rgb[0], rgb[1], rgb[2], 1.0f}});
    }
  }
  // eff 1/8: the target spans 4096 world pixels around world (640, 640), the whole floor.
  const auto bake_whole = [&](const MinimapFloor& floor, const std::optional<render::FlatPicture>* picture) {
    bake_minimap({device, queue, *view, *pipeline, camera}, &floor, true, {640.0f, 640.0f}, 0.125f, picture);
    return read(*target);
  };
  const auto from_list = bake_whole(list_floor, nullptr);
  EXPECT_TRUE(pipeline->drawn_as_picture());
  const auto from_grid = bake_whole(grid_floor, nullptr);
  EXPECT_EQ(pipeline->count(), list_floor.instances.size());
  EXPECT_EQ(from_grid, from_list);
  const std::optional<render::FlatPicture> ahead = minimap_grid_picture(grid);
  EXPECT_EQ(bake_whole(grid_floor, &ahead), from_list);
  // Many colours show, so that codes mixed up would.
  std::set<std::vector<int>> colours;
  for (std::uint32_t p = 0; p < 64; ++p) colours.insert(pixel(from_list, 64, p, 63 - p));
  EXPECT_GT(colours.size(), 10u);
}

}  // namespace
}  // namespace kavra::app
