/*
 * Measures the program's start-up, from just before its process is spawned to the end of its first
 * frame, by running this same executable again as a child. The parent prepares the environment and
 * an empty shader cache, spawns the child, waits, and reads its report back. The child drives the
 * real start-up handler with a small event loop, while a wrapper round the real services notes
 * when each step ends. Both sides take the report's names from one table. A separate function
 * times bare reading and decoding of the same files for comparison.
 */
#include "bench/startup_run.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "app/shell/asset_hand_over.hpp"
#include "app/shell/asset_loading.hpp"
#include "app/shell/boot.hpp"
#include "app/shell/event_loop.hpp"
#include "app/shell/map_loading.hpp"
#include "app/shell/workers.hpp"
#include "assets/asset_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/log.hpp"

namespace kavra::bench {
namespace {

using Clock = std::chrono::steady_clock;

// `start` may come from the parent process: on Linux the steady clock counts from the same origin
// in all processes, so the difference still holds.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the handlers' requests as the SDL loop does: redraw requests become redraw events of the
// next iteration, and a wait lasts until its deadline (no other event comes in this run).
class BenchLoop final : public app::EventLoopControl {
 public:
  app::Instant now() const override { return app::LoopClock::now(); }
  void set_wake_mode(app::WakeMode mode) override { mode_ = mode; }
  void request_redraw(SDL_Window*) override { redraw_ = true; }
  void exit() override { ended_ = true; }
  // Only marks the loop as ended and drops the exit code, so that the child still gets to write
  // its report.
  void end_process(int) override { ended_ = true; }

  // Clears the request as it is taken, before the event is handled, so a redraw asked for during
  // the handling is kept for the next iteration.
  bool take_redraw() { return std::exchange(redraw_, false); }
  bool redraw_pending() const { return redraw_; }
  bool ended() const { return ended_; }
  // Sleeps only in the WaitUntil mode; in any other mode it returns at once and the loop goes
  // round again.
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
  TimedServices(app::ShellServices& real, Clock::time_point start, StartupTimes& times, float raster_scale)
      : real_(real), start_(start), times_(times), raster_scale_(raster_scale) {}

  app::Graphics create_graphics() override {
    app::Graphics graphics = real_.create_graphics();
    // Zero means not yet taken, so a repeated call keeps the time of the first one. The splash
    // below does the same.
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
    // Taken before the build, so that atlas_s minus assets_s is the time of the atlas alone.
    times_.assets_s = since(start_);
    // The driver's upload time is a running total, so the atlas's share is the difference: 0.2 s
    // before and 0.5 s after give 0.3 s.
    const double uploaded = graphics.device.driver_work().upload_seconds;
    render::SpriteAtlas atlas = real_.build_atlas(graphics, sheet);
    times_.atlas_s = since(start_);
    times_.atlas_upload_s = graphics.device.driver_work().upload_seconds - uploaded;
    return atlas;
  }
  app::App build_app(app::Graphics graphics, app::LoadedAssets assets,
                     std::optional<render::SpriteAtlas> atlas) override {
    app::App app = real_.build_app(std::move(graphics), std::move(assets), std::move(atlas));
    // Set before the time is taken, as in build_app_prepared, so both ways of building the
    // application draw the first frame at the same scale.
    app.ui_zoom.set_zoom_if_changed(raster_scale_);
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
    // The first game frame rasterises the interface's text at this scale.
    app.ui_zoom.set_zoom_if_changed(raster_scale_);
    times_.app_s = since(start_);
    return app;
  }
  // Waits for the device to finish after each update, so a frame counts only once its drawing is
  // done. The wait of the first frame is also reported on its own, and the raised count is what
  // ends the loop in run_startup.
  void frame_update(app::App& app) override {
    real_.frame_update(app);
    const Clock::time_point drawn = Clock::now();
    app.device.poll(gpu::Maintain::Wait);
    if (frames == 0) times_.frame_wait_s = since(drawn);
    ++frames;
  }
  bool feed_ui_input(app::App& app, const app::WindowEvent& event) override { return real_.feed_ui_input(app, event); }
  bool is_minimised(SDL_Window* window) override { return real_.is_minimised(window); }
  std::uint32_t window_id(SDL_Window* window) override { return real_.window_id(window); }
  // Saves nothing, so that a run does not leave settings behind for the next.
  void save_on_exit(app::App&) override {}

