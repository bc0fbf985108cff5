#pragma once
// The window and the GPU device behind it, as the window set-up hands them over (app/shell/
// window_setup.hpp makes them) and the application state takes them over. Only the types: whoever
// holds the window needs neither the window system nor the adapter choice.

#include <future>
#include <memory>

#include "app/shell/background_pictures.hpp"
#include "gpu/gpu.hpp"
#include "render/title_pipeline.hpp"

struct SDL_Window;

namespace kavra::app {

// A shared handle of an SDL window; the last one destroys the window.
using WindowHandle = std::shared_ptr<SDL_Window>;
WindowHandle make_window_handle(SDL_Window* window);

// The window with its surface and device, from the first resume until the application state takes
// it over. The window comes first so that it outlives the GPU objects made for it.
struct Graphics {
  WindowHandle window;
  gpu::Surface surface;
  gpu::Device device;  // "kavra-app device"
  gpu::Queue queue;
  gpu::SurfaceConfiguration surface_config;
  gpu::TextureFormat surface_format = gpu::TextureFormat::Rgba8Unorm;
  render::TitlePipeline title_pipeline;
  bool splash_shown = false;  // set by the first presented splash
  // The desktop background's pictures, once their decoding was started (with the atlas).
  std::shared_future<BackgroundPictures> background_pictures;
};

}  // namespace kavra::app
