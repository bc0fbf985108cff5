// The event-loop handlers with a fake loop (its clock set by the test) and fake services: the
// splash phase, the hand-over to the application state and the pacing of frames. And the program's
// loop over SDL's queue with the same services, for the crash boxes other threads hand over.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/crash.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/event_loop.hpp"
#include "app/shell/window_state.hpp"
#include "core/fatal.hpp"
#include "core/lines.hpp"
#include "tests/app/settings_dir.hpp"
#include "tests/support/bounded_wait.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// The id that FakeServices::window_id reports for the main window. Once the app exists, events
// with another id are dropped; during the splash the id is not compared, so the splash resize test
// can send 99.
constexpr std::uint32_t k_window_id = 7;

// Stands in for the loop by noting what the handlers ask of it. Time stands still unless a test
// moves it, so deadlines can be compared exactly instead of within a tolerance.
class FakeLoop final : public EventLoopControl {
 public:
  Instant now() const override { return now_; }
  void set_wake_mode(WakeMode mode) override { mode_ = mode; }
  void request_redraw(SDL_Window*) override { ++redraws; }
  void exit() override { exited = true; }
  // Notes the code and returns, so the handler runs on after asking for the end of the process and
  // a test can still look at what it left in the slot.
  void end_process(int code) override { ended_with = code; }

  void advance(LoopClock::duration d) { now_ += d; }
  WakeMode mode() const { return mode_; }

  Instant now_ = Instant(100s);
  // Polling is the starting mode, so the pacing tests read it after a handler call as "mode left
  // unchanged".
  WakeMode mode_ = WakeMode::poll();
  int redraws = 0;
  bool exited = false;
  std::optional<int> ended_with;
};

// Does the handlers' outside work without a GPU or a window. Calls are counted or listed, and a
// test sets the flags further down before it sends the event that should meet them.
class FakeServices final : public ShellServices {
 public:
  Graphics create_graphics() override {
    ++graphics_made;
    Graphics g;
    g.surface_config.width = 1280;
    g.surface_config.height = 720;
    return g;
  }
  void render_splash(Graphics& g) override {
    ++splashes;
    g.splash_shown = true;
  }
  void configure_surface(const gpu::Surface&, const gpu::Device&, const gpu::SurfaceConfiguration& config) override {
    configured.push_back({config.width, config.height});
  }
  // The sprite count in the entry tells the demo sheet (4 sprites) from the empty sheet of a
  // default LoadedAssets (0 sprites).
  render::SpriteAtlas build_atlas(Graphics&, const assets::SpriteSheet& sheet) override {
    calls.push_back("atlas of " + std::to_string(sheet.sprite_count()) + " sprites");
    return {};
  }
  // The frame cap is copied from the fake at this moment, so a test must set fps_limit before the
  // app is built; a later change does not reach the app.
  App build_app(Graphics g, LoadedAssets loaded, std::optional<render::SpriteAtlas> atlas) override {
    ++apps_built;
    calls.push_back("app of " + std::to_string(loaded.assets.sprites.sprite_count()) + " sprites " +
                    (atlas ? "with its atlas" : "without an atlas"));
    App app;
    app.surface_config = g.surface_config;
    app.ui_options.fps_limit = fps_limit;
    return app;
  }
  // The quit is raised inside the frame, so the handler has to look at app.quit after this
  // returns.
  void frame_update(App& app) override {
    ++frames;
    if (quit_on_frame) app.quit = true;
  }
  // The count shows which events got as far as the toolkit; the return value is the toolkit's wish
  // for a repaint.
  bool feed_ui_input(App&, const WindowEvent&) override {
    ++inputs;
    return wants_repaint;
  }
  bool is_minimised(SDL_Window*) override { return minimised; }
  std::uint32_t window_id(SDL_Window*) override { return k_window_id; }
  // Stands for the real save: it writes window.cfg.
  void save_on_exit(App&) override {
    ++saves;
    // The content hardly matters: a changed text, or the mere presence of the file, shows a test
    // that a save took place.
    WindowState state;
    state.size = WindowSize{1, 1};
    save_window_state(state);
  }

