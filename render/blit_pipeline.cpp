/*
 * Copies one texture onto the current viewport through a filter fixed at construction. The
 * constructor writes the filter's number to a uniform buffer and builds the sampler, layout and
 * pipeline; bind_group() ties them to a source view, and draw() records the quad. The fragment
 * shader scales v_uv to source texels, chooses a sampling coordinate by the filter's number, and
 * divides by the texture size again before sampling.
 */
#include "render/blit_pipeline.hpp"

#include <string>

#include "gpu/binding_entries.hpp"
#include "render/full_target_quad.hpp"

namespace kavra::render {
namespace {

// Texel space has texel centres at n + 0.5. The sharp coordinate stays at the centre inside a
// source texel and moves to the next one linearly across one destination pixel (the footprint),
// so an exact 1:1 copy samples texel centres only. All three candidates are computed on every
// fragment, since fwidth must not sit inside a branch, and one is selected afterwards.
constexpr const char* k_blit_shader_body = R"(
layout(std140) uniform BlitParams { uvec4 filter_mode; } params;
uniform sampler2D world_texture;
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

vec2 sharp_uv(vec2 texel) {
  vec2 footprint = max(fwidth(texel), vec2(0.000001, 0.000001));
  vec2 centre = floor(texel) + 0.5;
  return centre + clamp((texel - centre) / footprint, -0.5, 0.5);
}

void fs_main() {
  vec2 dims = vec2(textureSize(world_texture, 0));
  vec2 texel = v_uv * dims;
  vec2 sharp = sharp_uv(texel);
  vec2 nearest = floor(texel) + 0.5;
  vec2 linear = texel;
  uint mode = params.filter_mode.x;
  vec2 coord = mode == 1u ? linear : (mode == 2u ? nearest : sharp);
  out_color = texture(world_texture, coord / dims);
}
#endif
)";

}  // namespace

BlitPipeline::BlitPipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format,
                           BlitFilter filter)
    : filter_(filter) {
  const gpu::ShaderModule module = device.create_shader_module(
      {"kavra-render blit shader", std::string(k_full_target_quad_glsl) + k_blit_shader_body});
  // Bindings 0 to 2 must agree with the entries in bind_group(), and the names with the shader's
  // declarations.
  group_layout_ = device.create_bind_group_layout({
      "kavra-render blit bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "world_texture", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Fragment, "BlitParams"),
      },
  });
  // One linear sampler serves every filter, because the shader moves the coordinate instead. For
  // Nearest, texel coordinate 10.9 becomes 10.5, a texel centre, where bilinear weights pick that
  // texel alone. Clamping keeps the border from blending with the opposite edge.
  sampler_ = device.create_sampler(gpu::SamplerDescriptor{
      .label = "kavra-render blit sampler",
      .address_mode_u = gpu::AddressMode::ClampToEdge,
      .address_mode_v = gpu::AddressMode::ClampToEdge,
      .address_mode_w = gpu::AddressMode::ClampToEdge,
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Nearest,
      .lod_min_clamp = 0.0f,
      .lod_max_clamp = 32.0f,
  });
  params_ = device.create_buffer(
      {"kavra-render blit params", sizeof(BlitParams), gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  // Nearest is sent as {2, 0, 0, 0}. The shader tests for 1 and 2 and takes its sharp branch for
  // any other number.
  const BlitParams params{{static_cast<std::uint32_t>(filter), 0, 0, 0}};
  queue.write_buffer(params_, 0, gpu::bytes_of(params));
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render blit pipeline layout", {group_layout_}});
  // Replace blending stores the sampled colour and alpha as they are, whatever the target held.
  pipeline_ = make_bufferless_pipeline(device, "kavra-render blit pipeline", layout, module, target_format,
                                       gpu::BlendState::replace());
}

// Groups share this pipeline's sampler and params; only the view differs between them.
gpu::BindGroup BlitPipeline::bind_group(const gpu::Device& device, const gpu::TextureView& world_view) const {
  return device.create_bind_group({"kavra-render blit bind group",
                                   group_layout_,
                                   {{0, world_view}, {1, sampler_}, {2, params_.as_entire_binding()}}});
}

// Sets no viewport, so the one already on the pass decides where the quad lands.
void BlitPipeline::draw(gpu::RenderPass& pass, const gpu::BindGroup& group) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, group);
  pass.draw({0, 6}, {0, 1});
}

}  // namespace kavra::render
