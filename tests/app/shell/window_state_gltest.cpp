#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/shell/window_restore.hpp"
#include "app/shell/window_state.hpp"

namespace kavra::app {
namespace {

TEST(WindowPlacement, ReadsFlagsAndPixelSizeOfALiveWindow) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("placement", 40, 50, 640, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();

  const WindowPlacement placement = window_placement(window);
  EXPECT_FALSE(placement.maximized);
  EXPECT_FALSE(placement.fullscreen);
  EXPECT_EQ(placement.inner_size, (WindowSize{640, 480}));

  // A normal window saves its own placement.
  const WindowState state = capture_window_state(placement, WindowState{});
  EXPECT_EQ(state.size, (WindowSize{640, 480}));
  EXPECT_TRUE(state.position.has_value());

  SDL_DestroyWindow(window);
  SDL_Quit();
}

TEST(WindowPlacement, AtADisplayScaleOfTwoTheSavedPixelsBecomeHalfAsManyCoordinates) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  WindowState saved;
  saved.size = WindowSize{1200, 800};
  // Made as the start makes it before the scale is known: the saved pixels read as coordinates.
  SDL_Window* window = SDL_CreateWindow("scaled", 40, 50, 1200, 800, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const std::vector<MonitorRect> monitors = list_monitors();

  restore_saved_pixel_size(window, saved, monitors, 2.0f);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 600);
  EXPECT_EQ(height, 400);

  // At the scale this display really has (1 here) nothing changes; neither does a maximised window.
  restore_saved_pixel_size(window, saved, monitors, window_pixel_scale(window));
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 600);
  WindowState maximised = saved;
  maximised.maximized = true;
  restore_saved_pixel_size(window, maximised, monitors, 2.0f);
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 600);
  EXPECT_FLOAT_EQ(window_pixel_scale(window), 1.0f);

  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
}  // namespace kavra::app