  int graphics_made = 0;
  int splashes = 0;
  std::vector<std::string> calls;  // atlas and app builds, in order
  std::vector<std::pair<std::uint32_t, std::uint32_t>> configured;
  int apps_built = 0;
  int frames = 0;
  int inputs = 0;
  int saves = 0;
  std::uint16_t fps_limit = 0;
  bool minimised = false;
  bool wants_repaint = false;
  bool quit_on_frame = false;
};

// An asset thread that finishes when the test opens its gate, or fails; with Sprites::First it
// hands the demo assets over before it waits, as the real thread does before the map. The gate is
// shared, so a thread still waiting when its test ends finds it open.
class GatedAssets {
 public:
  // With Fails the thread calls core::fatal once the gate is open. It then counts as finished just
  // like a thread that loaded, and the handler has to tell the two apart.
  enum class Outcome { Loads, Fails };
  enum class Sprites { WithResult, First };
  explicit GatedAssets(Outcome outcome = Outcome::Loads, Sprites sprites = Sprites::WithResult) {
    // With WithResult this pointer stays null, and so does the slot's early_assets.
    if (sprites == Sprites::First) early = std::make_shared<AssetHandOver>();
    // The thread holds its own shared copies of the gate and the hand-over and no pointer to this
    // object, so it may outlive the GatedAssets that started it. Both exist before the thread
    // starts: the gate through its initialiser, the hand-over from the line above.
    thread = AssetThread::start([gate = gate, outcome, early = early] {
      if (early) early->put(build_demo_assets());
      // An atomic wait returns at once if the value is already true, so a gate opened before the
      // thread gets here is not missed.
      gate->wait(false);
      if (outcome == Outcome::Fails) core::fatal("the test's asset thread fails");
      // The result is empty on purpose of the count: when an app is built with 4 sprites, they
      // came through the hand-over and not from here.
      return LoadedAssets{};
    });
  }
  ~GatedAssets() { open(); }
  void open() {
    *gate = true;
    // The store has to come first: a woken waiter looks at the value again and goes back to sleep
    // if it is still false.
    gate->notify_all();
  }

  std::shared_ptr<std::atomic<bool>> gate = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<AssetHandOver> early;
  std::optional<AssetThread> thread;
};

// Joins one handler to a fake loop, fake services and a slot that the tests inspect directly. The
// handler is declared last because it is built from the slot and the services and works on those
// same objects, so a flag changed in mid-test takes effect at the next event.
class EventLoopHandlers : public testing::SettingsDir {
 protected:
  // Resumed, splash up, assets still loading.
  void start_splash(GatedAssets& assets) {
    // The thread moves into the slot, where the handler looks for it. The GatedAssets keeps the
    // gate and opens it when destroyed, so it must stay in scope for as long as a test wants the
    // assets to be loading.
    slot_.assets = std::move(assets.thread);
    slot_.early_assets = assets.early;
    handler_.resumed(loop_);
  }
  // Resumed, assets in, App built.
  void start_app(std::uint16_t fps_limit) {
    services_.fps_limit = fps_limit;
    GatedAssets assets;
    start_splash(assets);
    assets.open();
    // The asset thread runs in real time while the loop's clock is fake, hence a real wait. Once
    // the thread has finished, a single idle call is enough to build the app.
    ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
    handler_.loop_idle(loop_);
    ASSERT_TRUE(slot_.app);
    // Building the app has already asked for one redraw; from here a test counts just those it
    // causes itself.
    loop_.redraws = 0;
  }
  void redraw() { handler_.window_event(loop_, k_window_id, WindowEvent::redraw_requested()); }

  FakeLoop loop_;
  FakeServices services_;
  AppSlot slot_;
  AppHandler handler_{slot_, services_};
};

// [SECTION] Splash phase

TEST_F(EventLoopHandlers, the_first_resume_makes_the_window_and_draws_the_splash_and_a_second_changes_nothing) {
  handler_.resumed(loop_);
  handler_.resumed(loop_);
  EXPECT_EQ(services_.graphics_made, 1);
  EXPECT_EQ(services_.splashes, 1);
  ASSERT_TRUE(slot_.graphics);
  EXPECT_TRUE(slot_.graphics->splash_shown);
  EXPECT_EQ(loop_.mode(), WakeMode::poll());
}

