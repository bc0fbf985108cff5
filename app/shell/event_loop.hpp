#pragma once
// The window event loop and its handlers.
//
// The loop (SDL underneath) hands the application holder AppSlot three kinds of notification:
// resume (once, when the loop starts), window events, and idle (the pending events are handled and
// the loop is about to wait). The handlers create the window and device at the resume, keep the
// splash up while the asset thread loads, build the sprite atlas as soon as the asset thread hands
// the sprites over (while it goes on with the map), build the application state when the map is
// in, and then pace the frames. They steer the loop through EventLoopControl, and reach the rest of the
// program through ShellServices, so both can be replaced in tests.
//
// Sections:
//   [SECTION] Loop control
//   [SECTION] Services
//   [SECTION] Handlers
//   [SECTION] SDL event loop

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/shell/app_start.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/asset_hand_over.hpp"
#include "app/shell/event_loop_clock.hpp"
#include "app/shell/graphics.hpp"
#include "app/shell/process_exit.hpp"
#include "app/shell/start_preparation.hpp"
#include "app/shell/workers.hpp"

union SDL_Event;

namespace kavra::app {

using namespace std::chrono_literals;

// While loading, the asset thread is tested this often.
inline constexpr LoopClock::duration k_asset_poll_interval = 30ms;
// While the window is minimised, the loop wakes this often.
inline constexpr LoopClock::duration k_minimised_wait = 250ms;

// ---------------------------------------------------------------------------------------------
// [SECTION] Loop control
// ---------------------------------------------------------------------------------------------

// What the loop does after the current iteration.
struct WakeMode {
  enum class Kind : std::uint8_t {
    Poll,       // starts the next iteration at once
    Wait,       // sleeps until the next event
    WaitUntil,  // sleeps until the next event or `until`
  };
  Kind kind = Kind::Poll;
  Instant until{};

  static WakeMode poll() { return {}; }
  static WakeMode wait() { return {Kind::Wait, {}}; }
  static WakeMode wait_until(Instant t) { return {Kind::WaitUntil, t}; }
  friend bool operator==(const WakeMode&, const WakeMode&) = default;
};

// A window event as the handlers tell them apart.
struct WindowEvent {
  enum class Kind : std::uint8_t { Resized, CloseRequested, RedrawRequested, Input };
  Kind kind = Kind::Input;
  std::uint32_t width = 0;  // Resized: the new inner size in physical pixels
  std::uint32_t height = 0;
  const SDL_Event* sdl = nullptr;  // the event as SDL gave it; none for a requested redraw

  static WindowEvent resized(std::uint32_t w, std::uint32_t h) { return {Kind::Resized, w, h, nullptr}; }
  static WindowEvent close_requested() { return {Kind::CloseRequested, 0, 0, nullptr}; }
  static WindowEvent redraw_requested() { return {Kind::RedrawRequested, 0, 0, nullptr}; }
};

// What a handler may ask of the loop.
class EventLoopControl {
 public:
  virtual ~EventLoopControl() = default;
  virtual Instant now() const = 0;
  virtual void set_wake_mode(WakeMode mode) = 0;
  // The window gets a RedrawRequested event in this or the next iteration (once, however often asked).
  virtual void request_redraw(SDL_Window* window) = 0;
  // Ends the loop after the current handler.
  virtual void exit() = 0;
  // Ends the process at once (see end_process_now); the program's loop first shows the crash boxes
  // other threads have handed over, and then ends with their exit code.
  virtual void end_process(int code) = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Services
// ---------------------------------------------------------------------------------------------

// The rest of the program as the handlers use it.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  virtual Graphics create_graphics() = 0;
  virtual void render_splash(Graphics& graphics) = 0;
  virtual void configure_surface(const gpu::Surface& surface, const gpu::Device& device,
                                 const gpu::SurfaceConfiguration& config) = 0;
  // The sprite atlas of the sheet the asset thread handed over early, made on the main thread.
  virtual render::SpriteAtlas build_atlas(Graphics& graphics, const assets::SpriteSheet& sheet) = 0;
  // `atlas`: the one built from `assets.sprites` already; none builds it with the application.
  virtual App build_app(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas) = 0;
  // Work started when the sprites come early, to run while their atlas is built: the start
  // preparation from the handed-over set's thing types (which stay in place until the result is
  // taken) and the asset thread's map. None by default: build_app then works it out itself.
  virtual StartPreparationJob prepare_start(const AssetSet& set, const AssetThread& thread) { return {}; }
  // build_app with that preparation (made from the same set and map).
  virtual App build_app_prepared(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas,
                                 StartPreparation prepared) {
    return build_app(std::move(graphics), std::move(assets), std::move(atlas));
  }
  virtual void frame_update(App& app) = 0;
  // True when the toolkit wants a repaint.
  virtual bool feed_ui_input(App& app, const WindowEvent& event) = 0;
  virtual bool is_minimised(SDL_Window* window) = 0;
  virtual std::uint32_t window_id(SDL_Window* window) = 0;
  virtual void save_on_exit(App& app) = 0;
};

// The real services: window_setup, splash, the application state and the settings files.
ShellServices& system_shell_services();

// ---------------------------------------------------------------------------------------------
// [SECTION] Handlers
// ---------------------------------------------------------------------------------------------

// The asset set handed over before the map, with the atlas built from it while the map loads and
// the start preparation made meanwhile (last, so that it ends before the set it reads goes).
struct PreparedAssets {
  AssetSet assets;
  render::SpriteAtlas atlas;
  StartPreparationJob start;
};

// The holder main() owns and lends to the loop. No graphics and no app before the first resume;
// graphics without app while the splash is up (with the prepared assets once the sprites are in);
// app (which took the graphics and the prepared assets over) afterwards.
struct AppSlot {
  std::optional<App> app;
  std::optional<Graphics> graphics;
  std::optional<AssetThread> assets;
  // Where that thread puts its AssetSet before it loads the map; none: the set comes with the map.
  std::shared_ptr<AssetHandOver> early_assets;
  // After `graphics`, so that the atlas goes before the device it was made on.
  std::optional<PreparedAssets> prepared;
};

class AppHandler {
 public:
  AppHandler(AppSlot& slot, ShellServices& services) : slot_(slot), services_(services) {}

