#include "render/pipeline.hpp"

#include <fmt/format.h>

#include <string>

#include "core/fatal.hpp"

namespace kavra::render {
namespace {

// Vertex stage: the unit-quad corner p scales to a 32-unit square at the instance's world
// position; the camera centre is subtracted before the matrix so the products stay small. The
// cell's bounds pass unchanged (flat) so that the fragment stage can keep the sample inside them.
//
// Fragment stage: uv is held half a texel inside the cell, since cells touch without a gutter and
// a linear filter would otherwise blend in the neighbouring cell. Texels are premultiplied; a
// negative tint alpha fills the sprite's shape with the tint colour at opacity −alpha.
constexpr const char* k_sprite_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
uniform sampler2D atlas_texture;
KAVRA_VARYING vec2 v_uv;
flat KAVRA_VARYING vec2 v_uv_min;
flat KAVRA_VARYING vec2 v_uv_max;
flat KAVRA_VARYING vec4 v_tint;

#ifdef KAVRA_VERTEX_STAGE
const float SPRITE_WORLD_SIZE = 32.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec2 uv_offset;
layout(location = 3) in vec2 uv_size;
layout(location = 4) in vec4 tint;
void vs_main() {
  vec2 world = world_pos + corner * SPRITE_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_uv = uv_offset + corner * uv_size;
  v_uv_min = uv_offset;
  v_uv_max = uv_offset + uv_size;
  v_tint = tint;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() {
  vec2 half_texel = 0.5 / vec2(textureSize(atlas_texture, 0));
  vec2 uv = clamp(v_uv, v_uv_min + half_texel, v_uv_max - half_texel);
  vec4 color = texture(atlas_texture, uv);
  if (v_tint.a < 0.0) {
    float a = color.a * -v_tint.a;
    out_color = vec4(v_tint.rgb * a, a);
  } else {
    out_color = color * vec4(v_tint.rgb * v_tint.a, v_tint.a);
  }
}
#endif
)";

constexpr std::array<float, 8> k_quad_corners = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
constexpr std::array<std::uint16_t, 6> k_quad_indices = {0, 1, 2, 0, 2, 3};

gpu::Buffer instance_buffer(const gpu::Device& device, std::uint32_t page, std::uint32_t instances) {
  return device.create_buffer({fmt::format("kavra-render page {} instance buffer", page),
                               std::uint64_t{instances} * sizeof(SpriteInstance),
                               gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
}

}  // namespace

SpritePipeline::SpritePipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                               const gpu::BindGroupLayout& camera_layout) {
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render sprite shader", k_sprite_shader});
  page_layout_ = device.create_bind_group_layout({
      "kavra-render atlas page bind group layout",
      {
          {.binding = 0, .visibility = gpu::ShaderStage::Fragment, .type = gpu::BindingType::Texture,
           .name = "atlas_texture", .sampler_binding = 1},
          {.binding = 1, .visibility = gpu::ShaderStage::Fragment, .type = gpu::BindingType::Sampler, .name = "",
           .sampler_binding = std::nullopt},
      },
  });
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render sprite pipeline layout", {camera_layout, page_layout_}});
  pipeline_ = device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render sprite pipeline",
      .layout = layout,
      .vertex = {module,
                 "vs_main",
                 {
                     gpu::VertexBufferLayout{8, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x2, 0, 0}}},
                     gpu::VertexBufferLayout{sizeof(SpriteInstance),
                                             gpu::VertexStepMode::Instance,
                                             {
                                                 {gpu::VertexFormat::Float32x2, offsetof(SpriteInstance, world_pos), 1},
                                                 {gpu::VertexFormat::Float32x2, offsetof(SpriteInstance, uv_offset), 2},
                                                 {gpu::VertexFormat::Float32x2, offsetof(SpriteInstance, uv_size), 3},
                                                 {gpu::VertexFormat::Float32x4, offsetof(SpriteInstance, tint), 4},
                                             }},
                 }},
      .primitive = {.topology = gpu::PrimitiveTopology::TriangleList,
                    .front_face = gpu::FrontFace::Ccw,
                    .cull_mode = gpu::CullMode::None,
                    .polygon_mode = gpu::PolygonMode::Fill},
      .multisample = {.count = 1, .mask = ~std::uint64_t{0}, .alpha_to_coverage_enabled = false},
      .fragment = gpu::FragmentState{module,
                                     "fs_main",
                                     {gpu::ColorTargetState{target_format,
                                                            gpu::BlendState::premultiplied_alpha_blending(),
                                                            gpu::color_writes_all}}},
  });
  quad_vertices_ = device.create_buffer_init({"kavra-render quad vertex buffer",
                                              gpu::cast_bytes(std::span<const float>(k_quad_corners)),
                                              gpu::BufferUsage::Vertex});
  quad_indices_ = device.create_buffer_init({"kavra-render quad index buffer",
                                             gpu::cast_bytes(std::span<const std::uint16_t>(k_quad_indices)),
                                             gpu::BufferUsage::Index});
}