// With neither graphics nor an app in the slot, even a close of the main window is dropped and no
// exit code is noted.
TEST_F(EventLoopHandlers, before_the_first_resume_idle_and_window_events_do_nothing) {
  handler_.loop_idle(loop_);
  handler_.window_event(loop_, k_window_id, WindowEvent::close_requested());
  EXPECT_EQ(loop_.mode(), WakeMode::poll());
  EXPECT_FALSE(loop_.ended_with);
}

TEST_F(EventLoopHandlers, while_loading_the_asset_thread_is_tested_every_30_ms_and_nothing_is_drawn) {
  GatedAssets assets;
  start_splash(assets);
  for (int i = 0; i < 3; ++i) {
    handler_.loop_idle(loop_);
    // The wait is counted from the current time on each idle: with the clock starting at 100 s the
    // three rounds give 100.03, 100.06 and 100.09 s.
    EXPECT_EQ(loop_.mode(), WakeMode::wait_until(loop_.now() + 30ms));
    loop_.advance(30ms);
  }
  // The one splash is the one drawn on resume; idling adds none.
  EXPECT_EQ(services_.splashes, 1);
  EXPECT_FALSE(slot_.app);
  EXPECT_TRUE(slot_.assets);
}

TEST_F(EventLoopHandlers, finished_assets_build_the_app_request_its_first_frame_and_poll) {
  GatedAssets assets;
  start_splash(assets);
  EXPECT_FALSE(slot_.assets->is_finished());
  assets.open();
  ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
  handler_.loop_idle(loop_);
  EXPECT_EQ(services_.apps_built, 1);
  EXPECT_TRUE(slot_.app);
  // Graphics and the asset thread leave the slot when the app is built, so the slot is in the
  // splash phase or the application phase and not in both.
  EXPECT_FALSE(slot_.graphics);
  EXPECT_FALSE(slot_.assets);
  EXPECT_EQ(loop_.redraws, 1);
  EXPECT_EQ(loop_.mode(), WakeMode::poll());
  // Building the app only requests the frame; it runs when the redraw event arrives.
  EXPECT_EQ(services_.frames, 0);
}

TEST_F(EventLoopHandlers, a_failed_asset_thread_ends_the_process_with_code_1) {
  GatedAssets assets(GatedAssets::Outcome::Fails);
  start_splash(assets);
  assets.open();
  ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
  handler_.loop_idle(loop_);
  EXPECT_EQ(loop_.ended_with, 1);
  // The fake end_process returns, so these checks also show that the handler builds no app after
  // the failure and lets go of the graphics.
  EXPECT_FALSE(slot_.app);
  EXPECT_FALSE(slot_.graphics);
  EXPECT_EQ(services_.apps_built, 0);
}

TEST_F(EventLoopHandlers, sprites_handed_over_early_get_their_atlas_while_the_map_loads_and_the_app_takes_both) {
  GatedAssets assets(GatedAssets::Outcome::Loads, GatedAssets::Sprites::First);
  start_splash(assets);
  // The sheet arrives from another thread at an unknown moment, so idle is repeated until the
  // atlas is built. The fake clock does not move meanwhile, which keeps the deadline below exact.
  ASSERT_TRUE(test::wait_until([&] {
    handler_.loop_idle(loop_);
    return !services_.calls.empty();
  }));
  EXPECT_EQ(services_.calls, std::vector<std::string>{"atlas of 4 sprites"});
  // The map is still loading: the splash stays and the thread is tested again in 30 ms.
  EXPECT_EQ(loop_.mode(), WakeMode::wait_until(loop_.now() + 30ms));
  EXPECT_FALSE(slot_.app);
  EXPECT_TRUE(slot_.graphics);
  EXPECT_TRUE(slot_.prepared);
  handler_.loop_idle(loop_);
  // A further idle finds the hand-over already used and builds no second atlas.
  EXPECT_EQ(services_.calls.size(), 1u);

  assets.open();
  ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
  handler_.loop_idle(loop_);
  // The thread's own result has no sprites, so "4 sprites" shows that the app got the early sheet
  // together with the atlas made from it.
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"atlas of 4 sprites", "app of 4 sprites with its atlas"}));
  EXPECT_TRUE(slot_.app);
  EXPECT_FALSE(slot_.prepared);
  EXPECT_FALSE(slot_.graphics);
  EXPECT_EQ(loop_.redraws, 1);
  EXPECT_EQ(loop_.mode(), WakeMode::poll());
}

