/*
 * Checks how light sources and cell flags become a per-tile tint and then RGBA bytes. Floors go
 * into build_tile_tint_grid deepest first, together with an ambient colour and the world light.
 * Each higher floor then covers, dims or lets through what lies below it. write_light_grid_bytes
 * turns the float colours into bytes, and build_frame_light_grid does the whole path for a frame,
 * filling floor and byte buffers that the caller owns. Expected values are worked out by hand from
 * steps of 0.2 per tile of radius and factors of 0.8.
 */
#include "app/frame/light_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kavra::app {
namespace {

using Rgb = std::array<float, 3>;

constexpr Rgb k_black = {0, 0, 0};
// The three channels differ, so a swapped channel would fail the comparisons.
constexpr Rgb k_day = {200, 180, 160};

// Cells run row by row: with 18 columns, (3, 4) is 4 × 18 + 3 = 75 and the last cell, (17, 13), is
// 251.
std::size_t cell(std::int32_t column, std::int32_t row) {
  return static_cast<std::size_t>(row * k_light_grid_columns + column);
}

// A light centred on tile (column, row).
LightSource light_at(std::int32_t column, std::int32_t row, Rgb colour, std::uint16_t radius) {
  return {
      static_cast<float>(column) * 32 + 16, static_cast<float>(row) * 32 + 16, colour[0], colour[1], colour[2], radius};
}

FloorLightInput all_ground() {
  FloorLightInput floor;
  floor.data.ground_cells.set();
  return floor;
}

// Strength is 0.2 for each tile of radius left over after the distance: 3 gives 0.6 at the centre,
// 0.2 two tiles away and 0 at three, so the cell at the full radius stays black.
TEST(LightGrid, RadiusThreeLightFallsOffAndStopsAtThreeTiles) {
  FloorLightInput floor = all_ground();
  floor.data.lights.push_back(light_at(8, 6, {250, 100, 50}, 3));
  const TintGrid grid = build_tile_tint_grid(std::span(&floor, 1), k_black, k_black);
  EXPECT_FLOAT_EQ(grid[cell(8, 6)][0], 0.6f * 250);
  EXPECT_FLOAT_EQ(grid[cell(8, 6)][2], 0.6f * 50);
  EXPECT_FLOAT_EQ(grid[cell(10, 6)][0], 0.2f * 250) << "two tiles away";
  EXPECT_EQ(grid[cell(11, 6)], k_black) << "three tiles away";
  EXPECT_EQ(grid[cell(8, 3)], k_black);
}

// No ground is set here, so the centre's 0.6 is multiplied by a further 0.8: 0.6 × 0.8 × 250 =
// 120.
TEST(LightGrid, CellsWithoutGroundTakeLessLight) {
  FloorLightInput floor;
  floor.data.lights.push_back(light_at(8, 6, {250, 250, 250}, 3));
  const TintGrid grid = build_tile_tint_grid(std::span(&floor, 1), k_black, k_black);
  EXPECT_FLOAT_EQ(grid[cell(8, 6)][1], 0.6f * 0.8f * 250);
}

TEST(LightGrid, LightsNeverDarkenAndStayInsideTheGrid) {
  FloorLightInput floor = all_ground();
  floor.data.lights.push_back(light_at(0, 0, {100, 100, 100}, 4));
  floor.data.lights.push_back(light_at(17, 13, {255, 255, 255}, 2));
  // A NaN or huge position has no valid integer cell, and converting it to one is undefined in
  // C++, so such a light has to be dropped before its cell is worked out.
  floor.data.lights.push_back({std::numeric_limits<float>::quiet_NaN(), -1e30f, 255, 255, 255, 5});
  // The brighter of light and ambient wins; they are not added. At (0, 0) the light gives 80
  // against 90 and loses, at (17, 13) it gives 102 and wins.
  const TintGrid grid = build_tile_tint_grid(std::span(&floor, 1), {90, 90, 90}, k_day);
  EXPECT_EQ(grid[cell(0, 0)], (Rgb{90, 90, 90})) << "0.8 × 100 is below the ambient";
  EXPECT_FLOAT_EQ(grid[cell(17, 13)][0], 0.4f * 255);
  EXPECT_EQ(grid[cell(16, 13)], (Rgb{90, 90, 90})) << "0.2 × 255 is below the ambient";
}

TEST(LightGrid, LightColourAboveTheScaleIsHeldAt255) {
  FloorLightInput floor = all_ground();
  floor.data.lights.push_back(light_at(5, 5, {300, 0, 0}, 9));
  const TintGrid grid = build_tile_tint_grid(std::span(&floor, 1), k_black, k_black);
  EXPECT_FLOAT_EQ(grid[cell(5, 5)][0], 255.0f);
}

TEST(LightGrid, BelowTheSurfaceOnlyOpenTilesTakeTheWorldLight) {
  FloorLightInput floor8 = all_ground();
  // Only this cell is marked open to the surface, so it alone takes k_day; all the others keep the
  // black ambient even though they have ground.
  floor8.data.surface_cells.set(cell(3, 4));
  const TintGrid grid = build_tile_tint_grid(std::span(&floor8, 1), k_black, k_day);
  for (std::size_t i = 0; i < k_light_grid_cells; ++i) {
    EXPECT_EQ(grid[i], i == cell(3, 4) ? k_day : k_black) << "cell " << i;
  }
}

// Four cells of the upper floor show the four outcomes: floor change, covered, surface and empty.
// Dimming for the player's floor comes before the cell rules, because the covered cell ends at
// exactly 20 and the surface cell at exactly k_day, neither multiplied by 0.8.
TEST(LightGrid, HigherFloorsCoverOrLetThroughTheLightBelow) {
  std::vector<FloorLightInput> floors(2);
  floors[0] = all_ground();
  floors[0].data.lights.push_back(light_at(8, 6, {250, 250, 250}, 3));  // 150 at its cell
  floors[1].is_player_floor = true;
  floors[1].data.ground_cells.set(cell(8, 6));
  floors[1].data.floor_change_cells.set(cell(8, 6));
  floors[1].data.ground_cells.set(cell(9, 6));  // covered: back to the ambient
  floors[1].data.surface_cells.set(cell(10, 6));
  const Rgb ambient = {20, 20, 20};
  const TintGrid grid = build_tile_tint_grid(floors, ambient, k_day);
  // The 150 from below becomes 120 after the dimming and 96 after passing through the floor
  // change.
  EXPECT_FLOAT_EQ(grid[cell(8, 6)][0], 150.0f * 0.8f * 0.8f) << "dimmed for the player's floor, then let through";
  EXPECT_EQ(grid[cell(9, 6)], ambient);
  EXPECT_EQ(grid[cell(10, 6)], k_day);
  EXPECT_FLOAT_EQ(grid[cell(0, 13)][0], 20.0f * 0.8f) << "open cell only dimmed";
}

// The lit call's result is thrown away; it is there so that anything kept between calls would show
// up in the dark grid that follows.
TEST(LightGrid, EachCallStartsFromItsInputs) {
  FloorLightInput lit = all_ground();
  lit.data.lights.push_back(light_at(8, 6, {250, 250, 250}, 3));
  (void)build_tile_tint_grid(std::span(&lit, 1), k_black, k_black);
  const FloorLightInput dark = all_ground();
  const TintGrid grid = build_tile_tint_grid(std::span(&dark, 1), k_black, k_black);
  EXPECT_EQ(grid[cell(8, 6)], k_black);
  EXPECT_EQ(build_tile_tint_grid({}, {1, 2, 3}, k_day)[0], (Rgb{1, 2, 3})) << "no floors: the ambient";
}

TEST(LightGrid, BytesAreClampedTruncatedAndOpaque) {
  TintGrid grid{};
  grid[0] = {-5.0f, 127.9f, 300.0f};
  grid[1] = {std::numeric_limits<float>::quiet_NaN(), 0.5f, 255.0f};
  // The fill value 7 makes bytes that were never written stand out.
  std::vector<std::uint8_t> bytes(k_light_grid_cells * 4, 7);
  write_light_grid_bytes(grid, bytes);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8)),
            (std::vector<std::uint8_t>{0, 127, 255, 255, 0, 0, 255, 255}));
  // Six bytes hold one whole cell of four, so the last two must keep their 7.
  std::vector<std::uint8_t> short_buffer(6, 7);
  write_light_grid_bytes(grid, short_buffer);
  EXPECT_EQ(short_buffer, (std::vector<std::uint8_t>{0, 127, 255, 255, 7, 7})) << "only whole cells";
}

