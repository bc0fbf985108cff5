#pragma once
// Shared pieces of the pipelines that draw without a vertex buffer: the full-target quad of six
// vertices made from the vertex index, and the one pipeline shape they all use.

#include <optional>
#include <string>

#include "gpu/gpu.hpp"

namespace kavra::render {

// Vertex-stage GLSL: full_target_corner(i) is the clip-space corner of vertex i (0..5), two
// triangles covering the target; full_target_uv(p) = ((x + 1) / 2, (1 − y) / 2), so that the
// target's top row samples texture row 0.
inline constexpr const char* k_full_target_quad_glsl = R"(
#ifdef KAVRA_VERTEX_STAGE
const vec2 FULL_TARGET_CORNERS[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                            vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
vec2 full_target_corner(int i) { return FULL_TARGET_CORNERS[i]; }
vec2 full_target_uv(vec2 p) { return vec2((p.x + 1.0) * 0.5, (1.0 - p.y) * 0.5); }
#endif
)";

// Entries "vs_main" and "fs_main", no vertex buffers, one colour target of `format` writing
// every channel, triangle list, counter-clockwise front, no culling, filled, one sample.
inline gpu::RenderPipeline make_bufferless_pipeline(const gpu::Device& device, std::string label,
                                                    const gpu::PipelineLayout& layout, const gpu::ShaderModule& module,
                                                    gpu::TextureFormat format, gpu::BlendState blend) {
  return device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = std::move(label),
      .layout = layout,
      .vertex = {module, "vs_main", {}},
      .primitive = {},
      .multisample = {},
      .fragment = gpu::FragmentState{module, "fs_main", {gpu::ColorTargetState{format, blend, gpu::color_writes_all}}},
  });
}

}  // namespace kavra::render