  // Creates the window and device and draws the first splash, the first time only.
  void resumed(EventLoopControl& loop);
  void window_event(EventLoopControl& loop, std::uint32_t window_id, const WindowEvent& event);
  void loop_idle(EventLoopControl& loop);
  // The system asks the program to end (not through a window): a close request of the main window.
  void quit_requested(EventLoopControl& loop);

 private:
  void splash_window_event(EventLoopControl& loop, const WindowEvent& event);
  void app_window_event(EventLoopControl& loop, std::uint32_t window_id, const WindowEvent& event);
  void paced_redraw(EventLoopControl& loop, App& app);
  void splash_idle(EventLoopControl& loop);
  void app_idle(EventLoopControl& loop, App& app);

  AppSlot& slot_;
  ShellServices& services_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] SDL event loop
// ---------------------------------------------------------------------------------------------

// The loop over SDL's event queue. Needs SDL's video subsystem (see create).
class SdlEventLoop final : public EventLoopControl {
 public:
  // Starts SDL's video subsystem; a failure is the fatal error "failed to create event loop: …".
  static SdlEventLoop create();
  SdlEventLoop(SdlEventLoop&& other) noexcept;
  SdlEventLoop& operator=(SdlEventLoop&&) = delete;
  ~SdlEventLoop() override;

  // Runs until a handler asks to exit. Starts in poll mode. Between two turns it shows the crash boxes
  // that other threads have handed over (show_handed_over_crash_box; the asset thread's ends the
  // process). A box handed over in the last turn is shown before it returns, and the process then
  // ends with k_failed_thread_exit_code.
  void run(AppHandler& handler);

  Instant now() const override { return LoopClock::now(); }
  void set_wake_mode(WakeMode mode) override { mode_ = mode; }
  void request_redraw(SDL_Window* window) override;
  void exit() override { exit_ = true; }
  // Shows the crash boxes handed over and not shown yet first (end_process_after_crash_boxes).
  void end_process(int code) override;

 private:
  SdlEventLoop() = default;
  void dispatch(AppHandler& handler, const SDL_Event& event);
  void wait();

  bool owns_video_ = false;
  bool exit_ = false;
  // The event type that wakes the loop for a crash box handed over (SDL_RegisterEvents); -1: none.
  std::uint32_t wake_event_ = static_cast<std::uint32_t>(-1);
  WakeMode mode_;
  std::vector<std::uint32_t> redraws_;  // window ids, each once
  std::vector<std::uint32_t> dispatching_;
};

// The window an SDL event belongs to; none for events of no window.
std::optional<std::uint32_t> sdl_event_window_id(const SDL_Event& event);

}  // namespace kavra::app