TEST_F(EventLoopHandlers, sprites_that_come_with_the_map_are_built_with_the_app) {
  GatedAssets assets;
  start_splash(assets);
  assets.open();
  ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
  handler_.loop_idle(loop_);
  // Nothing was handed over early, so no atlas is prepared and build_app is called without one;
  // the 0 is the sheet of the thread's empty result.
  EXPECT_EQ(services_.calls, std::vector<std::string>{"app of 0 sprites without an atlas"});
}

TEST_F(EventLoopHandlers, a_thread_failing_after_it_handed_the_sprites_over_ends_the_process_with_code_1) {
  GatedAssets assets(GatedAssets::Outcome::Fails, GatedAssets::Sprites::First);
  start_splash(assets);
  ASSERT_TRUE(test::wait_until([&] {
    handler_.loop_idle(loop_);
    // The test waits for the prepared atlas before it lets the thread fail, so the failure meets a
    // slot that already holds half of the app's parts. Those must go as well.
    return slot_.prepared.has_value();
  }));
  assets.open();
  ASSERT_TRUE(test::wait_until([&] { return slot_.assets->is_finished(); }));
  handler_.loop_idle(loop_);
  EXPECT_EQ(loop_.ended_with, 1);
  EXPECT_FALSE(slot_.app);
  EXPECT_FALSE(slot_.prepared);
  EXPECT_FALSE(slot_.graphics);
  EXPECT_EQ(services_.apps_built, 0);
}

TEST_F(EventLoopHandlers, splash_resizes_reconfigure_only_non_zero_sizes_and_always_ask_for_a_redraw) {
  GatedAssets assets;
  start_splash(assets);
  // Three resizes follow: 0x0, 800x0 and 1024x600. One zero side is enough to skip the surface
  // configuration, so only the last is recorded, while each of them asks for a redraw, which makes
  // 3.
  handler_.window_event(loop_, 99, WindowEvent::resized(0, 0));
  EXPECT_TRUE(services_.configured.empty());
  EXPECT_EQ(loop_.redraws, 1);
  handler_.window_event(loop_, 99, WindowEvent::resized(800, 0));
  EXPECT_TRUE(services_.configured.empty());
  handler_.window_event(loop_, 99, WindowEvent::resized(1024, 600));
  ASSERT_EQ(services_.configured.size(), 1u);
  EXPECT_EQ(services_.configured[0], (std::pair<std::uint32_t, std::uint32_t>{1024, 600}));
  EXPECT_EQ(slot_.graphics->surface_config.width, 1024u);
  EXPECT_EQ(loop_.redraws, 3);
  handler_.window_event(loop_, 99, WindowEvent::redraw_requested());
  // One splash from the resume and one from this redraw.
  EXPECT_EQ(services_.splashes, 2);
}

TEST_F(EventLoopHandlers, a_close_during_the_splash_exits_0_and_leaves_window_cfg_untouched) {
  put("window.cfg", "maximized=true\nfullscreen=false\n");
  GatedAssets assets;
  start_splash(assets);
  handler_.window_event(loop_, k_window_id, WindowEvent::close_requested());
  // An empty optional does not compare equal to 0, so this also shows that the end of the process
  // was asked for.
  EXPECT_EQ(loop_.ended_with, 0);
  EXPECT_EQ(services_.saves, 0);
  // The fake save would have replaced this text, so the unchanged text confirms that nothing was
  // written.
  EXPECT_EQ(layout_file("window.cfg"), "maximized=true\nfullscreen=false\n");
}

