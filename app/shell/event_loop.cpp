#include "app/shell/event_loop.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/shell/crash.hpp"
#include "app/shell/gpu_resources.hpp"
#include "app/shell/splash.hpp"
#include "app/shell/window_setup.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Services
// ---------------------------------------------------------------------------------------------

namespace {

class SystemShellServices final : public ShellServices {
 public:
  Graphics create_graphics() override { return app::create_graphics(); }
  void render_splash(Graphics& graphics) override { app::render_splash(graphics); }
  void configure_surface(const gpu::Surface& surface, const gpu::Device& device,
                         const gpu::SurfaceConfiguration& config) override {
    surface.configure(device, config);
  }
  render::SpriteAtlas build_atlas(Graphics& graphics, const assets::SpriteSheet& sheet) override {
    // The atlas's page workers leave a core idle while the driver clears the texture's storage.
    graphics.background_pictures = start_background_pictures();
    return build_start_atlas(graphics.device, graphics.queue, sheet);
  }
  App build_app(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas) override {
    return app::build_app(std::move(graphics), std::move(assets), std::move(atlas));
  }
  StartPreparationJob prepare_start(const AssetSet& set, const AssetThread& thread) override {
    return StartPreparationJob::start(set.things, thread.watch());
  }
  App build_app_prepared(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas,
                         StartPreparation prepared) override {
    return app::build_app(std::move(graphics), std::move(assets), std::move(atlas), std::move(prepared));
  }
  void frame_update(App& app) override { app::frame_update(app); }
  bool feed_ui_input(App& app, const WindowEvent& event) override {
    return event.sdl != nullptr && app::feed_ui_input(app, *event.sdl);
  }
  bool is_minimised(SDL_Window* window) override {
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
  }
  std::uint32_t window_id(SDL_Window* window) override { return window != nullptr ? SDL_GetWindowID(window) : 0; }
  void save_on_exit(App& app) override { save_app_on_exit(app); }
};

}  // namespace

