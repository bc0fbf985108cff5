// The map preview's keys through whole frames of the program: M starts one effect on the player, N
// one missile, and Space copies the preview's lines (the pointer's line saying where the pointer
// is) to the clipboard, each once per press.
#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr int k_window_width = 1280;
constexpr int k_window_height = 720;

class MapPreviewKeys : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    SDL_SetWindowSize(gpu_.gl->window(), k_window_width, k_window_height);
    // Effects 1 to 3, so that the one M starts outlives the frame that starts it.
    AssetSet assets = build_demo_assets();
    assets::ThingType effect;
    effect.frames = 8;
    assets.things.effects.assign(3, effect);
    app_ = std::make_unique<App>(demo_app_with(std::move(assets), {}));
    ASSERT_NO_FATAL_FAILURE(give_surface(*app_));
    driver_ = std::make_unique<test::AppDriver>(*app_);
    driver_->frame(3);
  }
  void TearDown() override {
    driver_.reset();
    app_.reset();
  }

  // A key pressed and let go before one frame.
  void press(int scancode) {
    driver_->press_key(scancode);
    driver_->frame();
  }

  std::unique_ptr<App> app_;
  std::unique_ptr<test::AppDriver> driver_;
};

TEST_F(MapPreviewKeys, each_key_acts_once_and_space_copies_where_the_pointer_is) {
  const test::ClipboardTurn clipboard;
  const GameScreen* game = std::get_if<GameScreen>(&app_->screen);
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->hud.viewport_rect);
  const ui::Rect panel = *game->hud.viewport_rect;
  // A point of the window beside the game panel.
  const float x = panel.right + 8.0f < k_window_width ? panel.right + 8.0f : panel.left - 8.0f;
  ASSERT_GE(x, 0.0f);
  driver_->move_pointer(x, panel.top + 8.0f);
  driver_->frame(2);

  const std::size_t effects = app_->frame.map_effects.size();
  const std::size_t missiles = app_->frame.projectiles.size();
  press(SDL_SCANCODE_M);
  EXPECT_EQ(app_->frame.map_effects.size(), effects + 1);
  EXPECT_EQ(app_->frame.projectiles.size(), missiles);
  press(SDL_SCANCODE_N);
  EXPECT_EQ(app_->frame.map_effects.size(), effects + 1);
  EXPECT_EQ(app_->frame.projectiles.size(), missiles + 1);

  SDL_SetClipboardText("");
  press(SDL_SCANCODE_SPACE);
  char* copied = SDL_GetClipboardText();
  ASSERT_NE(copied, nullptr);
  const std::string text = copied;
  SDL_free(copied);
  const core::Position at = app_->frame.player.position;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_TRUE(text.starts_with(fmt::format("Pos ({}, {}, {}) ", at.x, at.y, int{at.z}))) << text;
  EXPECT_NE(text.find("\nmouse: (outside game panel)\ncutoff: above_floor_cutoff="), std::string::npos) << text;
  EXPECT_EQ(text.find("(not hovering)"), std::string::npos) << text;
}

}  // namespace
}  // namespace kavra::app