TEST_F(EventLoopHandlers, a_close_of_the_app_window_saves_and_ends_the_loop) {
  start_app(0);
  handler_.window_event(loop_, k_window_id, WindowEvent::close_requested());
  EXPECT_EQ(services_.saves, 1);
  EXPECT_TRUE(loop_.exited);
  // With an app the way out is exit(), which lets the loop return; end_process belongs to the
  // splash phase and to failures.
  EXPECT_FALSE(loop_.ended_with);
  EXPECT_NE(layout_file("window.cfg"), "<missing>");
}

TEST_F(EventLoopHandlers, a_system_quit_is_a_close_of_the_main_window) {
  GatedAssets assets;
  start_splash(assets);
  // A system quit names no window. During the splash it has the same result as a close: code 0.
  handler_.quit_requested(loop_);
  EXPECT_EQ(loop_.ended_with, 0);
}

// [SECTION] Application phase

TEST_F(EventLoopHandlers, events_of_another_window_are_ignored_also_by_the_toolkit) {
  start_app(0);
  handler_.window_event(loop_, k_window_id + 1, WindowEvent::close_requested());
  handler_.window_event(loop_, k_window_id + 1, WindowEvent::redraw_requested());
  // The id is compared before the toolkit is fed, so a foreign event does not even count as input.
  EXPECT_EQ(services_.inputs, 0);
  EXPECT_EQ(services_.frames, 0);
  EXPECT_FALSE(loop_.exited);
}

TEST_F(EventLoopHandlers, app_resizes_reconfigure_and_size_the_camera_unless_a_side_is_zero) {
  start_app(0);
  handler_.window_event(loop_, k_window_id, WindowEvent::resized(0, 480));
  EXPECT_TRUE(services_.configured.empty());
  handler_.window_event(loop_, k_window_id, WindowEvent::resized(640, 480));
  ASSERT_EQ(services_.configured.size(), 1u);
  EXPECT_EQ(slot_.app->surface_config.width, 640u);
  EXPECT_EQ(slot_.app->gpu.camera.viewport, (std::array<float, 2>{640.0f, 480.0f}));
  // The toolkit is fed both resizes, including the one with a zero side that leaves surface and
  // camera alone.
  EXPECT_EQ(services_.inputs, 2);
}

TEST_F(EventLoopHandlers, a_toolkit_repaint_asks_for_a_redraw_only_without_a_pending_deadline) {
  start_app(30);
  services_.wants_repaint = true;
  handler_.window_event(loop_, k_window_id, WindowEvent{});
  EXPECT_EQ(loop_.redraws, 1);
  // With a frame already due in 10 ms the repaint can wait for it: idle asks for the redraw when
  // the deadline passes. A redraw now would only be turned away by the cap.
  slot_.app->next_frame_at = loop_.now() + 10ms;
  handler_.window_event(loop_, k_window_id, WindowEvent{});
  EXPECT_EQ(loop_.redraws, 1);
}

TEST_F(EventLoopHandlers, a_frame_that_sets_quit_saves_and_ends_the_loop) {
  start_app(0);
  services_.quit_on_frame = true;
  redraw();
  EXPECT_EQ(services_.frames, 1);
  EXPECT_EQ(services_.saves, 1);
  EXPECT_TRUE(loop_.exited);
  // Without a cap a frame normally asks for the next redraw at once; a frame that quits must not.
  EXPECT_EQ(loop_.redraws, 0);
}

// One redraw request with the pacing state before it and what it must leave behind.
struct RedrawCase {
  const char* what;
  std::uint16_t cap;
  bool minimised;
  std::optional<LoopClock::duration> deadline;  // next_frame_at relative to now
  bool frame_runs;
  // None means that next_frame_at must be empty afterwards, not that it goes unchecked.
  std::optional<LoopClock::duration> deadline_after;
  std::optional<WakeMode::Kind> mode;    // none: unchanged
  LoopClock::duration wait_until = 0ms;  // for WaitUntil, relative to now
  int redraws;
};

