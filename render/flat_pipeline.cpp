#include "render/flat_pipeline.hpp"

#include <cstddef>

namespace kavra::render {
namespace {

constexpr const char* k_flat_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
flat KAVRA_VARYING vec4 v_tint;

#ifdef KAVRA_VERTEX_STAGE
const float TILE_WORLD_SIZE = 40.0;
const float OVERSCAN = 4.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec4 tint;
void vs_main() {
  vec2 world = world_pos - vec2(OVERSCAN, OVERSCAN) + corner * TILE_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_tint = tint;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = v_tint; }
#endif
)";

constexpr const char* k_instance_buffer_label = "kavra-render flat quad instance buffer";
constexpr gpu::BufferUsages k_instance_usage = gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst;

}  // namespace

FlatQuadPipeline::FlatQuadPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                                   const gpu::BindGroupLayout& camera_layout) {
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render flat quad shader", k_flat_shader});
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render flat quad pipeline layout", {camera_layout}});
  pipeline_ = device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render flat quad pipeline",
      .layout = layout,
      .vertex = {module,
                 "vs_main",
                 {
                     gpu::VertexBufferLayout{8, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x2, 0, 0}}},
                     gpu::VertexBufferLayout{sizeof(FlatInstance),
                                             gpu::VertexStepMode::Instance,
                                             {
                                                 {gpu::VertexFormat::Float32x2, offsetof(FlatInstance, world_pos), 1},
                                                 {gpu::VertexFormat::Float32x4, offsetof(FlatInstance, tint), 2},
                                             }},
                 }},
      .primitive = {},
      .multisample = {},
      .fragment = gpu::FragmentState{module,
                                     "fs_main",
                                     {gpu::ColorTargetState{target_format, gpu::BlendState::replace(),
                                                            gpu::color_writes_all}}},
  });
  quad_ = UnitQuad::create(device, "kavra-render flat");
  instances_ = device.create_buffer({k_instance_buffer_label, 0, k_instance_usage});
}

void FlatQuadPipeline::upload(const gpu::Device& device, const gpu::Queue& queue,
                              std::span<const FlatInstance> instances) {
  count_ = static_cast<std::uint32_t>(instances.size());
  if (instances.empty()) return;
  if (capacity_ < count_) {
    instances_ =
        device.create_buffer({k_instance_buffer_label, std::uint64_t{count_} * sizeof(FlatInstance), k_instance_usage});
    capacity_ = count_;
  }
  queue.write_buffer(instances_, 0, gpu::cast_bytes(instances));
}

void FlatQuadPipeline::write_instance(const gpu::Queue& queue, std::uint32_t index,
                                      const FlatInstance& instance) const {
  if (index >= count_) return;
  queue.write_buffer(instances_, std::uint64_t{index} * sizeof(FlatInstance), gpu::bytes_of(instance));
}

void FlatQuadPipeline::draw(gpu::RenderPass& pass, const Camera& camera) const {
  if (count_ == 0) return;
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, camera.bind_group);
  pass.set_vertex_buffer(0, quad_.vertices.slice());
  pass.set_vertex_buffer(1, instances_.slice());
  pass.set_index_buffer(quad_.indices.slice(), gpu::IndexFormat::Uint16);
  pass.draw_indexed({0, 6}, 0, {0, count_});
}

}  // namespace kavra::render
