// The server's free HUD text through whole frames of the program: in the game the HUD takes the
// text of the latest message; on the login screen the message changes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"

namespace kavra::app {
namespace {

class HudTextFrames : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    app_ = std::make_unique<App>(demo_app());
    ASSERT_NO_FATAL_FAILURE(give_surface(*app_));
    // The map preview's echo would answer in place of the test's session.
    env_.unset("PELMORA_MAP_PREVIEW");
    app_->net = std::make_unique<net::NetClient>();
    session_.emplace(app_->net->start_session());
    frames(2);
  }
  void TearDown() override { app_.reset(); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) frame_update(*app_);
  }

  std::unique_ptr<App> app_;
  std::optional<net::SessionChannels> session_;
};

TEST_F(HudTextFrames, in_the_game_the_hud_takes_the_latest_text) {
  ASSERT_NE(screen_hud(app_->screen), nullptr);
  session_->events.send(net::ev::CustomA8{"Double loot this weekend", 1});
  frames(1);
  EXPECT_EQ(screen_hud(app_->screen)->hud_text, "Double loot this weekend");
  session_->events.send(net::ev::CustomA8{"first", 0});
  session_->events.send(net::ev::CustomA8{"second", 0});
  frames(1);
  EXPECT_EQ(screen_hud(app_->screen)->hud_text, "second");
}

TEST_F(HudTextFrames, on_the_login_screen_the_text_is_not_taken) {
  GameScreen* game = std::get_if<GameScreen>(&app_->screen);
  ASSERT_NE(game, nullptr);
  app_->reserved_hud = std::move(game->hud);
  app_->screen = LoginForm{};
  session_->events.send(net::ev::CustomA8{"outside", 0});
  frames(1);
  ASSERT_TRUE(app_->reserved_hud);
  EXPECT_EQ(app_->reserved_hud->hud_text, "");
}

}  // namespace
}  // namespace kavra::app
