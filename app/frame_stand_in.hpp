#pragma once
// FIXME: stand-in for the application state and its frame, until they exist. The issue that builds
// the real App (its start-up and frame_update) replaces this file, keeping the names the event loop
// uses: App and its fields below, build_app, frame_update, feed_ui_input, save_app_on_exit.
//
// The stand-in frame clears the world target, draws the title art on the window, presents, and
// takes the automatic frame dump when KAVRA_AUTO_DUMP_SECS has passed, which ends the process
// with exit code 0.

#include <array>
#include <optional>

#include "app/event_loop_clock.hpp"
#include "app/window_setup.hpp"
#include "app/workers.hpp"
#include "gpu/gpu.hpp"
#include "render/title_pipeline.hpp"
#include "ui/window_layout.hpp"

union SDL_Event;

namespace kavra::app {

inline constexpr std::uint32_t k_world_target_width = 480;
inline constexpr std::uint32_t k_world_target_height = 352;

struct App {
  WindowHandle window;
  gpu::Surface surface;
  gpu::Device device;
  gpu::Queue queue;
  gpu::SurfaceConfiguration surface_config;
  gpu::TextureFormat surface_format = gpu::TextureFormat::Rgba8Unorm;
  render::TitlePipeline title_pipeline;
  // "kavra-app world render target": the surface's format, copy source, sampled, render attachment.
  gpu::Texture world_target;
  // The world camera's size in target pixels.
  std::array<float, 2> camera_size{800.0f, 600.0f};
  // Frame pacing: the next-frame deadline, and the time of the automatic frame dump.
  std::optional<Instant> next_frame_at;
  std::optional<Instant> auto_dump_at;
  ui::UiOptions ui_options;
  // Set by a frame that asks to quit.
  bool quit = false;
  LoadedAssets assets;
};

// Takes the graphics over and keeps the assets; the dump deadline is now + KAVRA_AUTO_DUMP_SECS.
App build_app(Graphics graphics, LoadedAssets assets);

// One frame: focus upkeep, world target cleared, title art on the window, present; the automatic
// dump once its time has passed (then the process ends with exit code 0).
void frame_update(App& app);

// Hands a window event to the toolkit's input; true when the toolkit wants a repaint.
bool feed_ui_input(App& app, const SDL_Event& event);

// What the application saves when it ends: the character's files (none yet) and window.cfg.
void save_app_on_exit(App& app);

}  // namespace kavra::app
