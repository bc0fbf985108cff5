/*
 * Prepares a picture and its smaller copies on the CPU, then draws it over the whole target with a
 * single triangle. build_title_mips produces the levels that the constructor turns into a texture,
 * and title_uv_transform works out which part of the picture shows. The constructor leaves the
 * parameter buffer unwritten, so set_viewport has to run before the first draw and again when the
 * target's size changes. A default-made pipeline ignores both calls.
 */
#include "render/title_pipeline.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "gpu/binding_entries.hpp"

namespace kavra::render {

namespace {

// One triangle whose visible part covers the target: corners (0, 0), (2, 0), (0, 2) of a
// doubled unit square, at clip positions (−1, 1), (3, 1), (−1, −3). Alpha is forced to 1.
constexpr const char* kTitleShader = R"(
layout(std140) uniform TitleParams { vec4 uv_transform; };
uniform sampler2D art;
KAVRA_VARYING vec2 v_uv;
#ifdef KAVRA_VERTEX_STAGE
void vs_main() {
  vec2 corner = vec2(float((gl_VertexID * 2) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
  v_uv = uv_transform.xy + corner * uv_transform.zw;
}
#endif
#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = vec4(texture(art, v_uv).rgb, 1.0); }
#endif
)";

std::vector<std::uint8_t> half_level(const std::vector<std::uint8_t>& source, std::uint32_t pw, std::uint32_t ph,
                                     std::uint32_t nw, std::uint32_t nh) {
  std::vector<std::uint8_t> level(std::size_t{nw} * nh * 4);
  auto at = [&](std::uint32_t x, std::uint32_t y) { return (std::size_t{y} * pw + x) * 4; };
  for (std::uint32_t y = 0; y < nh; ++y) {
    // Computed in 64 bits, as y * ph can exceed 32. With ph 5 and nh 2, output rows 0 and 1 start
    // at source rows 0 and 2, and each is averaged with the row after it.
    const std::uint32_t sy0 = static_cast<std::uint32_t>(std::uint64_t{y} * ph / nh);
    // A source one pixel high has no next row, so row 0 serves as both and counts twice.
    const std::uint32_t sy1 = std::min(sy0 + 1, ph - 1);
    for (std::uint32_t x = 0; x < nw; ++x) {
      const std::uint32_t sx0 = static_cast<std::uint32_t>(std::uint64_t{x} * pw / nw);
      const std::uint32_t sx1 = std::min(sx0 + 1, pw - 1);
      const std::size_t a = at(sx0, sy0), b = at(sx1, sy0), c = at(sx0, sy1), d = at(sx1, sy1);
      std::uint8_t* out = &level[(std::size_t{y} * nw + x) * 4];
      for (std::size_t channel = 0; channel < 4; ++channel) {
        // The added 2 makes the division round to nearest: 1, 2, 2 and 2 sum to 7, and 9 / 4 gives
        // 2. The largest case, 4 * 255 + 2 = 1022, still divides to 255 and fits the byte.
        const unsigned sum =
            unsigned{source[a + channel]} + source[b + channel] + source[c + channel] + source[d + channel] + 2;
        out[channel] = static_cast<std::uint8_t>(sum / 4);
      }
    }
  }
  return level;
}

}  // namespace

TitleMips build_title_mips(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba) {
  if (rgba.size() != std::uint64_t{width} * height * 4) {
    core::fatal(fmt::format("title art of {} x {} pixels needs {} bytes of RGBA, got {}", width, height,
                            std::uint64_t{width} * height * 4, rgba.size()));
  }
  TitleMips mips;
  mips.width = width;
  mips.height = height;
  mips.levels.push_back(std::move(rgba));
  std::uint32_t pw = width;
  std::uint32_t ph = height;
  // Ends when both sides are 1, so the shorter side waits at 1 while the longer one goes on
  // halving: 8 x 2, 4 x 1, 2 x 1 and 1 x 1 make four levels.
  while (pw > 1 || ph > 1) {
    const std::uint32_t nw = std::max(pw / 2, 1u);
    const std::uint32_t nh = std::max(ph / 2, 1u);
    // The reference to back() is read only until half_level returns, which is before push_back can
    // move the list's storage.
    mips.levels.push_back(half_level(mips.levels.back(), pw, ph, nw, nh));
    pw = nw;
    ph = nh;
  }
  return mips;
}

std::array<float, 4> title_uv_transform(float art_width, float art_height, float target_width, float target_height) {
  const float art = std::max(art_width, 1.0f) / std::max(art_height, 1.0f);
  const float target = std::max(target_width, 1.0f) / std::max(target_height, 1.0f);
  // Just the axis that overflows gets a scale below 1. Art of 1600 x 900 on a 1000 x 1000 target
  // has ratios 1.78 and 1, giving sx 0.5625, sy 1 and an x offset of (1 − 0.5625) / 2 = 0.21875,
  // so u runs from 0.21875 to 0.78125 across the target.
  const float sx = art < target ? 1.0f : target / art;
  const float sy = target > art ? art / target : 1.0f;
  return {(1.0f - sx) / 2.0f, (1.0f - sy) / 2.0f, sx, sy};
}

TitlePipeline::TitlePipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format,
                             const TitleMips& mips) {
  const auto level_count = static_cast<std::uint32_t>(mips.levels.size());
  // Made with its levels: no storage the driver first clears and then has overwritten.
  const gpu::Texture texture = device.create_texture_with_data(
      {
          .label = "kavra-render title art",
          .size = {mips.width, mips.height, 1},
          .mip_level_count = level_count,
          .sample_count = 1,
          .dimension = gpu::TextureDimension::D2,
          .format = gpu::TextureFormat::Rgba8Unorm,
          .usage = gpu::TextureUsage::TextureBinding,
      },
      [&mips](std::uint32_t, std::uint32_t level) { return std::span<const std::uint8_t>(mips.levels[level]); });
  // The upper clamp of 32 cuts no level off: a 32-bit side reaches 1 after at most 31 halvings.
  const gpu::Sampler sampler = device.create_sampler({
      .label = "kavra-render title sampler",
      .mag_filter = gpu::FilterMode::Linear,
      .min_filter = gpu::FilterMode::Linear,
      .mipmap_filter = gpu::FilterMode::Linear,
      .lod_min_clamp = 0.0f,
      .lod_max_clamp = 32.0f,
      .anisotropy_clamp = 1,
  });
  // Sixteen bytes hold the shader's one vec4, uv_transform; CopyDst lets set_viewport rewrite it.
  params_ =
      device.create_buffer({"kavra-render title params", 16, gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  const gpu::BindGroupLayout layout = device.create_bind_group_layout({
      "kavra-render title bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "art", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Vertex, "TitleParams"),
      },
  });
  bind_group_ = device.create_bind_group({
      "kavra-render title bind group",
      layout,
      {{0, texture.create_view()}, {1, sampler}, {2, params_.as_entire_binding()}},
  });
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render title shader", kTitleShader});
  // The vertex stage takes no buffers, since the corners come from gl_VertexID, and blending is
  // plain replacement because the art covers the target with alpha 1.
  pipeline_ = device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render title pipeline",
      .layout = device.create_pipeline_layout({"kavra-render title pipeline layout", {layout}}),
      .vertex = {module, "vs_main", {}},
      .primitive = {},
      .multisample = {},
      .fragment =
          gpu::FragmentState{module,
                             "fs_main",
                             {gpu::ColorTargetState{target_format, gpu::BlendState::replace(), gpu::color_writes_all}}},
  });
  art_size_ = {static_cast<float>(mips.width), static_cast<float>(mips.height)};
}

void TitlePipeline::set_viewport(const gpu::Queue& queue, float target_width, float target_height) const {
  if (!params_) return;
  const std::array<float, 4> uv = title_uv_transform(art_size_[0], art_size_[1], target_width, target_height);
  queue.write_buffer(params_, 0, gpu::bytes_of(uv));
}

void TitlePipeline::draw(gpu::RenderPass& pass) const {
  if (!pipeline_) return;
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, bind_group_);
  // Vertex numbering has to start at 0, because the shader derives the three corners from the ids
  // 0, 1 and 2.
  pass.draw({0, 3}, {0, 1});
}

}  // namespace kavra::render
