#pragma once
// The background pipeline: fills the whole target with a tiled grain texture plus a long-period
// scratch sheet, replacing what was there. Drawn first in the main pass, before any viewport is
// set. The two textures belong to the caller, which makes the bind group with bind_group().
//
// The scratch sheet is a one-channel texture holding a signed brightness delta centred on byte
// 128.

#include <array>
#include <cstdint>

#include "gpu/gpu.hpp"

namespace kavra::render {

// The uniform block (std140, 48 bytes), seen by the fragment stage.
struct BackgroundParams {
  // xy: copies of the grain tile across the surface; zw: the same for the scratch sheet.
  std::array<float, 4> uv_scale = {1.0f, 1.0f, 1.0f, 1.0f};
  // rgb: offset added to the backdrop colour; w: scratch value to brightness delta factor.
  std::array<float, 4> tone = {0.0f, 0.0f, 0.0f, 0.0f};
  // rgb: the grain tile's mean colour; w: how much of the tile to show over it (1 all, 0 none).
  std::array<float, 4> flat = {0.0f, 0.0f, 0.0f, 1.0f};
  friend bool operator==(const BackgroundParams&, const BackgroundParams&) = default;
};
static_assert(sizeof(BackgroundParams) == 48, "BackgroundParams is read as a 48-byte uniform block");

struct BackgroundInputs {
  std::array<float, 2> surface_size = {1.0f, 1.0f};  // pixels
  std::array<float, 2> tile_size = {1.0f, 1.0f};     // grain tile, pixels; below 1 counts as 1
  std::array<float, 2> scratch_size = {1.0f, 1.0f};  // scratch sheet, pixels; below 1 counts as 1
  std::array<float, 3> tone = {0.0f, 0.0f, 0.0f};
  float scratch_factor = 0.0f;
  std::array<float, 3> flat_colour = {0.0f, 0.0f, 0.0f};
  float texture_mix = 1.0f;
};

BackgroundParams background_params(const BackgroundInputs& inputs);

class BackgroundPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  BackgroundPipeline() = default;
  BackgroundPipeline(const gpu::Device& device, gpu::TextureFormat target_format);

  // "kavra-render background bind group": the grain tile, the pipeline's repeating nearest
  // sampler, the params and the scratch sheet. The caller keeps it.
  gpu::BindGroup bind_group(const gpu::Device& device, const gpu::TextureView& grain_tile,
                            const gpu::TextureView& scratch_sheet) const;
  void set_params(const gpu::Queue& queue, const BackgroundInputs& inputs) const;
  void draw(gpu::RenderPass& pass, const gpu::BindGroup& group) const;

 private:
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout group_layout_;
  gpu::Sampler sampler_;
  gpu::Buffer params_;
};

}  // namespace kavra::render