gpu::BindGroup SpritePipeline::page_bind_group(const gpu::Device& device, const SpriteAtlas& atlas,
                                               std::uint32_t page) const {
  if (page >= atlas.pages.size()) {
    core::fatal(fmt::format("sprite pipeline: atlas page {} does not exist (the atlas has {})", page,
                            atlas.pages.size()));
  }
  return device.create_bind_group({fmt::format("kavra-render atlas page {} bind group", page),
                                   page_layout_,
                                   {{0, atlas.pages[page].view}, {1, atlas.page_sampler(page)}}});
}

void SpritePipeline::set_pages(const gpu::Device& device, const SpriteAtlas& atlas) {
  std::vector<gpu::BindGroup> groups;
  groups.reserve(atlas.pages.size());
  for (std::uint32_t p = 0; p < atlas.pages.size(); ++p) groups.push_back(page_bind_group(device, atlas, p));
  page_bind_groups_ = std::move(groups);
  page_instance_buffers_.clear();
  page_capacity_.clear();
  for (std::uint32_t p = 0; p < atlas.pages.size(); ++p) {
    page_instance_buffers_.push_back(instance_buffer(device, p, 0));
    page_capacity_.push_back(0);
  }
}

void SpritePipeline::upload(const gpu::Device& device, const gpu::Queue& queue,
                            std::span<const std::vector<SpriteInstance>> lists) {
  if (lists.size() > page_instance_buffers_.size()) {
    core::fatal(fmt::format("sprite pipeline: {} instance lists for {} atlas pages (set_pages not run, or lists "
                            "made for another atlas)",
                            lists.size(), page_instance_buffers_.size()));
  }
  for (std::uint32_t i = 0; i < lists.size(); ++i) {
    const std::vector<SpriteInstance>& list = lists[i];
    if (list.empty()) continue;
    const auto length = static_cast<std::uint32_t>(list.size());
    // Buffers grow to exactly what is needed and never shrink.
    if (page_capacity_[i] < length) {
      page_instance_buffers_[i] = instance_buffer(device, i, length);
      page_capacity_[i] = length;
    }
    queue.write_buffer(page_instance_buffers_[i], 0, gpu::cast_bytes(std::span<const SpriteInstance>(list)));
  }
}

void SpritePipeline::draw_page(gpu::RenderPass& pass, const Camera& camera, const PageRange& range) const {
  if (range.count == 0) return;
  if (range.page >= page_bind_groups_.size()) {
    core::fatal(fmt::format("sprite pipeline: draw of atlas page {}, which has no bind group ({} pages set)",
                            range.page, page_bind_groups_.size()));
  }
  if (std::uint64_t{range.first} + range.count > page_capacity_[range.page]) {
    core::fatal(fmt::format("sprite pipeline: draw of instances {}..{} of atlas page {}, whose buffer holds {}",
                            range.first, std::uint64_t{range.first} + range.count, range.page,
                            page_capacity_[range.page]));
  }
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, camera.bind_group);
  pass.set_bind_group(1, page_bind_groups_[range.page]);
  pass.set_vertex_buffer(0, quad_vertices_.slice());
  pass.set_vertex_buffer(1, page_instance_buffers_[range.page].slice());
  pass.set_index_buffer(quad_indices_.slice(), gpu::IndexFormat::Uint16);
  pass.draw_indexed({0, 6}, 0, {range.first, range.first + range.count});
}

}  // namespace kavra::render
