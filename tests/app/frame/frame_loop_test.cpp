// The frame inside the event loop: a frame that asks to quit still runs its render passes and its
// dump, then the loop saves once and ends.

#include <gtest/gtest.h>

#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/event_loop.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t k_window_id = 3;

// The clock stands still at 100 s, so whether a timed action is due depends only on the times a
// test puts in the app.
class FakeLoop final : public EventLoopControl {
 public:
  Instant now() const override { return Instant(100s); }
  void set_wake_mode(WakeMode) override {}
  void request_redraw(SDL_Window*) override { ++redraws; }
  void exit() override { ++exits; }
  void end_process(int) override {}
  int redraws = 0;
  int exits = 0;
};

// Runs each frame through the phase order with a recorder; the dialog results of the frame named
// by `quit_in_frame` confirm quitting.
class QuittingServices final : public ShellServices, public FramePhases {
 public:
  Graphics create_graphics() override { return {}; }
  void render_splash(Graphics&) override {}
  void configure_surface(const gpu::Surface&, const gpu::Device&, const gpu::SurfaceConfiguration&) override {}
  render::SpriteAtlas build_atlas(Graphics&, const assets::SpriteSheet&) override { return {}; }
  App build_app(Graphics, LoadedAssets, std::optional<render::SpriteAtlas>) override { return {}; }
  // Keeps the app's address before `run_frame` starts, because `run` and `death_dialog_open` reach
  // the app only through `app_`. The count goes up first too, so frames are numbered from 1 when
  // `run` compares them with `quit_in_frame`.
  void frame_update(App& app) override {
    app_ = &app;
    ++frames;
    FrameScratch scratch;
    run_frame(*this, scratch);
  }
  bool feed_ui_input(App&, const WindowEvent&) override { return false; }
  bool is_minimised(SDL_Window*) override { return false; }
  std::uint32_t window_id(SDL_Window*) override { return k_window_id; }
  void save_on_exit(App&) override { ++saves; }

  // Sets `quit` in the middle of the frame, as a confirmed dialog would, so whatever is recorded
  // after `DialogResults` ran with the flag already up.
  void run(FramePhase phase, FrameScratch&) override {
    ran.push_back(phase);
    if (phase == FramePhase::DialogResults && frames == quit_in_frame) app_->quit = true;
  }
  bool death_dialog_open() const override { return app_->death_dialog_open; }

  // The default of 2 leaves the first frame as an ordinary one, which shows that the loop goes on
  // when nobody quits.
  int quit_in_frame = 2;
  int frames = 0;
  int saves = 0;
  std::vector<FramePhase> ran;

 private:
  App* app_ = nullptr;
};

TEST(FrameLoop, quitting_frame_renders_and_dumps_then_the_loop_saves_once_and_ends) {
  FakeLoop loop;
  QuittingServices services;
  AppSlot slot;
  slot.app.emplace();
  AppHandler handler(slot, services);

  handler.window_event(loop, k_window_id, WindowEvent::redraw_requested());
  EXPECT_EQ(services.frames, 1);
  EXPECT_EQ(loop.exits, 0);
  // Forgets the first frame's phases, so the checks below see the quitting frame alone.
  services.ran.clear();

  handler.window_event(loop, k_window_id, WindowEvent::redraw_requested());
  EXPECT_EQ(services.frames, 2);
  // A full count means that quitting cut no phase short. It has to be an ASSERT, since `size() -
  // 2` would wrap around on an empty list.
  ASSERT_EQ(services.ran.size(), k_frame_phase_count);
  EXPECT_EQ(services.ran[services.ran.size() - 2], FramePhase::RenderPasses);
  EXPECT_EQ(services.ran.back(), FramePhase::FrameDump);
  EXPECT_EQ(services.saves, 1);
  EXPECT_EQ(loop.exits, 1);
  EXPECT_TRUE(slot.app->quit);
}

// The flag is changed after `phases` is built, so the second check passes only if it is read from
// the app at each call and not copied at construction.
TEST(FrameLoop, app_phases_read_the_death_dialog_of_the_app) {
  App app;
  AppFramePhases phases(app);
  EXPECT_FALSE(phases.death_dialog_open());
  app.death_dialog_open = true;
  EXPECT_TRUE(phases.death_dialog_open());
}

TEST(FrameLoop, frame_clock_copies_the_player_and_the_viewed_floor) {
  App app;
  app.frame.player.position = {120, 130, 6};
  app.frame.camera_floor = 6;
  FrameScratch scratch;
  frame_clock_and_input(app, scratch);
  EXPECT_EQ(scratch.player_position, (core::Position{120, 130, 6}));
  EXPECT_EQ(scratch.viewed_floor, 6);
  // The app and the scratch must hold the very same instant, which two separate readings of the
  // clock would not guarantee. The next check rules out that both were simply left at their
  // default.
  EXPECT_EQ(app.frame.now, scratch.now);
  EXPECT_NE(scratch.now, Clock::time_point{});
}

TEST(FrameLoop, outside_the_game_the_remembered_window_rectangles_are_dropped) {
  App app;
  app.window_snap.remembered.emplace();
  FrameScratch scratch;
  after_ui_pass(app, scratch);
  EXPECT_FALSE(app.window_snap.remembered);
}

}  // namespace
}  // namespace kavra::app

namespace kavra::app {
namespace {

TEST(FrameLoop, quitting_frame_run_while_idle_for_the_dump_also_saves_once_and_ends) {
  FakeLoop loop;
  QuittingServices services;
  services.quit_in_frame = 1;
  AppSlot slot;
  slot.app.emplace();
  // The dump is set for 500 s while the loop's clock says 100 s, so it is still ahead. No redraw
  // event is sent: the frame comes from `loop_idle` itself, which must then save and exit just as
  // a redraw does.
  slot.app->auto_dump_at = Instant(500s);
  AppHandler handler(slot, services);
  handler.loop_idle(loop);
  EXPECT_EQ(services.frames, 1);
  EXPECT_EQ(services.ran.back(), FramePhase::FrameDump);
  EXPECT_EQ(services.saves, 1);
  EXPECT_EQ(loop.exits, 1);
}

}  // namespace
}  // namespace kavra::app
