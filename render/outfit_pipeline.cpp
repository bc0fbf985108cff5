/*
 * Draws lists of outfits as instanced quads, recolouring each one in the fragment stage from a
 * base cell and a mask cell of the same atlas layer. The constructor builds the shader, the
 * layouts, the pipeline and the quad, but the atlas bind group exists only after set_atlas. From
 * then on upload fills the instance buffer and draw records a range of it; prepare_and_draw does
 * both for one list. Buffer growth and the recording of draws are left to the shared
 * InstanceBuffer. The OutfitInstance struct, the attribute list and the shader's inputs describe
 * the same record and must change together.
 */
#include "render/outfit_pipeline.hpp"

#include <fmt/format.h>

#include <cstddef>
#include <string>

#include "core/fatal.hpp"

namespace kavra::render {
namespace {

// Vertex stage: the unit-quad corner p scales to a 32-unit square at the instance's world
// position (camera centre subtracted before the matrix, as in the sprite shader); both cells'
// coordinates follow the corner.
//
// Fragment stage: the texels are premultiplied and the recolouring works on straight colour, so
// both samples are un-premultiplied first. The rest is the CPU twin's rule (outfit_icon.cpp);
// GLSL's mod() is floored, so the truncated remainders are written out with trunc().
constexpr const char* k_outfit_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
uniform sampler2DArray atlas_texture;
KAVRA_VARYING vec2 v_base_uv;
KAVRA_VARYING vec2 v_mask_uv;
flat KAVRA_VARYING vec3 v_head;
flat KAVRA_VARYING vec3 v_body;
flat KAVRA_VARYING vec3 v_legs;
flat KAVRA_VARYING vec3 v_feet;
flat KAVRA_VARYING vec4 v_tint;
flat KAVRA_VARYING float v_has_mask;
flat KAVRA_VARYING float v_layer;

#ifdef KAVRA_VERTEX_STAGE
const float OUTFIT_WORLD_SIZE = 32.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec2 base_uv_offset;
layout(location = 3) in vec2 base_uv_size;
layout(location = 4) in vec2 mask_uv_offset;
layout(location = 5) in vec2 mask_uv_size;
layout(location = 6) in vec3 head_hsv;
layout(location = 7) in vec3 body_hsv;
layout(location = 8) in vec3 legs_hsv;
layout(location = 9) in vec3 feet_hsv;
layout(location = 10) in vec4 tint;
layout(location = 11) in uint page;
void vs_main() {
  vec2 world = world_pos + corner * OUTFIT_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_base_uv = base_uv_offset + corner * base_uv_size;
  v_mask_uv = mask_uv_offset + corner * mask_uv_size;
  v_head = head_hsv;
  v_body = body_hsv;
  v_legs = legs_hsv;
  v_feet = feet_hsv;
  v_tint = tint;
  v_has_mask = (mask_uv_size.x > 0.0 && mask_uv_size.y > 0.0) ? 1.0 : 0.0;
  v_layer = float(page);
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;

float truncated_remainder(float x, float m) { return x - m * trunc(x / m); }

vec4 unpremultiply(vec4 c) {
  if (c.a <= 0.0) return vec4(0.0);
  return vec4(c.rgb / c.a, c.a);
}

// Hue in turns, or -1.0 for an achromatic colour.
float hue_turns(vec3 c) {
  float maxc = max(c.r, max(c.g, c.b));
  float minc = min(c.r, min(c.g, c.b));
  float delta = maxc - minc;
  if (delta < 0.004) return -1.0;
  float h;
  if (maxc == c.r) {
    h = truncated_remainder((c.g - c.b) / delta, 6.0);
  } else if (maxc == c.g) {
    h = (c.b - c.r) / delta + 2.0;
  } else {
    h = (c.r - c.g) / delta + 4.0;
  }
  if (h < 0.0) h += 6.0;
  return h / 6.0;
}

vec3 hsv_to_rgb(float h, float s, float v) {
  float c = v * s;
  float hp = h * 6.0;
  float x = c * (1.0 - abs(truncated_remainder(hp, 2.0) - 1.0));
  vec3 rgb;
  if (hp < 1.0) {
    rgb = vec3(c, x, 0.0);
  } else if (hp < 2.0) {
    rgb = vec3(x, c, 0.0);
  } else if (hp < 3.0) {
    rgb = vec3(0.0, c, x);
  } else if (hp < 4.0) {
    rgb = vec3(0.0, x, c);
  } else if (hp < 5.0) {
    rgb = vec3(x, 0.0, c);
  } else {
    rgb = vec3(c, 0.0, x);
  }
  return rgb + vec3(v - c);
}

void fs_main() {
  vec4 base = unpremultiply(texture(atlas_texture, vec3(v_base_uv, v_layer)));
  vec4 mask = unpremultiply(texture(atlas_texture, vec3(v_mask_uv, v_layer)));
  if (v_has_mask < 0.5 || mask.a < 0.01) {
    out_color = base * v_tint;
    return;
  }
  float hue = hue_turns(mask.rgb) * 360.0;
  float base_value = max(base.r, max(base.g, base.b));
  float d_body = min(abs(hue), 360.0 - abs(hue));
  float d_head = abs(hue - 60.0);
  float d_legs = abs(hue - 120.0);
  float d_feet = abs(hue - 240.0);
  float nearest = min(min(d_head, d_feet), min(d_body, d_legs));
  vec3 target;
  if (nearest == d_head) {
    target = v_head;
  } else if (nearest == d_feet) {
    target = v_feet;
  } else if (nearest == d_body) {
    target = v_body;
  } else {
    target = v_legs;
  }
  vec3 recoloured = hsv_to_rgb(target.x, target.y, base_value * target.z);
  vec3 rgb = base.rgb + (recoloured - base.rgb) * mask.a;
  out_color = vec4(rgb, max(base.a, mask.a)) * v_tint;
}
#endif
)";

// The location must equal the layout(location = n) of the matching input in k_outfit_shader, and
// the format must fit that input's type.
gpu::VertexAttribute attribute(gpu::VertexFormat format, std::size_t offset, std::uint32_t location) {
  return {format, offset, location};
}

}  // namespace

OutfitPipeline::OutfitPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                               const gpu::BindGroupLayout& camera_layout) {
  // One source holds both stages, split by the stage macros. fs_main samples both cells before its
  // first branch, because a texture lookup with implicit derivatives is undefined in GLSL inside
  // non-uniform control flow. An outfit without a mask therefore still does the second lookup, and
  // its result is ignored.
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render outfit shader", k_outfit_shader});
  // Kept as a member because set_atlas builds its bind groups against it later. GLSL reads the
  // texture and its sampler through the single uniform atlas_texture, so the texture entry carries
  // that name and points to binding 1, while the sampler entry has no name of its own.
  atlas_layout_ = device.create_bind_group_layout({
      "kavra-render outfit atlas bind group layout",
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
  // The order fixes the group numbers: the camera is group 0 and the atlas group 1, the same
  // numbers InstanceBuffer::draw binds them at.
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render outfit pipeline layout", {camera_layout, atlas_layout_}});
  using gpu::VertexFormat;
  // Slot 0 advances per vertex and holds one quad corner, two floats in 8 bytes. Slot 1 advances
  // per instance by the 108 bytes of OutfitInstance, from world_pos at 0 to tint at 88 and page at
  // 104. offsetof keeps the offsets right if fields move, but a changed field type also needs a
  // new format here and a new shader input. page stays an integer format because the shader
  // declares it as uint. Culling is off, so the quad's winding does not matter, and a sample count
  // of 1 requires single-sampled targets.
  pipeline_ = device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render outfit pipeline",
      .layout = layout,
      .vertex = {module,
                 "vs_main",
                 {
                     gpu::VertexBufferLayout{8, gpu::VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}},
                     gpu::VertexBufferLayout{
                         sizeof(OutfitInstance),
                         gpu::VertexStepMode::Instance,
                         {
                             attribute(VertexFormat::Float32x2, offsetof(OutfitInstance, world_pos), 1),
                             attribute(VertexFormat::Float32x2, offsetof(OutfitInstance, base_uv_offset), 2),
                             attribute(VertexFormat::Float32x2, offsetof(OutfitInstance, base_uv_size), 3),
                             attribute(VertexFormat::Float32x2, offsetof(OutfitInstance, mask_uv_offset), 4),
                             attribute(VertexFormat::Float32x2, offsetof(OutfitInstance, mask_uv_size), 5),
                             attribute(VertexFormat::Float32x3, offsetof(OutfitInstance, head_hsv), 6),
                             attribute(VertexFormat::Float32x3, offsetof(OutfitInstance, body_hsv), 7),
                             attribute(VertexFormat::Float32x3, offsetof(OutfitInstance, legs_hsv), 8),
                             attribute(VertexFormat::Float32x3, offsetof(OutfitInstance, feet_hsv), 9),
                             attribute(VertexFormat::Float32x4, offsetof(OutfitInstance, tint), 10),
                             attribute(VertexFormat::Uint32, offsetof(OutfitInstance, page), 11),
                         }},
                 }},
      .primitive = {.topology = gpu::PrimitiveTopology::TriangleList,
                    .front_face = gpu::FrontFace::Ccw,
                    .cull_mode = gpu::CullMode::None,
                    .polygon_mode = gpu::PolygonMode::Fill},
      .multisample = {.count = 1, .mask = ~std::uint64_t{0}, .alpha_to_coverage_enabled = false},
      .fragment = gpu::FragmentState{module,
                                     "fs_main",
                                     {gpu::ColorTargetState{target_format, gpu::BlendState::alpha_blending(),
                                                            gpu::color_writes_all}}},
  });
  // The shader uses a corner both as a fraction of the 32-unit square and as a fraction of each
  // atlas cell, so one unit quad serves the position and both sets of texture coordinates.
  quad_ = UnitQuad::create(device, "kavra-render outfit");
}

