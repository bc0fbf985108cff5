/*
 * Darkens the target by stretching a small grid of light texels over it with one quad and
 * multiplying. The constructor makes the grid texture, the uniform buffer and a bind group that
 * ties both to the shader. Afterwards upload_grid and set_params only overwrite the contents of
 * those two objects, so the bind group stays valid and both methods can be const. draw uses
 * whatever they last wrote: the params have a starting value from the constructor, while the grid
 * gets its first texels from upload_grid.
 */
#include "render/light_pipeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/fatal.hpp"
#include "gpu/binding_entries.hpp"
#include "render/full_target_quad.hpp"

namespace kavra::render {
namespace {

// Both candidates are computed on every fragment and one is selected afterwards, so that the
// filtered sample stays in uniform control flow. The grid's red byte is rounded back to a whole
// number before the shade is picked: 56 / 255 × 255 may land a hair below 56.
constexpr const char* k_light_shader_body = R"(
layout(std140) uniform LightParams { vec4 uv_rect; vec4 options; } params;
uniform sampler2D light_grid;
KAVRA_VARYING vec2 v_uv;

#ifdef KAVRA_VERTEX_STAGE
void vs_main() {
  vec2 p = full_target_corner(gl_VertexID);
  gl_Position = vec4(p, 0.0, 1.0);
  v_uv = params.uv_rect.xy + (params.uv_rect.zw - params.uv_rect.xy) * full_target_uv(p);
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() {
  vec3 smooth_light = texture(light_grid, v_uv).rgb;

  vec2 dims = vec2(textureSize(light_grid, 0));
  ivec2 cell = ivec2(clamp(floor(v_uv * dims), vec2(0.0), dims - vec2(1.0)));
  float red = floor(texelFetch(light_grid, cell, 0).r * 255.0 + 0.5);
  float level = (red >= 0.5 && red < 28.0) ? 1.0 : floor(red / 28.0);
  float grey = min(level / 8.0, 1.0);

  vec3 light = params.options.x > 0.5 ? vec3(grey) : smooth_light;
  out_color = vec4(light, 1.0);
}
#endif
)";

// colour: source × destination; alpha: the destination's, unchanged.
constexpr gpu::BlendState k_multiply = {
    {gpu::BlendFactor::Dst, gpu::BlendFactor::Zero, gpu::BlendOperation::Add},
    {gpu::BlendFactor::Zero, gpu::BlendFactor::One, gpu::BlendOperation::Add},
};

}  // namespace

// The shader tests options.x against 0.5, so 1.0 selects the stepped grey and 0.0 the filtered
// sample. The other three floats only fill the vec4 that std140 expects.
LightParams light_params(std::array<float, 4> uv_rect, LightShading shading) {
  LightParams params;
  params.uv_rect = uv_rect;
  params.options = {shading == LightShading::Blocky ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
  return params;
}

LightPipeline::LightPipeline(const gpu::Device& device, gpu::TextureFormat target_format, std::uint32_t grid_width,
                             std::uint32_t grid_height)
    : grid_width_(grid_width), grid_height_(grid_height) {
  // The format has to stay plain Unorm: the shader multiplies the red sample by 255 to get the
  // byte back, and an sRGB format would decode it first and shift the blocky steps. CopyDst is
  // what allows upload_grid to write into the texture later.
  grid_ = device.create_texture(gpu::TextureDescriptor{
      .label = "kavra-render light grid",
      .size = {grid_width, grid_height, 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  grid_view_ = grid_.create_view();
  // Clamping keeps the border tiles from blending with the opposite side of the grid when the
  // sample point lies beyond the outermost texel centres. Blocky shading reads through texelFetch,
  // which ignores filtering, so this one linear sampler serves both modes.
  const gpu::Sampler sampler = device.create_sampler(gpu::SamplerDescriptor{
      .label = "kavra-render light sampler",
      .address_mode_u = gpu::AddressMode::ClampToEdge,
      .address_mode_v = gpu::AddressMode::ClampToEdge,
      .address_mode_w = gpu::AddressMode::ClampToEdge,
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Nearest,
  });
  // Starts as the whole grid, smooth, until the first set_params.
  const LightParams initial = light_params({0.0f, 0.0f, 1.0f, 1.0f}, LightShading::Smooth);
  params_ = device.create_buffer_init(
      {"kavra-render light params", gpu::bytes_of(initial), gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  // The names must match the shader's light_grid uniform and LightParams block. The block is
  // visible to both stages because the vertex stage reads uv_rect and the fragment stage reads
  // options.
  const gpu::BindGroupLayout group_layout = device.create_bind_group_layout({
      "kavra-render light bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "light_grid", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Vertex | gpu::ShaderStage::Fragment, "LightParams"),
      },
  });
  bind_group_ = device.create_bind_group({"kavra-render light bind group",
                                          group_layout,
                                          {{0, grid_view_}, {1, sampler}, {2, params_.as_entire_binding()}}});
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render light pipeline layout", {group_layout}});
  // The body calls full_target_corner and full_target_uv without defining them, and GLSL wants a
  // function declared before its use, so the shared quad source has to come first.
  const gpu::ShaderModule module = device.create_shader_module(
      {"kavra-render light shader", std::string(k_full_target_quad_glsl) + k_light_shader_body});
  pipeline_ =
      make_bufferless_pipeline(device, "kavra-render light pipeline", layout, module, target_format, k_multiply);
}

void LightPipeline::upload_grid(const gpu::Queue& queue, std::span<const std::uint8_t> grid) const {
  // Widening the first factor makes the whole product run in size_t instead of 32 bits. An 18 × 14
  // grid needs 18 × 14 × 4 = 1008 bytes.
  const std::size_t needed = std::size_t{grid_width_} * grid_height_ * 4;
  // This has to come before grid.first(needed), which is undefined for a count larger than the
  // span. A longer span is accepted and its extra bytes are ignored.
  if (grid.size() < needed) {
    core::fatal(fmt::format("light grid upload of {} bytes for a {} x {} grid, which needs {}", grid.size(),
                            grid_width_, grid_height_, needed));
  }
  // Rows are tightly packed: a grid 18 wide has 72 bytes per row, with no padding between rows.
  queue.write_texture({grid_, 0, {}, gpu::TextureAspect::All}, grid.first(needed), {0, grid_width_ * 4, grid_height_},
                      {grid_width_, grid_height_, 1});
}

// Replaces the whole block, so a caller that changes only the shading must pass the current
// rectangle again.
void LightPipeline::set_params(const gpu::Queue& queue, std::array<float, 4> uv_rect, LightShading shading) const {
  const LightParams params = light_params(uv_rect, shading);
  queue.write_buffer(params_, 0, gpu::bytes_of(params));
}

void LightPipeline::draw(gpu::RenderPass& pass) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  // Six vertices, one instance and no vertex buffer: the vertex stage works out each corner from
  // gl_VertexID.
  pass.draw({0, 6}, {0, 1});
}

}  // namespace kavra::render
