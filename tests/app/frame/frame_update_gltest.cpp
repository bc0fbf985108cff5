// The UI pass of the frame over an application state built on a real GPU device and toolkit: in
// the game the game view covers the surface and reads the walking keys.
#include "app/frame/frame_update.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/frame/loop_entry.hpp"
#include "app/shell/app_start.hpp"
#include "app/shell/demo_assets.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

class FrameUpdateGl : public testing::DemoAppGlTest {
 protected:
  // On a screen where the game view's default size fits.
  App game_app() {
    SDL_SetWindowSize(gpu_.gl->window(), 1920, 1080);
    return demo_app();
  }
};

SDL_Event key_event(Uint32 type, SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  return event;
}

TEST_F(FrameUpdateGl, in_the_game_the_world_lies_in_the_hud_viewport_and_holding_w_walks_north) {
  App app = game_app();
  ASSERT_TRUE(is_game_screen(app.screen));
  FrameScratch scratch;
  frame_clock_and_input(app, scratch);
  run_ui_pass(app, scratch);
  after_ui_pass(app, scratch);
  // The "Game" window at its default place and size, without its 16-point strip.
  EXPECT_EQ(scratch.game_view_rect, (ui::Rect{20.0f, 36.0f, 980.0f, 740.0f}));
  EXPECT_FALSE(scratch.game_view.held_walk_direction);

  feed_ui_input(app, key_event(SDL_KEYDOWN, SDL_SCANCODE_W));
  scratch.reset();
  run_ui_pass(app, scratch);
  EXPECT_EQ(scratch.game_view.held_walk_direction, std::optional<core::Direction>{core::Direction::North});

  feed_ui_input(app, key_event(SDL_KEYUP, SDL_SCANCODE_W));
  scratch.reset();
  run_ui_pass(app, scratch);
  EXPECT_FALSE(scratch.game_view.held_walk_direction);
}

TEST_F(FrameUpdateGl, on_the_login_screen_no_game_view_is_recorded) {
  App app = game_app();
  app.screen = LoginForm{};
  FrameScratch scratch;
  run_ui_pass(app, scratch);
  EXPECT_FALSE(scratch.game_view_rect);
}

}  // namespace
}  // namespace kavra::app
