#include "bench/startup_run.hpp"

#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "app/shell/asset_hand_over.hpp"
#include "app/shell/asset_loading.hpp"
#include "app/shell/event_loop.hpp"
#include "app/shell/map_loading.hpp"
#include "app/shell/workers.hpp"
#include "assets/asset_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/log.hpp"

namespace kavra::bench {
namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the handlers' requests as the SDL loop does: redraw requests become redraw events of the
// next iteration, and a wait lasts until its deadline (no other event comes in this run).
class BenchLoop final : public app::EventLoopControl {
 public:
  app::Instant now() const override { return app::LoopClock::now(); }
  void set_wake_mode(app::WakeMode mode) override { mode_ = mode; }
  void request_redraw(SDL_Window*) override { redraw_ = true; }
  void exit() override { ended_ = true; }
  void end_process(int) override { ended_ = true; }

  bool take_redraw() { return std::exchange(redraw_, false); }
  bool redraw_pending() const { return redraw_; }
  bool ended() const { return ended_; }
  void wait() const {
    if (mode_.kind == app::WakeMode::Kind::WaitUntil) std::this_thread::sleep_until(mode_.until);
  }

 private:
  app::WakeMode mode_ = app::WakeMode::poll();
  bool redraw_ = false;
  bool ended_ = false;
};

// The program's services, with the time at which each step ended.
class TimedServices final : public app::ShellServices {
 public:
  TimedServices(app::ShellServices& real, Clock::time_point start, StartupTimes& times)
      : real_(real), start_(start), times_(times) {}

  app::Graphics create_graphics() override {
    app::Graphics graphics = real_.create_graphics();
    if (times_.window_s == 0) times_.window_s = since(start_);
    return graphics;
  }
  void render_splash(app::Graphics& graphics) override {
    real_.render_splash(graphics);
    if (times_.splash_s == 0) times_.splash_s = since(start_);
  }
  void configure_surface(const gpu::Surface& surface, const gpu::Device& device,
                         const gpu::SurfaceConfiguration& config) override {
    real_.configure_surface(surface, device, config);
  }
  render::SpriteAtlas build_atlas(app::Graphics& graphics, const assets::SpriteSheet& sheet) override {
    times_.assets_s = since(start_);
    render::SpriteAtlas atlas = real_.build_atlas(graphics, sheet);
    times_.atlas_s = since(start_);
    return atlas;
  }
  app::App build_app(app::Graphics graphics, app::LoadedAssets assets,
                     std::optional<render::SpriteAtlas> atlas) override {
    app::App app = real_.build_app(std::move(graphics), std::move(assets), std::move(atlas));
    times_.app_s = since(start_);
    return app;
  }
  app::StartPreparationJob prepare_start(const app::AssetSet& set, const app::AssetThread& thread) override {
    return real_.prepare_start(set, thread);
  }
  app::App build_app_prepared(app::Graphics graphics, app::LoadedAssets assets,
                              std::optional<render::SpriteAtlas> atlas, app::StartPreparation prepared) override {
    app::App app =
        real_.build_app_prepared(std::move(graphics), std::move(assets), std::move(atlas), std::move(prepared));
    times_.app_s = since(start_);
    return app;
  }
  void frame_update(app::App& app) override {
    real_.frame_update(app);
    app.device.poll(gpu::Maintain::Wait);
    ++frames;
  }
  bool feed_ui_input(app::App& app, const app::WindowEvent& event) override { return real_.feed_ui_input(app, event); }
  bool is_minimised(SDL_Window* window) override { return real_.is_minimised(window); }
  std::uint32_t window_id(SDL_Window* window) override { return real_.window_id(window); }
  void save_on_exit(app::App&) override {}

  int frames = 0;

