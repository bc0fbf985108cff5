#include "render/title_pipeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "core/fatal.hpp"
#include "render/full_target_quad.hpp"

namespace kavra::render {
namespace {

// Vertex i of 0..2 has corner (0, 0), (2, 0) or (0, 2): clip positions (−1, 1), (3, 1), (−1, −3),
// one triangle whose visible part is the whole target.
constexpr const char* k_title_shader = R"(
layout(std140) uniform TitleParams { vec4 uv_transform; } params;
uniform sampler2D art;
KAVRA_VARYING vec2 v_uv;

#ifdef KAVRA_VERTEX_STAGE
void vs_main() {
  int i = gl_VertexID;
  vec2 corner = vec2(float((i * 2) & 2), float(i & 2));
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
  v_uv = params.uv_transform.xy + corner * params.uv_transform.zw;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = vec4(texture(art, v_uv).rgb, 1.0); }
#endif
)";

// One level from the previous one (pw × ph, larger than 1×1).
std::vector<std::uint8_t> next_level(const std::vector<std::uint8_t>& prev, std::uint32_t pw, std::uint32_t ph,
                                     std::uint32_t nw, std::uint32_t nh) {
  std::vector<std::uint8_t> out(std::size_t{nw} * nh * 4);
  const auto at = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) -> std::uint32_t {
    return prev[(std::size_t{y} * pw + x) * 4 + c];
  };
  for (std::uint32_t y = 0; y < nh; ++y) {
    const auto sy0 = static_cast<std::uint32_t>(std::uint64_t{y} * ph / nh);
    const std::uint32_t sy1 = std::min(sy0 + 1, ph - 1);
    for (std::uint32_t x = 0; x < nw; ++x) {
      const auto sx0 = static_cast<std::uint32_t>(std::uint64_t{x} * pw / nw);
      const std::uint32_t sx1 = std::min(sx0 + 1, pw - 1);
      for (std::uint32_t c = 0; c < 4; ++c) {
        const std::uint32_t sum = at(sx0, sy0, c) + at(sx1, sy0, c) + at(sx0, sy1, c) + at(sx1, sy1, c);
        out[(std::size_t{y} * nw + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

}  // namespace

TitleMips build_title_mips(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (rgba.size() != std::uint64_t{width} * height * 4) {
    core::fatal(fmt::format("title art of {} x {} pixels comes with {} bytes instead of {}", width, height,
                            rgba.size(), std::uint64_t{width} * height * 4));
  }
  TitleMips mips;
  mips.width = width;
  mips.height = height;
  mips.levels.push_back(std::move(rgba));
  std::uint32_t pw = width;
  std::uint32_t ph = height;
  while (pw > 1 || ph > 1) {
    const std::uint32_t nw = std::max(pw / 2, 1u);
    const std::uint32_t nh = std::max(ph / 2, 1u);
    mips.levels.push_back(next_level(mips.levels.back(), pw, ph, nw, nh));
    pw = nw;
    ph = nh;
  }
  return mips;
}

TitleParams title_params(float art_width, float art_height, float target_width, float target_height) {
  const float art_aspect = std::max(art_width, 1.0f) / std::max(art_height, 1.0f);
  const float target_aspect = std::max(target_width, 1.0f) / std::max(target_height, 1.0f);
  const float sx = art_aspect < target_aspect ? 1.0f : target_aspect / art_aspect;
  const float sy = target_aspect > art_aspect ? art_aspect / target_aspect : 1.0f;
  return TitleParams{{(1.0f - sx) / 2.0f, (1.0f - sy) / 2.0f, sx, sy}};
}

TitlePipeline::TitlePipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format,
                             const TitleMips& mips) {
  if (mips.levels.empty() || mips.width == 0 || mips.height == 0) {
    core::fatal("title pipeline: the title art has no pixels (build the chain with build_title_mips)");
  }
  art_size_ = {static_cast<float>(mips.width), static_cast<float>(mips.height)};
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render title shader", k_title_shader});
  const auto level_count = static_cast<std::uint32_t>(mips.levels.size());
  art_ = device.create_texture(gpu::TextureDescriptor{
      .label = "kavra-render title art",
      .size = {mips.width, mips.height, 1},
      .mip_level_count = level_count,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  for (std::uint32_t m = 0; m < level_count; ++m) {
    const std::uint32_t w = std::max(mips.width >> m, 1u);
    const std::uint32_t h = std::max(mips.height >> m, 1u);
    queue.write_texture({art_, m, {}, gpu::TextureAspect::All}, mips.levels[m], {0, 4 * w, h}, {w, h, 1});
  }
  const gpu::Sampler sampler = device.create_sampler(gpu::SamplerDescriptor{
      .label = "kavra-render title sampler",
      .address_mode_u = gpu::AddressMode::ClampToEdge,
      .address_mode_v = gpu::AddressMode::ClampToEdge,
      .address_mode_w = gpu::AddressMode::ClampToEdge,
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Linear,
      .lod_min_clamp = 0.0f,
      .lod_max_clamp = 32.0f,
      .anisotropy_clamp = 1,
  });
  const TitleParams initial;
  params_ = device.create_buffer_init({"kavra-render title params", gpu::bytes_of(initial),
                                       gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  const gpu::BindGroupLayout group_layout = device.create_bind_group_layout({
      "kavra-render title bind group layout",
      {
          {.binding = 0, .visibility = gpu::ShaderStage::Fragment, .type = gpu::BindingType::Texture,
           .name = "art", .sampler_binding = 1},
          {.binding = 1, .visibility = gpu::ShaderStage::Fragment, .type = gpu::BindingType::Sampler, .name = "",
           .sampler_binding = std::nullopt},
          {.binding = 2, .visibility = gpu::ShaderStage::Vertex, .type = gpu::BindingType::UniformBuffer,
           .name = "TitleParams", .sampler_binding = std::nullopt},
      },
  });
  bind_group_ = device.create_bind_group({"kavra-render title bind group",
                                          group_layout,
                                          {{0, art_.create_view()}, {1, sampler}, {2, params_.as_entire_binding()}}});
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render title pipeline layout", {group_layout}});
  pipeline_ = make_bufferless_pipeline(device, "kavra-render title pipeline", layout, module, target_format,
                                       gpu::BlendState::replace());
}

void TitlePipeline::set_viewport(const gpu::Queue& queue, float target_width, float target_height) const {
  const TitleParams params = title_params(art_size_[0], art_size_[1], target_width, target_height);
  queue.write_buffer(params_, 0, gpu::bytes_of(params));
}

void TitlePipeline::draw(gpu::RenderPass& pass) const {
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  pass.draw({0, 3}, {0, 1});
}

}  // namespace kavra::render