// A frame with no light sources: an empty map and a player who gives no light.
struct DarkFrame {
  assets::DatFile things;
  WorldMap world;
  FrameState frame;
  std::vector<FloorLightInput> floors;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(k_light_grid_cells * 4, 7);

  explicit DarkFrame(std::int8_t z) {
    frame.camera_floor = static_cast<std::uint8_t>(z);
    frame.player.position = {5, 5, z};
    // A dead player gives no light, which leaves the world light as the only thing that can colour
    // the grid.
    frame.player.dead = true;
  }
  void build(const LightGridView& view) { (void)build_frame_light_grid({things, world, frame}, view, floors, bytes); }
};

TEST(FrameLightGrid, CollectsTheLitFloorsDeepestFirstAndFadesTheWorldLight) {
  DarkFrame dark(6);
  LightGridView view;
  // The centre of the player's tile: 5 × 32 + 16 = 176.
  view.world_camera = {176, 176};
  view.viewed_floor = 6;
  view.roof_cut = 5;
  view.fade_from = {0, 0, 0};
  view.fade_to = {200, 100, 40};
  view.fade_seconds = 2.0;
  dark.build(view);
  // The floors are 7, 6 and 5. Floor 5 lies above the player and has no tiles, so it must leave
  // the colours alone: 100 × 0.8 = 80 and not 64.
  ASSERT_EQ(dark.floors.size(), 3u);
  EXPECT_FALSE(dark.floors[0].is_player_floor) << "floor 7 first";
  EXPECT_TRUE(dark.floors[1].is_player_floor) << "then floor 6";
  // Half way through the fade: (100, 50, 20), dimmed once on the player's floor.
  for (std::size_t i = 0; i < k_light_grid_cells; ++i) {
    ASSERT_EQ((std::array<std::uint8_t, 4>{dark.bytes[i * 4], dark.bytes[i * 4 + 1], dark.bytes[i * 4 + 2],
                                           dark.bytes[i * 4 + 3]}),
              (std::array<std::uint8_t, 4>{80, 40, 16, 255}))
        << "cell " << i;
  }
}

TEST(FrameLightGrid, UnderGroundWithoutLightsIsBlack) {
  DarkFrame dark(9);
  LightGridView view;
  view.viewed_floor = 9;
  view.roof_cut = 9;
  view.fade_seconds = 100.0;
  dark.build(view);
  EXPECT_EQ(dark.floors.size(), 3u) << "floors 11 down to 9";
  // Every fourth byte is alpha and stays 255; the zeros must really be written, since the buffer
  // started out filled with 7.
  for (std::size_t i = 0; i < dark.bytes.size(); ++i) EXPECT_EQ(dark.bytes[i], i % 4 == 3 ? 255 : 0) << i;
}

}  // namespace
}  // namespace kavra::app