TEST_F(EventLoopHandlers, redraw_pacing) {
  // 1/30 s is not a whole number of clock ticks, and the deadlines are compared exactly, so the
  // value has to be rounded to the nearest tick. With nanosecond ticks it is 33,333,333.
  const auto thirtieth = std::chrono::round<LoopClock::duration>(std::chrono::duration<double>(1.0 / 30));
  // In the second case the deadline is about 23.3 ms ahead, so the redraw is too early and leaves
  // it alone. The minimised cases put a deadline 250 ms from now whatever was there: the pending 5
  // ms of the last case are replaced.
  const RedrawCase cases[] = {
      {"cap 30, no deadline: a frame, the next 1/30 s later", 30, false, std::nullopt, true, thirtieth,
       WakeMode::Kind::WaitUntil, thirtieth, 0},
      {"cap 30, 10 ms after a frame: no frame, the deadline stays", 30, false, thirtieth - 10ms, false,
       thirtieth - 10ms, WakeMode::Kind::WaitUntil, thirtieth - 10ms, 0},
      {"cap 30, a deadline equal to now has passed", 30, false, 0ms, true, thirtieth, WakeMode::Kind::WaitUntil,
       thirtieth, 0},
      {"cap 0: a frame per redraw and a new redraw at once", 0, false, std::nullopt, true, std::nullopt, std::nullopt,
       0ms, 1},
      {"cap 0 ignores a pending deadline", 0, false, 100ms, true, std::nullopt, std::nullopt, 0ms, 1},
      {"minimised: no frame, a wait of 250 ms", 60, true, std::nullopt, false, 250ms, WakeMode::Kind::WaitUntil, 250ms,
       0},
      {"minimised with cap 0: no frame either", 0, true, 5ms, false, 250ms, WakeMode::Kind::WaitUntil, 250ms, 0},
  };
  for (const RedrawCase& c : cases) {
    FakeLoop loop;
    loop.mode_ = WakeMode::poll();
    FakeServices services;
    services.minimised = c.minimised;
    AppSlot slot;
    // The app is put straight into the slot, without the splash phase, so each case starts with
    // zero counters and no deadline but its own.
    slot.app.emplace();
    slot.app->ui_options.fps_limit = c.cap;
    if (c.deadline) slot.app->next_frame_at = loop.now() + *c.deadline;
    AppHandler handler(slot, services);
    const Instant now = loop.now();

    handler.window_event(loop, k_window_id, WindowEvent::redraw_requested());

    EXPECT_EQ(services.frames, c.frame_runs ? 1 : 0) << c.what;
    // Stays empty when the case names no deadline, and the comparison then demands that the
    // handler cleared or never set one.
    std::optional<Instant> expected_deadline;
    if (c.deadline_after) expected_deadline = now + *c.deadline_after;
    EXPECT_EQ(slot.app->next_frame_at, expected_deadline) << c.what;
    if (c.mode) {
      EXPECT_EQ(loop.mode().kind, *c.mode) << c.what;
      if (*c.mode == WakeMode::Kind::WaitUntil) {
        EXPECT_EQ(loop.mode().until, now + c.wait_until) << c.what;
      }
    } else {
      EXPECT_EQ(loop.mode(), WakeMode::poll()) << c.what;
    }
    EXPECT_EQ(loop.redraws, c.redraws) << c.what;
  }
}

struct IdleCase {
  const char* what;
  std::optional<LoopClock::duration> deadline;  // relative to now
  bool auto_dump;
  int frames;
  // Looked at only for cases that start with a deadline.
  bool deadline_cleared;
  std::optional<WakeMode::Kind> mode;  // none: unchanged
  int redraws;
};

