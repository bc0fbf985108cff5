/*
 * Checks how a pointer position in the panel becomes a map tile, and when a press counts as a
 * click on that tile. The first two tests go through stand_in_game_view and read the click from
 * UiResults; the last calls panel_point_tile directly to check zoom and the panel's edge. Panel
 * and camera are shared constants, while each test sets up its own input.
 */
#include "app/frame/stand_in_game_view.hpp"

#include <gtest/gtest.h>

namespace kavra::app {
namespace {

using core::Direction;
using core::Position;

// The player on tile (100, 100); the panel 800 × 600 pixels at zoom 1, so its centre (400, 300) is
// the middle of the player's tile.
GameViewInput surface_input() { return GameViewInput{}; }
const std::optional<ui::Rect> k_panel = ui::Rect{0.0f, 0.0f, 800.0f, 600.0f};
// The centre is in map pixels at 32 to a tile: 100 × 32 = 3200. The last value is the floor that
// the resulting tile gets.
const GameViewCamera k_camera{{3200.0f, 3200.0f}, 1.0f, 7};

TEST(StandInGameView, left_click_yields_the_tile_under_the_pointer) {
  struct Case {
    const char* name;
    ui::Vec2f pointer;
    Position tile;
  };
  // The player's tile reaches 16 pixels either side of the centre, so 17 to the left is already
  // tile 99. The corner lies 400 / 32 = 12.5 tiles left and 300 / 32 = 9.375 up; from the middle
  // of tile 100 that lands in column 88 and row 91.
  const Case cases[] = {
      {"the centre is the player's tile", {400.0f, 300.0f}, {100, 100, 7}},
      {"one tile right", {400.0f + 32.0f, 300.0f}, {101, 100, 7}},
      {"just left of the player's tile", {400.0f - 17.0f, 300.0f}, {99, 100, 7}},
      {"the top-left corner", {0.0f, 0.0f}, {88, 91, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameViewInput input = surface_input();
    input.pointer = c.pointer;
    input.primary_pressed = true;
    UiResults results;
    stand_in_game_view(input, k_panel, k_camera, results);
    EXPECT_EQ(results.primary_click, std::optional<Position>{c.tile});
  }
}

// Each call lacks just one condition of a click: first the panel, then the press, then a pointer
// free of windows.
TEST(StandInGameView, no_click_over_a_window_without_a_press_or_without_a_panel) {
  GameViewInput input = surface_input();
  input.pointer = ui::Vec2f{400.0f, 300.0f};
  UiResults results;
  input.primary_pressed = true;
  stand_in_game_view(input, std::nullopt, k_camera, results);
  EXPECT_FALSE(results.primary_click);
  input.primary_pressed = false;
  stand_in_game_view(input, k_panel, k_camera, results);
  EXPECT_FALSE(results.primary_click);
  input.primary_pressed = true;
  input.pointer_over_window = true;
  stand_in_game_view(input, k_panel, k_camera, results);
  EXPECT_FALSE(results.primary_click);
}

TEST(StandInGameView, zoom_scales_the_pointer_distance) {
  const GameViewCamera zoomed{{3200.0f, 3200.0f}, 2.0f, 6};
  // At zoom 2 a tile covers 64 pixels, so this point is one tile right and one up, on the camera's
  // floor 6.
  const auto tile = panel_point_tile({0.0f, 0.0f, 800.0f, 600.0f}, {400.0f + 64.0f, 300.0f - 64.0f}, zoomed);
  EXPECT_EQ(tile, (std::optional<Position>{{101, 99, 6}}));
  // The right edge is outside the panel: x = 800 with a width of 800 gives no tile.
  EXPECT_FALSE(panel_point_tile({0.0f, 0.0f, 800.0f, 600.0f}, {800.0f, 10.0f}, zoomed));
}

}  // namespace
}  // namespace kavra::app