  int frames = 0;

 private:
  app::ShellServices& real_;
  Clock::time_point start_;
  // Refers to the caller's struct, which the asset thread writes to as well; it must outlive both
  // this object and that thread.
  StartupTimes& times_;
  float raster_scale_ = 1.0f;
};

// Changes the environment of the calling process, which the child then inherits, and the values
// stay set afterwards. Call it while no other thread is reading the environment.
void set_environment(const LargeSet& set) {
  ::setenv("KAVRA_ASSETS_DIR", set.assets_dir.c_str(), 1);
  ::setenv("PELMORA_DATA_DIR", set.data_dir.c_str(), 1);
  const std::filesystem::path settings = set.root / "startup-settings";
  std::filesystem::create_directories(settings);
  ::setenv("KAVRA_LAYOUT_DIR", settings.c_str(), 1);
  ::setenv("PELMORA_MAP_PREVIEW", "", 1);
  // Variables that the user's shell may carry are removed, so that they cannot change what the
  // child loads or does.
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
  // This branch never touches `hand_over`, which lets run_startup drop it once the thread is
  // started.
  if (when == AtlasWhen::AfterMap) {
    return app::AssetThread::start([start, &times] {
      app::AssetSet assets = app::load_assets();
      times.assets_s = since(start);
      // The members of a braced list are evaluated from left to right, so the map starts loading
      // only after assets_s is taken, and map_s covers both loads.
      app::LoadedAssets loaded{std::move(assets), app::load_world_map<net::CreatureInfo>()};
      times.map_s = since(start);
      return loaded;
    });
  }
  // The hand-over is captured by reference, so slot.early_assets must keep it alive for as long as
  // this thread runs.
  return app::AssetThread::start([&hand_over, start, &times] {
    // The hand-over's time is taken when the main thread first sees the set.
    app::LoadedAssets loaded = app::load_assets_handing_over(hand_over);
    times.map_s = since(start);
    return loaded;
  });
}

// A field of /proc/self/status in kB ("VmHWM").
std::uint64_t status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The colon must follow the name directly, so a field that is merely the start of a longer
    // name does not match. From "VmHWM:   123456 kB" the number parser skips the blanks, stops at
    // the unit and gives 123456. A field that is not found gives 0.
    if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 && line[field.size()] == ':') {
      return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return 0;
}

// The start-up in this process, its clock started at `start`.
void run_startup(Clock::time_point start, AtlasWhen when, float raster_scale, StartupTimes& times) {
  // The loop owns SDL's video subsystem for the run, as in the program.
  app::SdlEventLoop sdl = app::SdlEventLoop::create();
  TimedServices services(app::system_shell_services(), start, times, raster_scale);
  {
    // The slot, the handler and the loop live in this inner block, so they are destroyed while the
    // services and SDL still exist.
    app::AppSlot slot;
    slot.early_assets = std::make_shared<app::AssetHandOver>();
    slot.assets = start_asset_thread(when, *slot.early_assets, start, times);
    // Without the hand-over the handler is left with the thread's single result, which is the case
    // this mode measures.
    if (when == AtlasWhen::AfterMap) slot.early_assets.reset();
    app::AppHandler handler(slot, services);
    BenchLoop loop;
    handler.resumed(loop);
    // Runs until the first game-side update has been counted or the handler has ended the loop. A
    // pending redraw is served before any idle step.
    while (services.frames == 0 && !loop.ended()) {
      if (loop.take_redraw()) {
        // No window belongs to an application yet while the splash is up, so the id is 0 until
        // slot.app is set.
        const std::uint32_t id = slot.app ? services.window_id(slot.app->window.get()) : 0;
        handler.window_event(loop, id, app::WindowEvent::redraw_requested());
        continue;
      }
      handler.loop_idle(loop);
      // A redraw asked for by the idle step must not sit out the wait, or the sleep would be
      // counted as start-up time.
      if (!loop.redraw_pending()) loop.wait();
    }
    // Read here, before the block's end tears the application down, so that the teardown counts
    // neither in the time nor in the peak memory.
    times.first_frame_s = since(start);
    times.peak_rss_kb = status_kb("VmHWM");
    // A frame alone is no success: the application must exist and show the game screen. Otherwise
    // the error is set and the driver's figures stay at their defaults.
    if (!slot.app) {
      times.error = "the start-up ended before the application state was built";
    } else if (!app::is_game_screen(slot.app->screen)) {
      times.error = "the first frame was not a game frame";
    } else {
      times.driver = slot.app->device.driver_work();
    }
  }
}

// Carries the parent's steady-clock reading, in nanoseconds, to the child.
constexpr const char* k_spawned_at = "KAVRA_BENCH_SPAWNED_AT_NS";

// The report's fields as the child writes them and the parent reads them.
std::map<std::string, double*> report_fields(StartupTimes& t, double& texture_bytes, double& peak_texture_bytes,
                                             double& peak_kb) {
  // The table points into `t` and the three doubles, so it must not outlive them. A new time needs
  // only a row here; an integer figure also needs a double to travel in and a conversion on both
  // sides, as the byte counts have. The order of the lines is free, since the parent looks them up
  // by name.
  return {{"main", &t.main_s},
          {"window", &t.window_s},
          {"splash", &t.splash_s},
          {"assets", &t.assets_s},
          {"atlas", &t.atlas_s},
          {"map", &t.map_s},
          {"app", &t.app_s},
          {"first_frame", &t.first_frame_s},
          {"frame_wait", &t.frame_wait_s},
          {"upload", &t.driver.upload_seconds},
          {"atlas_upload", &t.atlas_upload_s},
          {"shader", &t.driver.shader_seconds},
          {"texture_bytes", &texture_bytes},
          {"peak_texture_bytes", &peak_texture_bytes},
          {"peak_rss_kb", &peak_kb}};
}

}  // namespace