TEST_F(EventLoopHandlers, idle_pacing) {
  // A deadline that has passed is cleared and turned into one redraw request, and the loop may
  // then sleep until that event comes. The dump case runs its frame directly from idle, with no
  // redraw request.
  const IdleCase cases[] = {
      {"no deadline: nothing", std::nullopt, false, 0, false, std::nullopt, 0},
      {"a future deadline: wait until it", 20ms, false, 0, false, WakeMode::Kind::WaitUntil, 0},
      {"a passed deadline: redraw and wait", -1ms, false, 0, true, WakeMode::Kind::Wait, 1},
      {"a deadline of now has passed", 0ms, false, 0, true, WakeMode::Kind::Wait, 1},
      {"an automatic dump runs a frame on every idle", std::nullopt, true, 1, false, std::nullopt, 0},
  };
  for (const IdleCase& c : cases) {
    FakeLoop loop;
    FakeServices services;
    AppSlot slot;
    slot.app.emplace();
    slot.app->ui_options.fps_limit = 30;
    if (c.deadline) slot.app->next_frame_at = loop.now() + *c.deadline;
    // The dump is due in 1 s, yet the frame is expected now: a pending dump is enough to run
    // frames from idle.
    if (c.auto_dump) slot.app->auto_dump_at = loop.now() + 1s;
    AppHandler handler(slot, services);

    handler.loop_idle(loop);

    EXPECT_EQ(services.frames, c.frames) << c.what;
    if (c.deadline) {
      EXPECT_EQ(!slot.app->next_frame_at.has_value(), c.deadline_cleared) << c.what;
    }
    if (c.mode) {
      EXPECT_EQ(loop.mode().kind, *c.mode) << c.what;
      if (*c.mode == WakeMode::Kind::WaitUntil) {
        // A case that ends in WaitUntil keeps its deadline, so there is a value to read here.
        EXPECT_EQ(loop.mode().until, *slot.app->next_frame_at) << c.what;
      }
    } else {
      EXPECT_EQ(loop.mode(), WakeMode::poll()) << c.what;
    }
    EXPECT_EQ(loop.redraws, c.redraws) << c.what;
  }
}

// Follows two frames through time: the first at 100 s sets a deadline at about 100.0333 s, a
// redraw at 100.010 s is turned away, idle at 100.020 s waits, and at the deadline idle asks for
// the redraw that runs the second frame.
TEST_F(EventLoopHandlers, under_a_cap_of_30_frames_follow_the_deadlines) {
  start_app(30);
  const Instant t0 = loop_.now();
  redraw();
  EXPECT_EQ(services_.frames, 1);
  const Instant deadline = *slot_.app->next_frame_at;

  loop_.advance(10ms);
  redraw();
  EXPECT_EQ(services_.frames, 1);
  EXPECT_EQ(slot_.app->next_frame_at, deadline);

  loop_.advance(10ms);
  handler_.loop_idle(loop_);
  EXPECT_EQ(loop_.mode(), WakeMode::wait_until(deadline));
  EXPECT_EQ(loop_.redraws, 0);

  // The clock is set to the deadline itself, since a deadline equal to now counts as passed.
  loop_.now_ = deadline;
  handler_.loop_idle(loop_);
  EXPECT_EQ(loop_.redraws, 1);
  EXPECT_EQ(loop_.mode(), WakeMode::wait());
  redraw();
  EXPECT_EQ(services_.frames, 2);
  // The second deadline is about 66.7 ms after the start, two steps of 33.3 ms; without a new one
  // after the second frame this would not hold.
  EXPECT_GT(*slot_.app->next_frame_at, t0 + 60ms);
}

TEST_F(EventLoopHandlers, after_a_minimised_spell_frames_resume_on_the_next_redraw) {
  start_app(0);
  services_.minimised = true;
  // Each round sets a deadline 250 ms ahead, waits for it in the first idle and turns it into a
  // redraw request in the second, all without a frame.
  for (int i = 0; i < 3; ++i) {
    redraw();
    handler_.loop_idle(loop_);
    loop_.advance(250ms);
    handler_.loop_idle(loop_);
  }
  EXPECT_EQ(services_.frames, 0);
  services_.minimised = false;
  redraw();
  EXPECT_EQ(services_.frames, 1);
}

// [SECTION] Crash boxes of other threads in the program's loop
//
// The loop over SDL's own queue (its dummy video driver: no display needed), the crash hook
// installed and the boxes handed to the main thread as in the program; a box writes its text to
// standard error on one line. Each case runs in a process of its own, which the loop may end.