ShellServices& system_shell_services() {
  static SystemShellServices services;
  return services;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Handlers
// ---------------------------------------------------------------------------------------------

void AppHandler::resumed(EventLoopControl& loop) {
  if (slot_.app || slot_.graphics) return;
  Graphics graphics = services_.create_graphics();
  services_.render_splash(graphics);
  slot_.graphics = std::move(graphics);
}

void AppHandler::window_event(EventLoopControl& loop, std::uint32_t window_id, const WindowEvent& event) {
  if (slot_.app) {
    app_window_event(loop, window_id, event);
  } else {
    splash_window_event(loop, event);
  }
}

void AppHandler::quit_requested(EventLoopControl& loop) {
  if (slot_.app) {
    app_window_event(loop, services_.window_id(slot_.app->window.get()), WindowEvent::close_requested());
  } else {
    splash_window_event(loop, WindowEvent::close_requested());
  }
}

void AppHandler::splash_window_event(EventLoopControl& loop, const WindowEvent& event) {
  if (!slot_.graphics) return;
  Graphics& graphics = *slot_.graphics;
  switch (event.kind) {
    case WindowEvent::Kind::Resized:
      if (event.width != 0 && event.height != 0) {
        graphics.surface_config.width = event.width;
        graphics.surface_config.height = event.height;
        services_.configure_surface(graphics.surface, graphics.device, graphics.surface_config);
      }
      loop.request_redraw(graphics.window.get());
      break;
    case WindowEvent::Kind::RedrawRequested:
      services_.render_splash(graphics);
      break;
    case WindowEvent::Kind::CloseRequested:
      // Nothing exists yet that would need saving.
      loop.end_process(0);
      break;
    case WindowEvent::Kind::Input:
      break;
  }
}

void AppHandler::app_window_event(EventLoopControl& loop, std::uint32_t window_id, const WindowEvent& event) {
  App& app = *slot_.app;
  if (window_id != services_.window_id(app.window.get())) return;
  if (services_.feed_ui_input(app, event) && !app.next_frame_at) loop.request_redraw(app.window.get());
  switch (event.kind) {
    case WindowEvent::Kind::Resized:
      if (event.width != 0 && event.height != 0) {
        app.surface_config.width = event.width;
        app.surface_config.height = event.height;
        services_.configure_surface(app.surface, app.device, app.surface_config);
        app.gpu.camera.viewport = {static_cast<float>(event.width), static_cast<float>(event.height)};
      }
      break;
    case WindowEvent::Kind::CloseRequested:
      services_.save_on_exit(app);
      loop.exit();
      break;
    case WindowEvent::Kind::RedrawRequested:
      paced_redraw(loop, app);
      break;
    case WindowEvent::Kind::Input:
      break;
  }
}

void AppHandler::paced_redraw(EventLoopControl& loop, App& app) {
  const Instant now = loop.now();
  if (services_.is_minimised(app.window.get())) {
    app.next_frame_at = now + k_minimised_wait;
    loop.set_wake_mode(WakeMode::wait_until(*app.next_frame_at));
    return;
  }
  const std::uint16_t cap = app.ui_options.fps_limit;
  const bool run_frame = !app.next_frame_at || now >= *app.next_frame_at || cap == 0;
  if (!run_frame) {
    loop.set_wake_mode(WakeMode::wait_until(*app.next_frame_at));
    return;
  }
  services_.frame_update(app);
  if (app.quit) {
    services_.save_on_exit(app);
    loop.exit();
    return;
  }
  if (cap == 0) {
    app.next_frame_at.reset();
    loop.request_redraw(app.window.get());
    return;
  }
  // Measured from the start of this redraw, before the frame ran.
  const auto interval = std::chrono::round<LoopClock::duration>(std::chrono::duration<double>(1.0 / cap));
  app.next_frame_at = now + interval;
  loop.set_wake_mode(WakeMode::wait_until(*app.next_frame_at));
}

void AppHandler::loop_idle(EventLoopControl& loop) {
  if (slot_.app) {
    app_idle(loop, *slot_.app);
  } else {
    splash_idle(loop);
  }
}

void AppHandler::splash_idle(EventLoopControl& loop) {
  if (!slot_.graphics) return;
  if (slot_.assets && slot_.early_assets && !slot_.prepared) {
    // The sprites come before the map: their atlas is built while the map still loads, and the
    // set stays in the slot meanwhile for the start preparation to read.
    if (std::optional<AssetSet> early = slot_.early_assets->take()) {
      PreparedAssets& prepared = slot_.prepared.emplace();
      prepared.assets = std::move(*early);
      prepared.start = services_.prepare_start(prepared.assets, *slot_.assets);
      prepared.atlas = services_.build_atlas(*slot_.graphics, prepared.assets.sprites);
    }
  }
  if (slot_.assets && slot_.assets->is_finished()) {
    // The preparation reads the thread's result and the set in place: it ends before they move.
    std::optional<StartPreparation> start;
    if (slot_.prepared && slot_.prepared->start.valid()) start = slot_.prepared->start.take();
    AssetThread thread = std::move(*slot_.assets);
    slot_.assets.reset();
    Graphics graphics = std::move(*slot_.graphics);
    slot_.graphics.reset();
    std::optional<PreparedAssets> prepared = std::move(slot_.prepared);
    slot_.prepared.reset();
    slot_.early_assets.reset();
    std::optional<LoadedAssets> loaded = thread.join();
    if (!loaded) {
      // The thread's fatal error has shown its crash box, or handed it over to be shown before the
      // process ends.
      prepared.reset();
      { Graphics dropped = std::move(graphics); }
      loop.end_process(k_failed_thread_exit_code);
      return;
    }
    std::optional<render::SpriteAtlas> atlas;
    if (prepared) {
      loaded->assets = std::move(prepared->assets);
      atlas = std::move(prepared->atlas);
    }
    App app = start ? services_.build_app_prepared(std::move(graphics), std::move(*loaded), std::move(atlas),
                                                   std::move(*start))
                    : services_.build_app(std::move(graphics), std::move(*loaded), std::move(atlas));
    loop.request_redraw(app.window.get());
    slot_.app = std::move(app);
    loop.set_wake_mode(WakeMode::poll());
    return;
  }
  // These wake-ups only test the thread; the splash is drawn on redraw requests.
  loop.set_wake_mode(WakeMode::wait_until(loop.now() + k_asset_poll_interval));
}

void AppHandler::app_idle(EventLoopControl& loop, App& app) {
  // The frame itself decides when the dump is due.
  if (app.auto_dump_at) {
    services_.frame_update(app);
    // A quit confirmed in this frame ends the loop here, as after a redrawn frame.
    if (app.quit) {
      services_.save_on_exit(app);
      loop.exit();
      return;
    }
  }
  if (!app.next_frame_at) return;
  if (loop.now() < *app.next_frame_at) {
    loop.set_wake_mode(WakeMode::wait_until(*app.next_frame_at));
    return;
  }
  app.next_frame_at.reset();
  loop.request_redraw(app.window.get());
  loop.set_wake_mode(WakeMode::wait());
}

// ---------------------------------------------------------------------------------------------
// [SECTION] SDL event loop
// ---------------------------------------------------------------------------------------------

SdlEventLoop SdlEventLoop::create() {
  // A closed window is a close request to the handlers, never a quit of SDL's own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SdlEventLoop loop;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      core::fatal(std::string("failed to create event loop: ") + SDL_GetError());
    }
    loop.owns_video_ = true;
  }
  loop.wake_event_ = SDL_RegisterEvents(1);
  return loop;
}

