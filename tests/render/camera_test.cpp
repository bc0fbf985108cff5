// The camera's uniform: a pure scale, with the camera position subtracted first.
#include "render/camera.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kavra::render {
namespace {

// What the vertex stage computes: view_proj × (world − center, 0, 1), column-major.
std::array<float, 2> to_clip(const CameraUniform& u, std::array<float, 2> world) {
  // The subtraction comes first because floats near 1048576 are 0.125 apart. The difference of 32
  // is exact there, and the scale then applies to a small number.
  const float x = world[0] - u.center[0];
  const float y = world[1] - u.center[1];
  const auto& m = u.view_proj;
  // Column-major: m[0] and m[5] scale, m[12] and m[13] translate. The z column, m[8] to m[11],
  // drops out because z is 0.
  return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]};
}

// position and zoom describe the camera, world is the point to project. Clip y points up while
// world y points down, hence the opposite signs in the table.
struct ClipCase {
  const char* name;
  std::array<float, 2> position;
  std::array<float, 2> viewport;
  float zoom;
  std::array<float, 2> world;
  std::array<float, 2> clip;
};

const ClipCase k_cases[] = {
    {"camera_position_is_the_centre", {500.0f, 700.0f}, {800.0f, 600.0f}, 1.0f, {500.0f, 700.0f}, {0.0f, 0.0f}},
    {"one_tile_right_and_down_at_zoom_1", {0.0f, 0.0f}, {800.0f, 600.0f}, 1.0f, {32.0f, 32.0f}, {0.08f, -0.106667f}},
    {"top_left_corner_of_the_view", {100.0f, 100.0f}, {800.0f, 600.0f}, 1.0f, {-300.0f, -200.0f}, {-1.0f, 1.0f}},
    {"zoom_2_halves_the_visible_extent", {0.0f, 0.0f}, {960.0f, 704.0f}, 2.0f, {240.0f, 176.0f}, {1.0f, -1.0f}},
    // Around a million units the subtraction keeps the result exact.
    {"far_from_the_origin",
     {1048576.0f, 1048576.0f},
     {800.0f, 600.0f},
     1.0f,
     {1048608.0f, 1048608.0f},
     {0.08f, -0.106667f}},
};

class CameraClip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(CameraClip, world_point_lands_at_the_expected_clip_position) {
  const ClipCase& c = GetParam();
  const std::array<float, 2> clip = to_clip(camera_uniform(c.position, c.viewport, c.zoom), c.world);
  EXPECT_NEAR(clip[0], c.clip[0], 1e-5f);
  EXPECT_NEAR(clip[1], c.clip[1], 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, CameraClip, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CameraUniformTest, zoom_2_in_960_by_704_scales_by_4_over_the_viewport_without_translation) {
  const CameraUniform u = camera_uniform({123.0f, 456.0f}, {960.0f, 704.0f}, 2.0f);
  // 2 × 2 / 960 across, and −(2 × 2 / 704) down in the next check.
  EXPECT_NEAR(u.view_proj[0], 0.0041667f, 1e-7f);
  EXPECT_NEAR(u.view_proj[5], -0.0056818f, 1e-7f);
  const std::array<float, 16> others = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Leaves out the two scales, 0 and 5. The rest are plain zeros and ones, so they are compared
  // exactly; elements 12 and 13 stay 0 although the camera is away from the origin.
  for (std::size_t i : {1u, 2u, 3u, 4u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) {
    EXPECT_EQ(u.view_proj[i], others[i]) << "element " << i;
  }
  // The camera position travels here instead of in the matrix, for the shader to subtract.
  EXPECT_EQ(u.center, (std::array<float, 4>{123.0f, 456.0f, 0.0f, 0.0f}));
}

TEST(CameraUniformTest, new_camera_defaults_to_origin_800_by_600_zoom_1) {
  const Camera camera;
  EXPECT_EQ(camera.position, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(camera.viewport, (std::array<float, 2>{800.0f, 600.0f}));
  EXPECT_EQ(camera.zoom, 1.0f);
  // A default camera gives 2 × 1 / 800 = 0.0025.
  EXPECT_NEAR(camera.uniform().view_proj[0], 2.0f / 800.0f, 1e-9f);
}

}  // namespace
}  // namespace kavra::render
