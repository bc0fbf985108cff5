#pragma once
// The toolkit's last frame of an App drawn by the program's renderer into a target of the test and
// read back, for tests that look at the pixels the toolkit's shapes really make.

#include <imgui.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "app/shell/app_state.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app::testing {

// A `width` × `height` colour target that a render pass draws into and a read-back copies from.
inline gpu::Texture ui_read_back_target(const gpu::Device& device, std::uint32_t width, std::uint32_t height) {
  return device.create_texture(gpu::TextureDescriptor{
      .label = "ui read-back target",
      .size = {width, height, 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
}

// The toolkit's draw data of the App's last frame, prepared for its renderer.
inline ImDrawData* prepare_ui_draw(App& app) {
  std::lock_guard lock(app.ui_context->lock);
  ImGui::SetCurrentContext(app.ui_context->imgui);
  ImDrawData* ui_draw = ImGui::GetDrawData();
  app.ui_renderer->prepare(*ui_draw);
  return ui_draw;
}

// The toolkit's last frame drawn over black into a `width` × `height` target; its pixels, RGBA.
inline std::vector<std::uint8_t> read_back_ui(test::GpuTestContext& gpu, App& app, std::uint32_t width,
                                              std::uint32_t height) {
  const gpu::Texture target = ui_read_back_target(gpu.device, width, height);
  ImDrawData* ui_draw = prepare_ui_draw(app);
  gpu::CommandEncoder encoder = gpu.device.create_command_encoder({.label = "ui read-back encoder"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "ui read-back pass",
        .color_attachments = {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
    });
    app.ui_renderer->render(pass, *ui_draw);
    pass.end();
  }
  gpu.queue.submit(encoder.finish());
  return test::read_texture(gpu.device, gpu.queue, target);
}

}  // namespace kavra::app::testing
