// Shared set-up of the GPU layer's GL tests: a device on the test context, render targets and
// small pipelines that fill a target from a shader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::gpu::testing {

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    ASSERT_TRUE(created.has_value()) << created.error();
    context_ = std::move(*created);
    device = context_.device;
    queue = context_.queue;
  }

  Texture make_target(std::uint32_t width, std::uint32_t height, TextureFormat format = TextureFormat::Rgba8Unorm) {
    return device.create_texture(TextureDescriptor{
        .label = "test target",
        .size = {width, height, 1},
        .format = format,
        .usage = TextureUsage::RenderAttachment | TextureUsage::CopySrc | TextureUsage::TextureBinding,
    });
  }

  std::vector<std::uint8_t> read(const Texture& texture, std::uint32_t level = 0) {
    return test::read_texture(device, queue, texture, level);
  }

  // RGBA of pixel (x, y) of a tightly packed RGBA read-back of the given width.
  static std::vector<int> pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x,
                                std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2), pixels.at(at + 3)};
  }

  test::GpuTestContext context_;
  Device device;
  Queue queue;
};

// A full-target quad (six vertices from the vertex index, no vertex buffer) whose fragment stage
// is `fragment_body`, which writes `out_color`; `declarations` come before both stages.
inline std::string full_target_shader(const std::string& declarations, const std::string& fragment_body) {
  return declarations + R"(
KAVRA_VARYING vec2 v_uv;
#ifdef KAVRA_VERTEX_STAGE
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void vs_main() {
  vec2 p = corners[gl_VertexID];
  gl_Position = vec4(p, 0.0, 1.0);
  v_uv = vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5);
}
#endif
#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() {
)" + fragment_body +
         R"(
}
#endif
)";
}

inline RenderPipeline make_pipeline(const Device& device, const std::string& source, const PipelineLayout& layout,
                                    TextureFormat format, std::optional<BlendState> blend,
                                    std::vector<VertexBufferLayout> buffers = {}) {
  auto module = device.create_shader_module({"test shader", source});
  return device.create_render_pipeline(RenderPipelineDescriptor{
      .label = "test pipeline",
      .layout = layout,
      .vertex = {module, "vs_main", std::move(buffers)},
      .primitive = {},
      .multisample = {},
      .fragment = FragmentState{module, "fs_main", {ColorTargetState{format, blend, color_writes_all}}},
  });
}

}  // namespace kavra::gpu::testing
