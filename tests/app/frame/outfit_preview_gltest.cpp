// The outfit preview rendered into its 96 × 96 target and read back: the chosen outfit stands in
// the middle over a transparent background; a look type without outfit draws nothing and leaves
// the last preview in place.
#include "app/frame/outfit_preview.hpp"

#include <gtest/gtest.h>

#include "app/shell/gpu_resources.hpp"
#include "tests/app/demo_world_gpu_fixture.hpp"

namespace kavra::app {
namespace {

class OutfitPreview : public testing::DemoWorldGpuTest {
 protected:
  void SetUp() override {
    DemoWorldGpuTest::SetUp();
    if (HasFatalFailure()) return;
    preview_camera = render::Camera::create(device, camera_layout);
    preview_camera.viewport = {static_cast<float>(k_preview_target_side), static_cast<float>(k_preview_target_side)};
    preview_camera.zoom = k_preview_zoom;
    target.emplace(make_target(k_preview_target_side, k_preview_target_side));
    view.emplace(target->create_view());
  }

  bool render(std::uint16_t look_type) {
    const OutfitPreviewTarget into{device, queue, *pipeline, preview_camera, *view};
    return render_outfit_preview(into, demo.things, atlas, {look_type, 0}, instances);
  }

  render::Camera preview_camera;
  std::optional<gpu::Texture> target;
  std::optional<gpu::TextureView> view;
  std::vector<render::WorldInstance> instances;
};

TEST_F(OutfitPreview, the_outfit_fills_the_middle_over_a_transparent_background) {
  ASSERT_TRUE(render(1));
  const auto pixels = read(*target);
  const auto middle = pixel(pixels, k_preview_target_side, 48, 48);
  EXPECT_EQ(middle[3], 255);
  EXPECT_GT(middle[2], middle[1]) << "the demo outfit is blue";
  // 32 world pixels at 96 / 44 cover about 70 of the 96 pixels: the corners stay clear.
  EXPECT_EQ(pixel(pixels, k_preview_target_side, 2, 2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(pixels, k_preview_target_side, 93, 93), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(OutfitPreview, a_look_type_without_outfit_draws_nothing_and_keeps_the_last_preview) {
  ASSERT_TRUE(render(1));
  const auto before = read(*target);
  EXPECT_FALSE(render(0));
  EXPECT_FALSE(render(60000));
  EXPECT_EQ(read(*target), before);
}

}  // namespace
}  // namespace kavra::app
