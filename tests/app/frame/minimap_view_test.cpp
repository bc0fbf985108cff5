// The minimap view's following, panning and bake decisions, counted over walks and drags.
#include "app/frame/minimap_view.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace kavra::app {
namespace {

class MinimapViewStep : public ::testing::Test {
 protected:
  MinimapStepResult step() {
    return step_minimap_view(follow, MinimapPanState{pan, pan_player, highlight}, &floor, input);
  }
  // Walks the player one tile east; the camera follows.
  MinimapStepResult walk_east() {
    input.player_position.x += 1;
    input.camera_centre[0] += 32.0f;
    return step();
  }

  MinimapFollow follow;
  MinimapFloor floor;  // fit scale 1: the zoom level alone decides eff
  std::array<float, 2> pan = {0.0f, 0.0f};
  std::optional<core::Position> pan_player;
  std::optional<HouseArea> highlight;
  MinimapStepInput input{
      .zoom = 3, .scale_hint = 180.0f, .camera_centre = {3200.0f, 3200.0f}, .player_position = {100, 100, 7}};
};

TEST_F(MinimapViewStep, WalkingBakesOnlyWhenTheTargetLeavesTheDeadZone) {
  const MinimapStepResult first = step();
  EXPECT_TRUE(first.bake);
  EXPECT_TRUE(first.upload);
  const float dead_zone = 64.0f / first.eff;  // 180 world pixels at zoom 3 on a 180-point picture
  ASSERT_NEAR(dead_zone, 180.0f, 0.01f);

  int bakes = 0;
  int uploads = 0;
  int steps_to_bake = 0;
  for (int i = 1; i <= 6 && bakes == 0; ++i) {
    const MinimapStepResult r = walk_east();
    bakes += r.bake ? 1 : 0;
    uploads += r.upload ? 1 : 0;
    steps_to_bake = i;
    EXPECT_GE(r.uv_rect[0], 0.0f);
    EXPECT_LE(r.uv_rect[2], 1.0f);
  }
  // 5 tiles = 160 pixels stay inside; the sixth (192) leaves it and bakes once, centred on the target.
  EXPECT_EQ(steps_to_bake, 6);
  EXPECT_EQ(bakes, 1);
  EXPECT_EQ(uploads, 0);
  EXPECT_EQ(follow.view.texture_origin, (std::array<float, 2>{3200.0f + 6 * 32.0f + 16.0f, 3216.0f}));
  EXPECT_FALSE(step().bake);
}

TEST_F(MinimapViewStep, AFloorChangeBakesAtOnceAndUploadsOnlyOnAFloorOrCacheChange) {
  step();
  input.camera_centre[0] += 64.0f;  // inside the dead zone: no re-centring
  EXPECT_FALSE(step().bake);

  input.minimap_floor = 6;
  const MinimapStepResult other_floor = step();
  EXPECT_TRUE(other_floor.bake);
  EXPECT_TRUE(other_floor.upload);
  EXPECT_EQ(follow.view.texture_origin, (std::array<float, 2>{3280.0f, 3216.0f}));

  input.zoom = 4;  // a new zoom bakes with the squares already uploaded
  const MinimapStepResult zoomed = step();
  EXPECT_TRUE(zoomed.bake);
  EXPECT_FALSE(zoomed.upload);

  floor.dirty = true;  // a tile changed while the floor was not the uploaded one
  follow.view.baked_floor.reset();
  const MinimapStepResult changed = step();
  EXPECT_TRUE(changed.bake);
  EXPECT_TRUE(changed.upload);
  EXPECT_FALSE(floor.dirty);
}

TEST_F(MinimapViewStep, TheShownQuarterStaysOnTheTexture) {
  step();
  for (const std::array<float, 2> far : {std::array<float, 2>{170.0f, -170.0f}, std::array<float, 2>{-1e6f, 1e6f}}) {
    pan = far;
    pan_player = input.player_position;
    const MinimapStepResult r = step();
    const float cx = (r.uv_rect[0] + r.uv_rect[2]) / 2.0f;
    const float cy = (r.uv_rect[1] + r.uv_rect[3]) / 2.0f;
    EXPECT_TRUE(cx >= 0.25f && cx <= 0.75f && cy >= 0.25f && cy <= 0.75f) << cx << ", " << cy;
    EXPECT_FLOAT_EQ(r.uv_rect[2] - r.uv_rect[0], 0.5f);
  }
}

TEST_F(MinimapViewStep, ADragMovesTheDotAndTheNextPlayerStepResetsPanAndHighlight) {
  step();
  highlight = HouseArea{95, 95, 96, 96, 7};
  input.dragging = true;
  input.drag_delta = {45.0f, 0.0f};  // a quarter of the picture to the right
  const MinimapStepResult dragged = step();
  EXPECT_TRUE(dragged.show_player_dot);
  EXPECT_NEAR(dragged.player_dot[0], 0.75f, 1e-4f);
  EXPECT_NEAR(dragged.player_dot[1], 0.5f, 1e-4f);
  EXPECT_TRUE(highlight.has_value());

  input.dragging = false;
  input.drag_delta = {0.0f, 0.0f};
  EXPECT_NEAR(step().player_dot[0], 0.75f, 1e-4f);  // the pan stays while the player stands
  EXPECT_TRUE(highlight.has_value());

  const MinimapStepResult walked = walk_east();
  EXPECT_EQ(pan, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_FALSE(highlight.has_value());
  EXPECT_EQ(walked.player_dot, (std::array<float, 2>{0.5f, 0.5f}));
}

TEST_F(MinimapViewStep, AnotherFloorShowsNoDotAndNoHighlight) {
  MinimapCache cache;
  cache[7] = floor;
  cache[6] = floor;
  step();
  input.minimap_floor = 6;
  EXPECT_FALSE(step().show_player_dot);
  EXPECT_EQ(minimap_highlight_rect(cache, follow.view, HouseArea{100, 100, 101, 101, 7}), std::nullopt);
  const auto shown = minimap_highlight_rect(cache, follow.view, HouseArea{100, 100, 101, 101, 6});
  ASSERT_TRUE(shown.has_value());
  // At zoom 3 a tile is 8 points wide: two tiles from the first one's left to the second one's right.
  EXPECT_NEAR(shown->max[0] - shown->min[0], 16.0f, 1e-3f);
  EXPECT_NEAR(shown->max[1] - shown->min[1], 16.0f, 1e-3f);
}

}  // namespace
}  // namespace kavra::app