// Arguments after the program's name: the flag, the mode, the report's path and the raster scale
// in percent. Returns 2 if any of them or the spawn time is missing; otherwise it does not return
// but ends the process with 0, or 1 on an error.
int startup_child_main(int argc, char** argv) {
  app::set_allocator_settings();
  const char* spawned = std::getenv(k_spawned_at);
  if (argc < 5 || spawned == nullptr) return 2;
  const Clock::time_point start{std::chrono::nanoseconds(std::strtoll(spawned, nullptr, 10))};
  StartupTimes times;
  // What has passed by now is the cost of spawning the process and getting as far as main.
  times.main_s = since(start);
  const AtlasWhen when = std::string_view(argv[2]) == "after-map" ? AtlasWhen::AfterMap : AtlasWhen::WhileMapLoads;
  // 150 percent becomes 1.5.
  const float raster_scale = static_cast<float>(std::strtol(argv[4], nullptr, 10)) / 100.0f;
  run_startup(start, when, raster_scale, times);
  {
    // The stream has its own block so that it is closed, and the report written out, before _exit,
    // which runs no destructors.
    std::ofstream out(argv[3]);
    if (!times.error.empty()) out << "error " << times.error << "\n";
    double texture_bytes = static_cast<double>(times.driver.texture_bytes);
    double peak_texture_bytes = static_cast<double>(times.driver.peak_texture_bytes);
    double peak_kb = static_cast<double>(times.peak_rss_kb);
    // 17 significant digits bring a double back unchanged when it is read again.
    out.precision(17);
    for (const auto& [name, value] : report_fields(times, texture_bytes, peak_texture_bytes, peak_kb))
      out << name << ' ' << *value << '\n';
  }
  // The program's own shutdown is no part of the start-up.
  std::fflush(nullptr);
  ::_exit(times.error.empty() ? 0 : 1);
}