 private:
  app::ShellServices& real_;
  Clock::time_point start_;
  StartupTimes& times_;
};

void set_environment(const LargeSet& set) {
  ::setenv("KAVRA_ASSETS_DIR", set.assets_dir.c_str(), 1);
  ::setenv("PELMORA_DATA_DIR", set.data_dir.c_str(), 1);
  const std::filesystem::path settings = set.root / "startup-settings";
  std::filesystem::create_directories(settings);
  ::setenv("KAVRA_LAYOUT_DIR", settings.c_str(), 1);
  ::setenv("PELMORA_MAP_PREVIEW", "", 1);
  for (const char* name : {"KAVRA_CLIENT_VERSION", "PELMORA_MAP_FILE", "PELMORA_MAP_PREVIEW_POS",
                           "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD", "KAVRA_AUTO_DUMP_SECS",
                           "KAVRA_AUGMENT_ITEMS_KVX", "KAVRA_AUGMENT_ASSETS_DIR", "PELMORA_UPDATE_URL"}) {
    ::unsetenv(name);
  }
}

// The asset thread's body with the times of its two hand-overs; AfterMap hands everything over
// at the end, as one result.
app::AssetThread start_asset_thread(AtlasWhen when, app::AssetHandOver& hand_over, Clock::time_point start,
                                    StartupTimes& times) {
  if (when == AtlasWhen::AfterMap) {
    return app::AssetThread::start([start, &times] {
      app::AssetSet assets = app::load_assets();
      times.assets_s = since(start);
      app::LoadedAssets loaded{std::move(assets), app::load_world_map<net::CreatureInfo>()};
      times.map_s = since(start);
      return loaded;
    });
  }
  return app::AssetThread::start([&hand_over, start, &times] {
    // The hand-over's time is taken when the main thread first sees the set.
    app::LoadedAssets loaded = app::load_assets_handing_over(hand_over);
    times.map_s = since(start);
    return loaded;
  });
}

}  // namespace

StartupTimes run_startup_to_first_frame(const LargeSet& set, AtlasWhen when) {
  set_environment(set);
  StartupTimes times;
  // The loop owns SDL's video subsystem for the run, as in the program.
  app::SdlEventLoop sdl = app::SdlEventLoop::create();
  const Clock::time_point start = Clock::now();
  TimedServices services(app::system_shell_services(), start, times);
  {
    app::AppSlot slot;
    slot.early_assets = std::make_shared<app::AssetHandOver>();
    slot.assets = start_asset_thread(when, *slot.early_assets, start, times);
    if (when == AtlasWhen::AfterMap) slot.early_assets.reset();
    app::AppHandler handler(slot, services);
    BenchLoop loop;
    handler.resumed(loop);
    while (services.frames == 0 && !loop.ended()) {
      if (loop.take_redraw()) {
        const std::uint32_t id = slot.app ? services.window_id(slot.app->window.get()) : 0;
        handler.window_event(loop, id, app::WindowEvent::redraw_requested());
        continue;
      }
      handler.loop_idle(loop);
      if (!loop.redraw_pending()) loop.wait();
    }
    times.first_frame_s = since(start);
    if (!slot.app) {
      times.error = "the start-up ended before the application state was built";
    } else if (!app::is_game_screen(slot.app->screen)) {
      times.error = "the first frame was not a game frame";
    }
  }
  return times;
}

double read_and_decode_seconds(const LargeSet& set) {
  ::malloc_trim(0);
  const Clock::time_point start = Clock::now();
  auto spr = assets::read_asset_file(set.spr_path);
  auto dat = assets::read_asset_file(set.dat_path);
  auto items = assets::read_asset_file(set.items_path);
  auto map = assets::read_asset_file(set.map_path);
  if (!spr || !dat || !items || !map) return -1;
  auto sheet = assets::parse_spr(std::move(*spr));
  if (!sheet) return -1;
  assets::SpritePixels pixels;
  const auto count = static_cast<std::uint32_t>(sheet->sprite_count());
  for (std::uint32_t id = 1; id <= count; ++id) {
    if (!sheet->decode_sprite_into(static_cast<std::uint16_t>(id), pixels)) return -1;
  }
  return since(start);
}

}  // namespace kavra::bench
