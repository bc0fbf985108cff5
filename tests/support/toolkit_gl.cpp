#include "tests/support/toolkit_gl.hpp"

#include "app/shell/ui_setup.hpp"
#include "ui/field_undo.hpp"

namespace kavra::test {

ToolkitGlTest::~ToolkitGlTest() {
  renderer.reset();
  pictures_.clear();
  if (imgui != nullptr) ImGui::DestroyContext(imgui);
}

void ToolkitGlTest::start(std::uint32_t w, std::uint32_t h, Fonts fonts) {
  width = w;
  height = h;
  auto created = GpuTestContext::create();
  ASSERT_TRUE(created.has_value()) << created.error();
  gpu.emplace(std::move(*created));
  imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DeltaTime = 1.0f / 60.0f;
  // As the program's context has it.
  ui::keep_box_undo_in_step(*imgui);
  if (fonts == Fonts::Program) {
    app::add_ui_fonts(io);
  } else {
    io.Fonts->AddFontDefault();
  }
  ui::premultiply_style_colors(ImGui::GetStyle());
  renderer.emplace(gpu->device, gpu->queue, gpu::TextureFormat::Rgba8Unorm);
}

ui::IconTexture ToolkitGlTest::solid_picture(std::array<std::uint8_t, 4> rgba) {
  const gpu::Texture picture = gpu->device.create_texture({
      .label = "solid picture",
      .size = {2, 2, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  std::vector<std::uint8_t> texels;
  for (int i = 0; i < 4; ++i) texels.insert(texels.end(), rgba.begin(), rgba.end());
  gpu->queue.write_texture({.texture = picture, .mip_level = 0, .origin = {}, .aspect = gpu::TextureAspect::All},
                           texels, {}, {2, 2, 1});
  pictures_.push_back(picture);
  return ui::IconTexture{renderer->register_native_texture(picture.create_view(), gpu::FilterMode::Nearest)};
}

std::vector<std::uint8_t> ToolkitGlTest::render_frame(gpu::Color clear) {
  ImDrawData* data = ImGui::GetDrawData();
  renderer->prepare(*data);
  const gpu::Texture target = gpu->device.create_texture({
      .label = "window read-back target",
      .size = {width, height, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
  });
  auto encoder = gpu->device.create_command_encoder({"window read-back"});
  {
    gpu::RenderPass pass =
        encoder.begin_render_pass({"window read-back pass", {{target.create_view(), {gpu::LoadOp::clear(clear)}}}});
    renderer->render(pass, *data);
  }
  gpu->queue.submit(encoder.finish());
  return read_texture(gpu->device, gpu->queue, target);
}

std::array<int, 3> ToolkitGlTest::pixel(const std::vector<std::uint8_t>& frame, int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
  return {frame.at(i), frame.at(i + 1), frame.at(i + 2)};
}

}  // namespace kavra::test
