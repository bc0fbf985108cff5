/*
 * Draws atlas sprites as instanced quads, choosing one of two samplers for each sprite by a bit
 * looked up for its page. The constructor builds the shader, layouts, pipeline and quad; set_atlas
 * then needs the atlas layout to bind the texture, its samplers and the page bits. Uploaded
 * instances carry their own page, so draw uses a single atlas group for a range that may span
 * pages. The page bits come from atlas_hd_page_bits, whose word order has to match the lookup in
 * the vertex stage.
 */
#include "render/pipeline.hpp"

#include <fmt/format.h>

#include <string>

#include "core/fatal.hpp"

namespace kavra::render {
namespace {

// Vertex stage: the unit-quad corner p scales to a 32-unit square at the instance's world
// position; the camera centre is subtracted before the matrix so the products stay small. The
// cell's bounds pass unchanged (flat) so that the fragment stage can keep the sample inside them;
// so do the page (the layer) and whether the page is read through the high-resolution sampler.
//
// Fragment stage: uv is held half a texel inside the cell, since cells touch without a gutter and
// a linear filter would otherwise blend in the neighbouring cell. The level of detail comes from
// the derivatives taken before the sampler is chosen, so both samplers see the same ones. Texels
// are premultiplied; a negative tint alpha fills the sprite's shape with the tint colour at
// opacity −alpha.
constexpr const char* k_sprite_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
layout(std140) uniform AtlasPages { uvec4 hd_words[16]; } atlas_pages;
uniform sampler2DArray atlas_nearest;
uniform sampler2DArray atlas_hd;
KAVRA_VARYING vec2 v_uv;
flat KAVRA_VARYING vec2 v_uv_min;
flat KAVRA_VARYING vec2 v_uv_max;
flat KAVRA_VARYING vec4 v_tint;
flat KAVRA_VARYING float v_layer;
flat KAVRA_VARYING uint v_hd;

#ifdef KAVRA_VERTEX_STAGE
const float SPRITE_WORLD_SIZE = 32.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec2 uv_offset;
layout(location = 3) in vec2 uv_size;
layout(location = 4) in vec4 tint;
layout(location = 5) in uint page;
void vs_main() {
  vec2 world = world_pos + corner * SPRITE_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_uv = uv_offset + corner * uv_size;
  v_uv_min = uv_offset;
  v_uv_max = uv_offset + uv_size;
  v_tint = tint;
  v_layer = float(page);
  uint word = atlas_pages.hd_words[page / 128u][(page / 32u) % 4u];
  v_hd = (word >> (page % 32u)) & 1u;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() {
  vec2 half_texel = 0.5 / vec2(textureSize(atlas_nearest, 0).xy);
  vec2 uv = clamp(v_uv, v_uv_min + half_texel, v_uv_max - half_texel);
  vec2 dx = dFdx(uv);
  vec2 dy = dFdy(uv);
  vec3 coord = vec3(uv, v_layer);
  vec4 color = v_hd != 0u ? textureGrad(atlas_hd, coord, dx, dy) : textureGrad(atlas_nearest, coord, dx, dy);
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

// Packs one flag per page, 32 to a word, lowest bit first. Page 200 sets bit 8 of word 6, which
// the vertex stage finds as hd_words[1][2], from 200 / 128 = 1 and (200 / 32) % 4 = 2, shifted by
// 200 % 32 = 8.
std::vector<std::uint32_t> atlas_hd_page_bits(const SpriteAtlas& atlas) {
  // Both sizes are tested because the loop below runs over page_is_hd, where a 2049th flag would
  // write past the last word, while the pages are what the instances index.
  if (atlas.pages.size() > k_max_atlas_pages || atlas.page_is_hd.size() > k_max_atlas_pages) {
    core::fatal(fmt::format("the atlas has {} pages; the sprite pipelines tell {} apart", atlas.pages.size(),
                            k_max_atlas_pages));
  }
  // The full 64 words, 256 bytes, are made however few pages there are, because the shader's block
  // declares 16 uvec4 and std140 lays those out without gaps. Pages with no flag stay 0 and use
  // the nearest sampler.
  std::vector<std::uint32_t> words(k_max_atlas_pages / 32, 0);
  for (std::size_t p = 0; p < atlas.page_is_hd.size(); ++p) {
    if (atlas.page_is_hd[p] != 0) words[p / 32] |= 1u << (p % 32);
  }
  return words;
}

SpritePipeline::SpritePipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                               const gpu::BindGroupLayout& camera_layout) {
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render sprite shader", k_sprite_shader});
  // Each texture entry names its sampler by binding number: 0 goes with 1 and 2 with 3. The names
  // equal the GLSL declarations, and the page bits are visible to the vertex stage alone because
  // vs_main is their only reader.
  atlas_layout_ = device.create_bind_group_layout({
      "kavra-render atlas bind group layout",
      {
          {.binding = 0,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Texture,
           .name = "atlas_nearest",
           .sampler_binding = 1},
          {.binding = 1,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Sampler,
           .name = "",
           .sampler_binding = std::nullopt},
          {.binding = 2,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Texture,
           .name = "atlas_hd",
           .sampler_binding = 3},
          {.binding = 3,
           .visibility = gpu::ShaderStage::Fragment,
           .type = gpu::BindingType::Sampler,
           .name = "",
           .sampler_binding = std::nullopt},
          {.binding = 4,
           .visibility = gpu::ShaderStage::Vertex,
           .type = gpu::BindingType::UniformBuffer,
           .name = "AtlasPages",
           .sampler_binding = std::nullopt},
      },
  });
  // The order sets the group numbers: the camera is group 0 and the atlas group 1.
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render sprite pipeline layout", {camera_layout, atlas_layout_}});
  // Slot 0 advances per corner with a stride of 8 bytes, two floats; slot 1 advances once per
  // sprite. Locations 0 to 5 must match the shader's inputs, and page has an integer format since
  // the shader declares it uint. Both branches of fs_main output premultiplied colour, as the
  // blend state expects: a texel alpha of 0.8 under a tint alpha of −0.5 gives opacity 0.4 and the
  // tint colour times 0.4.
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
                                                 {gpu::VertexFormat::Uint32, offsetof(SpriteInstance, page), 5},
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

// The page flags are read from the atlas at this moment, so an atlas whose flags or texture change
// needs another call. The constructor with a device must have run, since atlas_layout_ is used
// here.
void SpritePipeline::set_atlas(const gpu::Device& device, const SpriteAtlas& atlas) {
  const std::vector<std::uint32_t> bits = atlas_hd_page_bits(atlas);
  const gpu::Buffer pages = device.create_buffer_init(
      {"kavra-render atlas pages", gpu::cast_bytes(std::span<const std::uint32_t>(bits)), gpu::BufferUsage::Uniform});
  // The same view is bound twice because each texture binding is paired with one sampler; the
  // shader picks between the two bindings for each sprite.
  atlas_group_ = device.create_bind_group({"kavra-render atlas bind group",
                                           atlas_layout_,
                                           {{0, atlas.view},
                                            {1, atlas.sampler_nearest},
                                            {2, atlas.view},
                                            {3, atlas.sampler_hd},
                                            {4, pages.as_entire_binding()}}});
}

// Ranges given to draw index into this list, so it has to be uploaded before the draws that use
// it.
void SpritePipeline::upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const SpriteInstance> list) {
  instances_.upload(device, queue, list);
}

void SpritePipeline::draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const {
  instances_.draw(pass, pipeline_, camera, atlas_group_, quad_, range);
}

}  // namespace kavra::render