class SdlLoopCrashBoxDeathTest : public EventLoopHandlers {
 protected:
  // The threadsafe style starts the test program again for the child process instead of going on
  // from a bare fork, which would carry over only the calling thread. These cases start threads of
  // their own.
  static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Used in two places: for hand_boxes_over it says what the box does once shown, for run_the_loop
  // what is queued before the loop's first turn.
  enum class AfterTheBox { Nothing, QuitIsAsked };

  void hand_boxes_over(AfterTheBox after) {
    set_crash_box([after](const std::string&, const std::string& text) {
      std::fprintf(stderr, "box: %s\n", core::one_line(text).c_str());
      // Asking to quit from within the box proves the order: the loop can return only after it has
      // shown the box and gone on to take the next event.
      if (after == AfterTheBox::QuitIsAsked) push_quit();
    });
    install_crash_hook();
    hand_crash_boxes_to_main_thread();
    // The flag is atomic because the wake may be called on the failing thread while the main
    // thread reads it.
    set_crash_box_wake([this] { handed_over_ = true; });
  }
  // Lets a case start the loop with the box already waiting. If no box comes in time, the case's
  // statement ends without an exit, which EXPECT_EXIT reports as a failure.
  bool box_handed_over() {
    return test::wait_until([&] { return handed_over_.load(); });
  }

  static void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL copies the event into its queue, so a local variable will do.
    SDL_PushEvent(&quit);
  }

  // Runs the loop; ends the process with 7 when the loop returns.
  [[noreturn]] void run_the_loop(AfterTheBox queued) {
    // SDL picks its video driver when video starts, so the variable has to be set before the loop
    // is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlEventLoop loop = SdlEventLoop::create();
    if (queued == AfterTheBox::QuitIsAsked) push_quit();
    loop.run(handler_);
    std::fprintf(stderr, "the loop returned\n");
    std::fflush(stderr);
    // Ends the process without running destructors while other threads may still be alive. The 7
    // differs from the 0 and 1 that the handlers use, so it stands for a normal return of the
    // loop.
    std::_Exit(7);
  }

  std::atomic<bool> handed_over_{false};
};

// The quit comes only after the box was shown, so it is an ordinary close of the app: the loop
// returns and the process ends with 7. A worker's failure alone does not end the game.
TEST_F(SdlLoopCrashBoxDeathTest, a_workers_failure_shows_its_box_and_the_loop_goes_on) {
  EXPECT_EXIT(
      {
        start_app(0);
        hand_boxes_over(AfterTheBox::QuitIsAsked);
        spawn_detached([] { core::fatal("the login worker gave up"); });
        if (box_handed_over()) run_the_loop(AfterTheBox::Nothing);
      },
      ::testing::ExitedWithCode(7),
      "box: The game closed because of an error:  the login worker gave up\n.*the loop returned");
}

// A quit during the splash would end with 0 by itself. Here the box is already waiting when the
// quit is taken, and the failure decides the code.
TEST_F(SdlLoopCrashBoxDeathTest, a_quit_in_the_turn_of_an_asset_thread_failure_shows_its_box_and_ends_with_1) {
  EXPECT_EXIT(
      {
        hand_boxes_over(AfterTheBox::Nothing);
        GatedAssets assets(GatedAssets::Outcome::Fails);
        start_splash(assets);
        assets.open();
        if (box_handed_over()) run_the_loop(AfterTheBox::QuitIsAsked);
      },
      ::testing::ExitedWithCode(1), "box: The game closed because of an error:  the test's asset thread fails\n");
}

// The same race with an app running: the quit alone would let the loop return and give 7, but the
// waiting box is shown first and the code is 1.
TEST_F(SdlLoopCrashBoxDeathTest, a_quit_in_the_turn_of_a_workers_failure_shows_its_box_and_ends_with_1) {
  EXPECT_EXIT(
      {
        start_app(0);
        hand_boxes_over(AfterTheBox::Nothing);
        spawn_detached([] { core::fatal("the game session gave up"); });
        if (box_handed_over()) run_the_loop(AfterTheBox::QuitIsAsked);
      },
      ::testing::ExitedWithCode(1), "box: The game closed because of an error:  the game session gave up\n");
}

}  // namespace
}  // namespace kavra::app
