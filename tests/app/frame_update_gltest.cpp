// The UI pass of the frame over an application state built on a real GPU device and toolkit: in
// the game the stand-in game view covers the surface and reads the walking keys.
#include "app/frame_update.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/app_start.hpp"
#include "app/demo_assets.hpp"
#include "app/frame_stand_in.hpp"
#include "scoped_env.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Fixture for the frame tests: SetUp makes the GPU context and settles the environment, and
// game_app() then builds an App over both, so a test calls it once SetUp has passed.
class FrameUpdateGl : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    ASSERT_TRUE(created.has_value()) << created.error();
    gpu_ = std::move(*created);
    // Variables set on the machine running the test must not steer start-up, so they are removed
    // before an App is built.
    for (const char* name : {"PELMORA_MAP_PREVIEW_POS", "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD",
                             "KAVRA_AUTO_DUMP_SECS", "KAVRA_ASSETS_DIR", "KAVRA_AUGMENT_ITEMS_KVX",
                             "KAVRA_AUGMENT_ASSETS_DIR"}) {
      env_.unset(name);
    }
    // Data and layouts point into the fixture's temporary directories, keeping the user's own
    // files out of the test.
    env_.set("PELMORA_DATA_DIR", data_.path().string());
    env_.set("KAVRA_LAYOUT_DIR", (settings_.path() / "layouts").string());
  }

  App game_app() {
    env_.set("PELMORA_MAP_PREVIEW", "");
    Graphics g;
    // The window still belongs to gpu_, so the handle gets a deleter that does nothing; a real one
    // would destroy the window a second time.
    g.window = WindowHandle(gpu_.gl->window(), [](SDL_Window*) {});
    g.device = gpu_.device;
    g.queue = gpu_.queue;
    g.surface_config.width = 640;
    g.surface_config.height = 480;
    g.surface_config.format = gpu::TextureFormat::Rgba8Unorm;
    g.surface_format = gpu::TextureFormat::Rgba8Unorm;
    AssetSet demo = build_demo_assets();
    return app_new(AppStartInput{.sprites = std::move(demo.sprites),
                                 .graphics = std::move(g),
                                 .thing_types = std::make_shared<const assets::DatFile>(std::move(demo.things)),
                                 .world_map = {}});
  }

  // Declared first and therefore destroyed last among the members; a test's local App is gone even
  // earlier, while its device still exists.
  test::GpuTestContext gpu_;
  ScopedEnv env_;
  TempDir data_;
  TempDir settings_;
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

TEST_F(FrameUpdateGl, in_the_game_the_view_covers_the_surface_and_holding_w_walks_north) {
  App app = game_app();
  ASSERT_TRUE(is_game_screen(app.screen));
  FrameScratch scratch;
  frame_clock_and_input(app, scratch);
  run_ui_pass(app, scratch);
  after_ui_pass(app, scratch);
  EXPECT_EQ(scratch.game_view.panel, (ui::Rect{0.0f, 0.0f, 640.0f, 480.0f}));
  EXPECT_FALSE(scratch.game_view.held_walk_direction);

  // The press is fed once and then the scratch is cleared, so North has to come from key state
  // kept in the app, not from the previous pass's result.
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
  // The screen is swapped after start-up, leaving the rest of the application state as it is in
  // the game.
  app.screen = LoginForm{};
  FrameScratch scratch;
  run_ui_pass(app, scratch);
  EXPECT_FALSE(scratch.game_view.panel);
}

}  // namespace
}  // namespace kavra::app
