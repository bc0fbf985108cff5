#include "app/shell/splash.hpp"

#include <SDL.h>

#include <utility>

#include "app/shell/switches.hpp"
#include "app/shell/window_restore.hpp"
#include "app/shell/window_setup.hpp"

namespace kavra::app {

void render_splash(Graphics& graphics) {
  auto acquired = graphics.surface.get_current_texture();
  // A suboptimal frame still counts; an error, or no frame at all, does not.
  if (!acquired || !acquired->has_value()) {
    graphics.surface.configure(graphics.device, graphics.surface_config);
    return;
  }
  gpu::SurfaceTexture frame = std::move(**acquired);
  const gpu::TextureView view = frame.texture.create_view();
  graphics.title_pipeline.set_viewport(graphics.queue, static_cast<float>(graphics.surface_config.width),
                                       static_cast<float>(graphics.surface_config.height));
  gpu::CommandEncoder encoder = graphics.device.create_command_encoder({.label = "kavra-app splash encoder"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "kavra-app splash pass",
        .color_attachments = {{view, {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
    });
    graphics.title_pipeline.draw(pass);
    pass.end();
  }
  graphics.queue.submit(encoder.finish());
  frame.present();

  if (!graphics.splash_shown) {
    graphics.splash_shown = true;
    if (!auto_dump_period()) {
      SDL_ShowWindow(graphics.window.get());
      // Before it is shown the window was fitted without its frame, which the window system tells
      // only now: the title bar could reach past the usable area.
      fit_shown_window_to_display(graphics.window.get());
    }
  }
}

}  // namespace kavra::app
