/*
 * Draws an opaque backdrop over the whole target from two tiled textures. The constructor makes
 * what stays fixed: layout, sampler, uniform buffer and pipeline. The caller then makes a bind
 * group for its textures, sends inputs through set_params() when they change, and calls draw()
 * inside a pass. In the shader the grain is pulled towards its mean colour, then the scratch delta
 * and the tone offset are added.
 */
#include "render/background_pipeline.hpp"

#include <algorithm>
#include <string>

#include "gpu/binding_entries.hpp"
#include "render/full_target_quad.hpp"

namespace kavra::render {
namespace {

// The scratch sheet is centred on byte 128, so 128/255 (not 0.5) is its zero. The sum is kept
// at 0 or above: a very dark tone must give black, not a wrapped value.
constexpr const char* k_background_shader_body = R"(
layout(std140) uniform BackgroundParams { vec4 uv_scale; vec4 tone; vec4 flat_mix; } params;
uniform sampler2D bg_texture;
uniform sampler2D scratch_texture;
KAVRA_VARYING vec2 v_uv;

#ifdef KAVRA_VERTEX_STAGE
void vs_main() {
  vec2 p = full_target_corner(gl_VertexID);
  gl_Position = vec4(p, 0.0, 1.0);
  v_uv = full_target_uv(p);
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() {
  vec3 texel = texture(bg_texture, v_uv * params.uv_scale.xy).rgb;
  vec3 grain = params.flat_mix.rgb + (texel - params.flat_mix.rgb) * params.flat_mix.w;
  float encoded = texture(scratch_texture, v_uv * params.uv_scale.zw).r;
  float scratch = (encoded - 128.0 / 255.0) * params.tone.w;
  vec3 rgb = max(grain + vec3(scratch) + params.tone.rgb, vec3(0.0));
  out_color = vec4(rgb, 1.0);
}
#endif
)";

}  // namespace

// Divides the surface size by each texture's size to get repeat counts: a surface 1920 wide with a
// tile 256 wide gives 7.5 copies. Sizes below 1 are raised to 1, so a zero size cannot cause a
// division by zero.
BackgroundParams background_params(const BackgroundInputs& in) {
  BackgroundParams params;
  params.uv_scale = {
      in.surface_size[0] / std::max(in.tile_size[0], 1.0f),
      in.surface_size[1] / std::max(in.tile_size[1], 1.0f),
      in.surface_size[0] / std::max(in.scratch_size[0], 1.0f),
      in.surface_size[1] / std::max(in.scratch_size[1], 1.0f),
  };
  params.tone = {in.tone[0], in.tone[1], in.tone[2], in.scratch_factor};
  // The shader reads this vector as flat_mix. With mean 0.4, texel 0.8 and mix 0.25, the grain
  // becomes 0.4 + 0.4 × 0.25 = 0.5.
  params.flat = {in.flat_colour[0], in.flat_colour[1], in.flat_colour[2], in.texture_mix};
  return params;
}

BackgroundPipeline::BackgroundPipeline(const gpu::Device& device, gpu::TextureFormat target_format) {
  // The binding numbers must match those in bind_group(), and the names are the ones the shader
  // declares.
  group_layout_ = device.create_bind_group_layout({
      "kavra-render background bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "bg_texture", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Fragment, "BackgroundParams"),
          gpu::texture_entry(3, gpu::ShaderStage::Fragment, "scratch_texture", 1),
      },
  });
  // Repeat is what tiles the textures: the coordinates run past 1 wherever the surface is larger
  // than a texture.
  sampler_ = device.create_sampler(gpu::SamplerDescriptor{
      .label = "kavra-render background sampler",
      .address_mode_u = gpu::AddressMode::Repeat,
      .address_mode_v = gpu::AddressMode::Repeat,
      .address_mode_w = gpu::AddressMode::Repeat,
      .mag_filter = gpu::FilterMode::Nearest,
      .min_filter = gpu::FilterMode::Nearest,
      .mipmap_filter = gpu::FilterMode::Nearest,
      .lod_min_clamp = 0.0f,
      .lod_max_clamp = 32.0f,
  });
  // Until set_params() runs, these defaults stretch one copy of each texture over the surface,
  // with no tone or scratch added.
  const BackgroundParams initial;
  params_ = device.create_buffer_init({"kavra-render background params", gpu::bytes_of(initial),
                                       gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render background pipeline layout", {group_layout_}});
  const gpu::ShaderModule module = device.create_shader_module(
      {"kavra-render background shader", std::string(k_full_target_quad_glsl) + k_background_shader_body});
  pipeline_ = make_bufferless_pipeline(device, "kavra-render background pipeline", layout, module, target_format,
                                       gpu::BlendState::replace());
}

// The group refers to the params buffer itself, so later set_params() calls reach it without a new
// group.
gpu::BindGroup BackgroundPipeline::bind_group(const gpu::Device& device, const gpu::TextureView& grain_tile,
                                              const gpu::TextureView& scratch_sheet) const {
  return device.create_bind_group(
      {"kavra-render background bind group",
       group_layout_,
       {{0, grain_tile}, {1, sampler_}, {2, params_.as_entire_binding()}, {3, scratch_sheet}}});
}

void BackgroundPipeline::set_params(const gpu::Queue& queue, const BackgroundInputs& inputs) const {
  const BackgroundParams params = background_params(inputs);
  queue.write_buffer(params_, 0, gpu::bytes_of(params));
}

// Needs no vertex buffer: the shader derives the position of each of the six vertices from
// gl_VertexID.
void BackgroundPipeline::draw(gpu::RenderPass& pass, const gpu::BindGroup& group) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, group);
  pass.draw({0, 6}, {0, 1});
}

}  // namespace kavra::render
