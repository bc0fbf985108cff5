/*
 * Pins down the arithmetic behind a frame of the world with plain numbers and no graphics device:
 * where the view sits in the panel, in which order floors are drawn, where a missile is and how
 * the light grid lies around the camera. The tests share no state, so their order does not matter.
 * Two measures run through the expected values: a tile is 32 pixels, and the unscaled view is 480
 * × 352 pixels, or 15 × 11 tiles.
 */
#include "app/frame/render_geometry.hpp"

#include "app/frame/floor_lists.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace kavra::app {
namespace {

TEST(RenderGeometry, PanelSizesGiveScaleZoomTargetAndCentredView) {
  struct Case {
    const char* name;
    std::array<float, 2> size;
    float scale;
    float zoom;
    std::array<std::uint32_t, 2> target;
    std::array<float, 4> view;
  };
  // The smaller of width / 480 and height / 352 is the scale, held between 0.1 and 8; the zoom is
  // that scale rounded up. At 481 × 353 the width decides (481 / 480), and the zoom of 2 makes a
  // 960 × 704 target. A view larger than its panel starts outside it: (10 - 48) / 2 = -19.
  const std::vector<Case> cases = {
      {"base size", {480, 352}, 1.0f, 1.0f, {480, 352}, {0, 0, 480, 352}},
      {"one pixel more", {481, 353}, 481.0f / 480.0f, 2.0f, {960, 704}, {0, 0, 481, 353}},
      {"tiny", {10, 10}, 0.1f, 1.0f, {480, 352}, {-19, -13, 48, 35}},
      {"huge", {100000, 100000}, 8.0f, 8.0f, {3840, 2816}, {48080, 48592, 3840, 2816}},
      {"wide panel centres horizontally", {960, 352}, 1.0f, 1.0f, {480, 352}, {240, 0, 480, 352}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewGeometry view = view_geometry({0, 0}, c.size, 1.0f);
    EXPECT_FLOAT_EQ(view.display_scale, c.scale);
    EXPECT_EQ(view.render_zoom, c.zoom);
    EXPECT_EQ(view.target_size, c.target);
    EXPECT_EQ(view.view_rect, c.view);
  }
}

// The corners are 240 × 176 points apart, which at 2 pixels a point is exactly the base size; the
// corner is scaled too, from (10, 20) to (20, 40).
TEST(RenderGeometry, PanelInPointsIsScaledToPixels) {
  const ViewGeometry view = view_geometry({10, 20}, {250, 196}, 2.0f);
  EXPECT_FLOAT_EQ(view.display_scale, 1.0f);
  EXPECT_EQ(view.view_rect, (std::array<float, 4>{20, 40, 480, 352}));
}

// With one side unusable the other sets the scale (704 / 352 = 2); with neither, the scale falls
// to its lower bound of 0.1. The broken coordinate of the view's corner comes out as 0.
TEST(RenderGeometry, ASideThatIsNotANumberCountsAsTheOtherAndNoNotANumberComesOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::array<float, 2> min;
    std::array<float, 2> max;
    float scale;
    std::array<float, 4> view;
  };
  const std::vector<Case> cases = {
      {"no width", {0, 0}, {nan, 704}, 2.0f, {0, 0, 960, 704}},
      {"no height", {0, 0}, {960, nan}, 2.0f, {0, 0, 960, 704}},
      {"no size at all", {0, 0}, {nan, nan}, 0.1f, {0, 0, 48, 35}},
      {"no corner", {nan, 10}, {480, 362}, 1.0f, {0, 10, 480, 352}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewGeometry view = view_geometry(c.min, c.max, 1.0f);
    EXPECT_FLOAT_EQ(view.display_scale, c.scale);
    EXPECT_EQ(view.view_rect, c.view);
    // Also fails on a zoom that is not a number, since every ordered comparison with one is false.
    EXPECT_GE(view.render_zoom, 1.0f);
  }
}

// Half a tile is 16 pixels: 160.4 + 16 = 176.4 goes down to 176, 160.6 + 16 = 176.6 goes up to
// 177.
TEST(RenderGeometry, WorldCameraIsHalfATileOnRounded) {
  EXPECT_EQ(world_camera_centre({160.4f, 160.6f}), (std::array<float, 2>{176, 177}));
}

TEST(RenderGeometry, FloorDrawOrder) {
  struct Case {
    std::uint8_t z;
    std::int8_t cut;
    std::vector<std::uint8_t> order;
  };
  // Down to floor 7 the drawing always starts at 7 and ends at the cut, even when the viewed floor
  // is higher up. Below ground the viewed floor comes last, and from 9 the floor above it, 8, is
  // drawn first.
  const std::vector<Case> cases = {
      {7, 5, {7, 6, 5}},    {7, 7, {7}},        {0, 0, {7, 6, 5, 4, 3, 2, 1, 0}}, {5, 0, {7, 6, 5, 4, 3, 2, 1, 0}},
      {5, 4, {7, 6, 5, 4}}, {8, 0, {10, 9, 8}}, {9, 0, {8, 11, 10, 9}},           {15, 0, {13, 14, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.z});
    const FloorDrawLists lists = floor_draw_lists(c.z, c.cut);
    // The three parts are joined into one order, so the cases check the sequence and not where it
    // is split.
    std::vector<std::uint8_t> order(lists.before.begin(), lists.before.end());
    order.push_back(lists.viewed);
    order.insert(order.end(), lists.after.begin(), lists.after.end());
    EXPECT_EQ(order, c.order);
  }
}

// The viewed floor comes first and the rest follow by rising number. No cut is passed in, so floor
// 7 prepares all the floors above it.
TEST(RenderGeometry, PreparedFloors) {
  const auto prepared = [](std::uint8_t z) {
    const FloorList floors = prepared_floor_list(z);
    return std::vector<std::uint8_t>(floors.begin(), floors.end());
  };
  EXPECT_EQ(prepared(7), (std::vector<std::uint8_t>{7, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(prepared(8), (std::vector<std::uint8_t>{8, 9, 10}));
  EXPECT_EQ(prepared(15), (std::vector<std::uint8_t>{15, 13, 14}));
}

TEST(RenderGeometry, MissileFlight) {
  EXPECT_DOUBLE_EQ(missile_flight_ms(16, 0), 600.0);
  EXPECT_DOUBLE_EQ(missile_flight_ms(0, 0), 0.0);
  EXPECT_EQ(missile_position({5, 5, 7}, {5, 5, 7}, 0.0), (std::array<float, 2>{160, 160}))
      << "no flight: at the destination at once";
  // Half of the 600 ms flight covers 8 of 16 tiles, 8 × 32 = 256; past its end the missile stays
  // at the destination, 16 × 32 = 512.
  EXPECT_EQ(missile_position({0, 0, 7}, {16, 0, 7}, 300.0), (std::array<float, 2>{256, 0}));
  EXPECT_EQ(missile_position({0, 0, 7}, {16, 0, 7}, 900.0), (std::array<float, 2>{512, 0}));
  // Column and row are the step in x and y plus one: East (1, 0) gives (2, 1), SouthWest (-1, 1)
  // gives (0, 2).
  EXPECT_EQ(missile_pattern(core::Direction::East), (std::array<std::uint32_t, 2>{2, 1}));
  EXPECT_EQ(missile_pattern(core::Direction::SouthWest), (std::array<std::uint32_t, 2>{0, 2}));
  // Pattern (2, 1) of a 3-wide pattern, 2 layers, second layer, 1×1: ((1×3+2)×2+1) = 11.
  EXPECT_EQ(missile_sprite_index({2, 1}, 3, 2, 1, 1, 0, 1, 0), 11u);
}

TEST(RenderGeometry, LightGrid) {
  // The view's left edge is at 176 - 240 = -64, tile -2, and its top at 176 - 176 = 0, tile 0; the
  // grid starts one tile before both.
  EXPECT_EQ(light_grid_origin({176, 176}), (std::array<std::int32_t, 2>{-3, -1}));
  EXPECT_EQ(light_floor_range(7, 5), (std::array<std::uint8_t, 2>{5, 7}));
  EXPECT_EQ(light_floor_range(14, 0), (std::array<std::uint8_t, 2>{14, 15}));
  EXPECT_EQ(faded_light({0, 0, 0}, {100, 200, 40}, 2.0), (std::array<float, 3>{50, 100, 20}));
  // A time past the end of the fade gives the target light itself and does not overshoot.
  EXPECT_EQ(faded_light({0, 0, 0}, {100, 200, 40}, 9.0), (std::array<float, 3>{100, 200, 40}));
  // The camera at the grid's centre sees 480 × 352 of its 576 × 448 pixels.
  const auto uv = light_uv_rect({288, 224}, {0, 0}, {960, 704}, 2.0f);
  // The 960 × 704 target at zoom 2 spans 480 × 352 world pixels: from 288 - 240 = 48 to 528
  // across, and from 224 - 176 = 48 to 400 down.
  EXPECT_FLOAT_EQ(uv[0], 48.0f / 576.0f);
  EXPECT_FLOAT_EQ(uv[1], 48.0f / 448.0f);
  EXPECT_FLOAT_EQ(uv[2], 528.0f / 576.0f);
  EXPECT_FLOAT_EQ(uv[3], 400.0f / 448.0f);
}

TEST(RenderGeometry, PreviewFloorKeysStayWithinTheFloors) {
  EXPECT_EQ(preview_floor_after_keys(7, true, false), 6);
  EXPECT_EQ(preview_floor_after_keys(7, false, true), 8);
  EXPECT_EQ(preview_floor_after_keys(0, true, false), 0);
  EXPECT_EQ(preview_floor_after_keys(15, false, true), 15);
  // At floor 0 the order shows: PageUp is stopped at 0 and PageDown then gives 1, while the
  // reverse order would end at 0.
  EXPECT_EQ(preview_floor_after_keys(0, true, true), 1) << "PageUp first, then PageDown";
}

}  // namespace
}  // namespace kavra::app