// Run this again whenever the atlas gets a new texture view, since the group refers to the view it
// was built with. The cells and page numbers in uploaded instances must belong to the same atlas.
// Nearest sampling matters because hue carries meaning in the mask: an even mix of a red body
// texel and a green legs texel is yellow, at 60 degrees, and would be recoloured as head.
void OutfitPipeline::set_atlas(const gpu::Device& device, const SpriteAtlas& atlas) {
  // Always nearest: the mask's colours must not blend into neighbouring texels.
  atlas_group_ = device.create_bind_group(
      {"kavra-render outfit atlas bind group", atlas_layout_, {{0, atlas.view}, {1, atlas.sampler_nearest}}});
}

// Ranges given to draw count from the start of the list uploaded last. The buffer does not shrink:
// after lists of 10 and then 4 instances the capacity is still 10, so callers should take their
// ranges from the list's length and not from capacity(). An empty list writes nothing, and the
// previous instances stay in the buffer.
void OutfitPipeline::upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const OutfitInstance> list) {
  // The parameter is already a span of const OutfitInstance, which lets the template deduce
  // Instance; a vector passed directly would not.
  instances_.upload(device, queue, list);
}

// Needs set_atlas and an upload that covers the range to have run first. It changes nothing in the
// pipeline, so one uploaded list can be drawn in several ranges with other pipelines' draws in
// between. Overlapping outfits blend in list order, so the list must already run from back to
// front.
void OutfitPipeline::draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const {
  instances_.draw(pass, pipeline_, camera, atlas_group_, quad_, range);
}

void OutfitPipeline::prepare_and_draw(const gpu::Device& device, const gpu::Queue& queue, gpu::RenderPass& pass,
                                      const Camera& camera, std::span<const OutfitInstance> list) {
  // The upload has to come first because it may replace the instance buffer, and draw must record
  // the new one.
  upload(device, queue, list);
  // The range comes from this list and not from the capacity, so an empty list gives a count of 0
  // and records nothing, even while the buffer still holds instances from an earlier upload.
  draw(pass, camera, {0, static_cast<std::uint32_t>(list.size())});
}

}  // namespace kavra::render