// Each call measures a new process. Failures are returned in times.error, not thrown, apart from
// what the file system calls without an error code may throw.
StartupTimes run_startup_in_process(const LargeSet& set, AtlasWhen when, int raster_percent) {
  set_environment(set);
  StartupTimes times;
  // An empty shader cache, as on the program's first start on a machine.
  static std::atomic<int> runs{0};
  // The number grows with each run of this process but starts at 0 again in the next one, so a
  // folder of the same name may be left over; it is removed before use.
  const std::filesystem::path cache = set.root / ("shader-cache-" + std::to_string(runs++));
  std::error_code ec;
  std::filesystem::remove_all(cache, ec);
  std::filesystem::create_directories(cache, ec);
  ::setenv("MESA_SHADER_CACHE_DIR", cache.c_str(), 1);
  ::setenv("MESA_GLSL_CACHE_DIR", cache.c_str(), 1);
  ::unsetenv("MESA_SHADER_CACHE_DISABLE");
  ::unsetenv("MESA_GLSL_CACHE_DISABLE");
  const std::filesystem::path report = set.root / "startup-report.txt";
  const std::filesystem::path log = set.root / "startup-log.txt";
  // An old report must go first, or a child that dies early would seem to have delivered the
  // previous run's times.
  std::filesystem::remove(report, ec);

  // posix_spawn wants writable char pointers, so the arguments are kept in named strings that live
  // past the call.
  std::string self = "/proc/self/exe";
  std::string flag = k_startup_child_flag;
  std::string when_text = when == AtlasWhen::AfterMap ? "after-map" : "while-map-loads";
  std::string report_text = report.string();
  std::string raster_text = std::to_string(raster_percent);
  char* args[] = {self.data(), flag.data(), when_text.data(), report_text.data(), raster_text.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of the log: standard error becomes a copy of whatever standard output
  // is at that moment.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  // Taken after all the preparation, so the folders and the cleaning are not counted.
  const auto spawned_at = Clock::now();
  ::setenv(k_spawned_at,
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(spawned_at.time_since_epoch()).count())
               .c_str(),
           1);
  pid_t pid = 0;
  const int spawn_error = ::posix_spawn(&pid, "/proc/self/exe", &files, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&files);
  ::unsetenv(k_spawned_at);
  // posix_spawn returns the error number itself and does not report through errno.
  if (spawn_error != 0) {
    times.error = std::string("the start-up's process did not start: ") + std::strerror(spawn_error);
    return times;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);

  // No report means that the child ended before writing one, for example by returning 2 for
  // missing arguments.
  std::ifstream in(report);
  if (!in) {
    times.error = "the start-up's process wrote no report (see " + log.string() + ")";
    return times;
  }
  double texture_bytes = 0;
  double peak_texture_bytes = 0;
  double peak_kb = 0;
  const auto fields = report_fields(times, texture_bytes, peak_texture_bytes, peak_kb);
  std::string name;
  while (in >> name) {
    // A message contains spaces, so it takes the rest of its line, while every other entry is a
    // name and one number.
    if (name == "error") {
      std::getline(in, times.error);
      continue;
    }
    double value = 0;
    in >> value;
    // A name that is not in the table is skipped together with its value.
    if (auto it = fields.find(name); it != fields.end()) *it->second = value;
  }
  times.driver.texture_bytes = static_cast<std::uint64_t>(texture_bytes);
  times.driver.peak_texture_bytes = static_cast<std::uint64_t>(peak_texture_bytes);
  times.peak_rss_kb = static_cast<std::uint64_t>(peak_kb);
  // The child's own message is kept if it gave one. The exit status has a meaning only after a
  // normal exit, so WIFEXITED is tested first; a child ended by a signal counts as failed too.
  if (times.error.empty() && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    times.error = "the start-up's process failed (see " + log.string() + ")";
  }
  return times;
}

// Reads all four files but decodes only the sprites; the other three count as bytes read. Returns
// -1 if a read, the parse or a sprite fails.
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
  // Sprite ids start at 1. The counter is wider than the 16-bit id, for with a count of 65535 a
  // 16-bit counter would wrap to 0 and never leave the loop.
  for (std::uint32_t id = 1; id <= count; ++id) {
    if (!sheet->decode_sprite_into(static_cast<std::uint16_t>(id), pixels)) return -1;
  }
  return since(start);
}

}  // namespace kavra::bench