SdlEventLoop::SdlEventLoop(SdlEventLoop&& other) noexcept
    : owns_video_(std::exchange(other.owns_video_, false)),
      exit_(other.exit_),
      wake_event_(other.wake_event_),
      mode_(other.mode_),
      redraws_(std::move(other.redraws_)),
      dispatching_(std::move(other.dispatching_)) {}

SdlEventLoop::~SdlEventLoop() {
  if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlEventLoop::request_redraw(SDL_Window* window) {
  if (window == nullptr) return;
  const std::uint32_t id = SDL_GetWindowID(window);
  if (std::find(redraws_.begin(), redraws_.end(), id) == redraws_.end()) redraws_.push_back(id);
}

std::optional<std::uint32_t> sdl_event_window_id(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTEDITING:
      return event.edit.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
      return event.drop.windowID;
    default:
      return std::nullopt;
  }
}

void SdlEventLoop::dispatch(AppHandler& handler, const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    handler.quit_requested(*this);
    return;
  }
  const std::optional<std::uint32_t> id = sdl_event_window_id(event);
  if (!id) return;
  WindowEvent window_event;
  window_event.sdl = &event;
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = 0;
        int height = 0;
        if (SDL_Window* window = SDL_GetWindowFromID(*id)) SDL_GL_GetDrawableSize(window, &width, &height);
        window_event = WindowEvent::resized(static_cast<std::uint32_t>(std::max(width, 0)),
                                            static_cast<std::uint32_t>(std::max(height, 0)));
        window_event.sdl = &event;
        break;
      }
      case SDL_WINDOWEVENT_CLOSE:
        window_event.kind = WindowEvent::Kind::CloseRequested;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        // The window system wants the window drawn again: a redraw, delivered after the other events.
        if (std::find(redraws_.begin(), redraws_.end(), *id) == redraws_.end()) redraws_.push_back(*id);
        break;
      default:
        break;
    }
  }
  handler.window_event(*this, *id, window_event);
}

void SdlEventLoop::wait() {
  if (!redraws_.empty()) return;
  switch (mode_.kind) {
    case WakeMode::Kind::Poll:
      return;
    case WakeMode::Kind::Wait:
      // A null event leaves the event in the queue for the next iteration.
      SDL_WaitEvent(nullptr);
      return;
    case WakeMode::Kind::WaitUntil: {
      const Instant now = LoopClock::now();
      if (now >= mode_.until) return;
      // Rounded up, so that a wake-up by time finds the instant passed.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(mode_.until - now).count();
      const int timeout = static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
      SDL_WaitEventTimeout(nullptr, timeout);
      return;
    }
  }
}

void SdlEventLoop::run(AppHandler& handler) {
  // Another thread's crash box, handed over, wakes the loop from its wait with an event of no window.
  if (wake_event_ != static_cast<std::uint32_t>(-1)) {
    set_crash_box_wake([type = wake_event_] {
      SDL_Event wake{};
      wake.type = type;
      SDL_PushEvent(&wake);
    });
  }
  struct DropWake {
    ~DropWake() { set_crash_box_wake(nullptr); }
  } drop_wake;
  mode_ = WakeMode::poll();
  handler.resumed(*this);
  while (!exit_) {
    SDL_Event event;
    while (!exit_ && SDL_PollEvent(&event) != 0) dispatch(handler, event);
    if (exit_) break;
    // Before anything else runs on what the failed thread has left.
    show_handed_over_crash_box();
    // Requests made while these redraws run go to the next iteration. Both lists keep their
    // capacity, so an idle frame allocates nothing here.
    dispatching_.swap(redraws_);
    for (std::uint32_t id : dispatching_) {
      handler.window_event(*this, id, WindowEvent::redraw_requested());
      if (exit_) break;
    }
    dispatching_.clear();
    if (exit_) break;
    handler.loop_idle(*this);
    if (exit_) break;
    wait();
  }
  // A thread that failed in the loop's last turn: its box is shown, and its failure ends the program.
  if (crash_box_handed_over()) end_process_after_crash_boxes(0);
}

void SdlEventLoop::end_process(int code) { end_process_after_crash_boxes(code); }

}  // namespace kavra::app
