#include <SDL.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kavra::app
