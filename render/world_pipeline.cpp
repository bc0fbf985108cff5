/*
 * Draws sprites and recoloured outfits from one instance list through one pipeline, so that both
 * kinds keep their list order within a single draw. The constructor builds the shader, layouts,
 * palette buffer and quad; set_atlas binds that palette next to the atlas texture and page bits,
 * so it must follow construction and precede drawing. upload fills the instance buffer and draw
 * records a range of it, while prepare_and_draw does both for a whole list. The kind of each
 * instance selects the branch in the fragment stage: 1 is an outfit, other values a sprite.
 */
#include "render/world_pipeline.hpp"

#include <fmt/format.h>

#include <string>

#include "core/fatal.hpp"
#include "gpu/binding_entries.hpp"
#include "render/outfit_icon.hpp"

namespace kavra::render {
namespace {

// Vertex stage: the unit-quad corner p scales to a 32-unit square at the instance's world
// position; the camera centre is subtracted before the matrix so the products stay small. The
// cell's bounds pass unchanged (flat) so that the fragment stage can keep the sample inside them;
// so do the page (the layer), whether the page is read through the high-resolution sampler, and
// an outfit's four part colours looked up in the palette.
//
// Fragment stage, sprites: uv is held half a texel inside the cell, since cells touch without a
// gutter and a linear filter would otherwise blend in the neighbouring cell. The level of detail
// comes from the derivatives taken before the sampler is chosen, so both samplers see the same
// ones. Texels are premultiplied; a negative tint alpha fills the sprite's shape with the tint
// colour at opacity −alpha.
//
// Fragment stage, outfits: always the nearest sampler, so that the mask's colours never blend
// into neighbouring texels. The recolouring works on straight colour, so both samples are
// un-premultiplied first and the result premultiplied again for the shared blend. The rest is
// the CPU twin's rule (outfit_icon.cpp); GLSL's mod() is floored, so the truncated remainders are
// written out with trunc().
constexpr const char* k_world_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
layout(std140) uniform AtlasPages { uvec4 hd_words[16]; } atlas_pages;
layout(std140) uniform OutfitPalette { vec4 hsv[133]; } palette;
uniform sampler2DArray atlas_nearest;
uniform sampler2DArray atlas_hd;
KAVRA_VARYING vec2 v_uv;
KAVRA_VARYING vec2 v_mask_uv;
flat KAVRA_VARYING vec2 v_uv_min;
flat KAVRA_VARYING vec2 v_uv_max;
flat KAVRA_VARYING vec4 v_tint;
flat KAVRA_VARYING float v_layer;
flat KAVRA_VARYING uint v_hd;
flat KAVRA_VARYING uint v_kind;
flat KAVRA_VARYING uint v_has_mask;
flat KAVRA_VARYING vec3 v_head;
flat KAVRA_VARYING vec3 v_body;
flat KAVRA_VARYING vec3 v_legs;
flat KAVRA_VARYING vec3 v_feet;

#ifdef KAVRA_VERTEX_STAGE
const float SPRITE_WORLD_SIZE = 32.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec2 uv_offset;
layout(location = 3) in vec2 uv_size;
layout(location = 4) in vec4 tint;
layout(location = 5) in uint page;
layout(location = 6) in uint kind;
layout(location = 7) in vec2 mask_uv_offset;
layout(location = 8) in vec2 mask_uv_size;
layout(location = 9) in uint colours;

vec3 palette_colour(uint word, uint part) {
  uint index = min((word >> (8u * part)) & 255u, 132u);
  return palette.hsv[index].xyz;
}

void vs_main() {
  vec2 world = world_pos + corner * SPRITE_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_uv = uv_offset + corner * uv_size;
  v_mask_uv = mask_uv_offset + corner * mask_uv_size;
  v_uv_min = uv_offset;
  v_uv_max = uv_offset + uv_size;
  v_tint = tint;
  v_layer = float(page);
  uint word = atlas_pages.hd_words[page / 128u][(page / 32u) % 4u];
  v_hd = (word >> (page % 32u)) & 1u;
  v_kind = kind;
  v_has_mask = (mask_uv_size.x > 0.0 && mask_uv_size.y > 0.0) ? 1u : 0u;
  v_head = palette_colour(colours, 0u);
  v_body = palette_colour(colours, 1u);
  v_legs = palette_colour(colours, 2u);
  v_feet = palette_colour(colours, 3u);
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

// The recoloured outfit texel in straight colour.
vec4 outfit_colour(vec4 base, vec4 mask) {
  if (v_has_mask == 0u || mask.a < 0.01) return base;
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
  return vec4(rgb, max(base.a, mask.a));
}

void fs_main() {
  vec2 half_texel = 0.5 / vec2(textureSize(atlas_nearest, 0).xy);
  vec2 uv = clamp(v_uv, v_uv_min + half_texel, v_uv_max - half_texel);
  // Every derivative is taken here, outside the branches on the instance's kind.
  vec2 dx = dFdx(uv);
  vec2 dy = dFdy(uv);
  vec2 base_dx = dFdx(v_uv);
  vec2 base_dy = dFdy(v_uv);
  vec2 mask_dx = dFdx(v_mask_uv);
  vec2 mask_dy = dFdy(v_mask_uv);
  if (v_kind == 1u) {
    vec4 base = unpremultiply(textureGrad(atlas_nearest, vec3(v_uv, v_layer), base_dx, base_dy));
    vec4 mask = unpremultiply(textureGrad(atlas_nearest, vec3(v_mask_uv, v_layer), mask_dx, mask_dy));
    vec4 straight = outfit_colour(base, mask) * v_tint;
    out_color = vec4(straight.rgb * straight.a, straight.a);
    return;
  }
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

// The shader repeats the size as literals, in the block's array length and in the clamp to index
// 132, so a palette of another size needs those and this check changed together.
static_assert(k_outfit_palette_size == 133, "the world shader's palette block holds 133 colours");

// The palette as the shader reads it: one (hue, saturation, value, 0) a colour.
std::vector<float> palette_block() {
  // Holds 133 * 4 = 532 floats, or 2128 bytes, in palette index order, because the vertex stage
  // uses an outfit's colour byte directly as the index.
  std::vector<float> block;
  block.reserve(k_outfit_palette_size * 4);
  for (std::size_t i = 0; i < k_outfit_palette_size; ++i) {
    const Hsv hsv = outfit_palette_hsv(static_cast<std::uint8_t>(i));
    // std140 gives each vec4 a 16-byte stride, so without the fourth float colour 1 would be read
    // starting at its own saturation. The shader multiplies the hue by 6 to find its sector, so
    // hue here is a fraction of a full turn.
    block.insert(block.end(), {hsv[0], hsv[1], hsv[2], 0.0f});
  }
  return block;
}

}  // namespace

// Sets one flag bit per high-resolution page. The last page allowed, 2047, is bit 31 of word 63,
// which the vertex stage reads as hd_words[15][3]: 2047 / 128 = 15 and 63 % 4 = 3.
std::vector<std::uint32_t> atlas_hd_page_bits(const SpriteAtlas& atlas) {
  if (atlas.pages.size() > k_max_atlas_pages || atlas.page_is_hd.size() > k_max_atlas_pages) {
    core::fatal(fmt::format("the atlas has {} pages; the world pipeline tells {} apart", atlas.pages.size(),
                            k_max_atlas_pages));
  }
  // The size stays fixed whatever the atlas holds: 64 words fill the block's 16 uvec4 exactly, and
  // a page without a flag reads as 0, the nearest sampler.
  std::vector<std::uint32_t> words(k_max_atlas_pages / 32, 0);
  for (std::size_t p = 0; p < atlas.page_is_hd.size(); ++p) {
    if (atlas.page_is_hd[p] != 0) words[p / 32] |= 1u << (p % 32);
  }
  return words;
}

WorldPipeline::WorldPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                             const gpu::BindGroupLayout& camera_layout) {
  // For an outfit, the mask texel's hue picks the part by nearest distance: 0 is body, 60 head,
  // 120 legs and 240 feet. Ties fall to the earlier test in the order head, feet, body, legs, so
  // hue 30 gives head and 180 gives feet. A grey mask texel yields −1 turn, or −360, whose
  // distance to body is 0, so it takes the body colour. Mask alpha below 0.01, or a mask cell with
  // a zero side, leaves the base colour without recolouring.
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render world shader", k_world_shader});
  // Textures pair with the sampler in the next binding, 0 with 1 and 2 with 3. The palette is
  // visible to the vertex stage alone: vs_main looks up the four part colours and passes them on
  // flat, so the fragment stage has no need of the block.
  atlas_layout_ = device.create_bind_group_layout({
      "kavra-render atlas bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "atlas_nearest", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::texture_entry(2, gpu::ShaderStage::Fragment, "atlas_hd", 3),
          gpu::sampler_entry(3, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(4, gpu::ShaderStage::Vertex, "AtlasPages"),
          gpu::uniform_entry(5, gpu::ShaderStage::Vertex, "OutfitPalette"),
      },
  });
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render world pipeline layout", {camera_layout, atlas_layout_}});
  // Locations 0 to 9 must match the shader's inputs, and page, kind and colours use integer
  // formats because the shader takes them as uint. colours packs four palette indices, head in the
  // lowest byte, then body, legs and feet: 0x04030201 selects 1, 2, 3 and 4. A byte above 132 is
  // clamped to 132. Both fragment branches end in premultiplied colour, which the blend state
  // expects.
  pipeline_ = device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render world pipeline",
      .layout = layout,
      .vertex = {module,
                 "vs_main",
                 {
                     gpu::VertexBufferLayout{8, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x2, 0, 0}}},
                     gpu::VertexBufferLayout{
                         sizeof(WorldInstance),
                         gpu::VertexStepMode::Instance,
                         {
                             {gpu::VertexFormat::Float32x2, offsetof(WorldInstance, world_pos), 1},
                             {gpu::VertexFormat::Float32x2, offsetof(WorldInstance, uv_offset), 2},
                             {gpu::VertexFormat::Float32x2, offsetof(WorldInstance, uv_size), 3},
                             {gpu::VertexFormat::Float32x4, offsetof(WorldInstance, tint), 4},
                             {gpu::VertexFormat::Uint32, offsetof(WorldInstance, page), 5},
                             {gpu::VertexFormat::Uint32, offsetof(WorldInstance, kind), 6},
                             {gpu::VertexFormat::Float32x2, offsetof(WorldInstance, mask_uv_offset), 7},
                             {gpu::VertexFormat::Float32x2, offsetof(WorldInstance, mask_uv_size), 8},
                             {gpu::VertexFormat::Uint32, offsetof(WorldInstance, colours), 9},
                         }},
                 }},
      .primitive = {},
      .multisample = {},
      .fragment = gpu::FragmentState{module,
                                     "fs_main",
                                     {gpu::ColorTargetState{target_format,
                                                            gpu::BlendState::premultiplied_alpha_blending(),
                                                            gpu::color_writes_all}}},
  });
  // The palette does not depend on the atlas, so it is uploaded once here and each set_atlas binds
  // the same buffer. A recoloured texel's value is the base texel's brightest channel times the
  // palette value, 0.5 * 0.8 = 0.4 for instance, which keeps the shading of the base.
  const std::vector<float> palette = palette_block();
  palette_ = device.create_buffer_init(
      {"kavra-render outfit palette", gpu::cast_bytes(std::span<const float>(palette)), gpu::BufferUsage::Uniform});
  quad_ = UnitQuad::create(device, "kavra-render");
}

