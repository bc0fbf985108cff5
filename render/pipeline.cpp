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

}  // namespace

SpritePipeline::SpritePipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                               const gpu::BindGroupLayout& camera_layout) {
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render sprite shader", k_sprite_shader});
  page_layout_ = device.create_bind_group_layout({
      "kavra-render atlas page bind group layout",
      {
          {.binding = 0,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Texture,
           .name = "atlas_texture",
           .sampler_binding = 1},
          {.binding = 1,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Sampler,
           .name = "",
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
  quad_ = UnitQuad::create(device, "kavra-render");
}

gpu::BindGroup SpritePipeline::page_bind_group(const gpu::Device& device, const SpriteAtlas& atlas,
                                               std::uint32_t page) const {
  if (page >= atlas.pages.size()) {
    core::fatal(
        fmt::format("sprite pipeline: atlas page {} does not exist (the atlas has {})", page, atlas.pages.size()));
  }
  return device.create_bind_group({fmt::format("kavra-render atlas page {} bind group", page),
                                   page_layout_,
                                   {{0, atlas.pages[page].view}, {1, atlas.page_sampler(page)}}});
}

void SpritePipeline::set_pages(const gpu::Device& device, const SpriteAtlas& atlas) {
  std::vector<gpu::BindGroup> groups;
  groups.reserve(atlas.pages.size());
  for (std::uint32_t p = 0; p < atlas.pages.size(); ++p) groups.push_back(page_bind_group(device, atlas, p));
  pages_.set_pages(device, std::move(groups));
}

void SpritePipeline::upload(const gpu::Device& device, const gpu::Queue& queue,
                            std::span<const std::vector<SpriteInstance>> lists) {
  pages_.upload(device, queue, lists);
}

void SpritePipeline::draw_page(gpu::RenderPass& pass, const Camera& camera, const PageRange& range) const {
  pages_.draw(pass, pipeline_, camera, quad_, range);
}

}  // namespace kavra::render