// Has to be repeated when the atlas's texture, samplers or page flags change, since the flags are
// packed into a fresh buffer and the group is rebuilt from what the atlas holds now.
void WorldPipeline::set_atlas(const gpu::Device& device, const SpriteAtlas& atlas) {
  const std::vector<std::uint32_t> bits = atlas_hd_page_bits(atlas);
  const gpu::Buffer pages = device.create_buffer_init(
      {"kavra-render atlas pages", gpu::cast_bytes(std::span<const std::uint32_t>(bits)), gpu::BufferUsage::Uniform});
  // Entries 0 and 2 take the same view, so the sampler is all that differs between them. Outfits
  // read through entry 0 even on a high-resolution page.
  atlas_group_ = device.create_bind_group({"kavra-render atlas bind group",
                                           atlas_layout_,
                                           {{0, atlas.view},
                                            {1, atlas.sampler_nearest},
                                            {2, atlas.view},
                                            {3, atlas.sampler_hd},
                                            {4, pages.as_entire_binding()},
                                            {5, palette_.as_entire_binding()}}});
}

void WorldPipeline::upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const WorldInstance> list) {
  instances_.upload(device, queue, list);
}

// One call can cover many pages and both kinds, because page and kind travel with the instance
// while the atlas group stays the same.
void WorldPipeline::draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const {
  instances_.draw(pass, pipeline_, camera, atlas_group_, quad_, range);
}

// Uploads first, because the draw that follows reads what the upload wrote. A list of 12 is drawn
// as the range {0, 12}, an empty list as {0, 0}.
void WorldPipeline::prepare_and_draw(const gpu::Device& device, const gpu::Queue& queue, gpu::RenderPass& pass,
                                     const Camera& camera, std::span<const WorldInstance> list) {
  upload(device, queue, list);
  draw(pass, camera, {0, static_cast<std::uint32_t>(list.size())});
}

}  // namespace kavra::render
