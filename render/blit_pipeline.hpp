#pragma once
// The blit pipeline: copies the offscreen world target into the game panel, scaling it by the
// panel's fractional factor with one of three filters (render/blit_filter.hpp). The caller sets
// the pass viewport to the panel's rectangle first; the quad fills exactly that viewport.
//
// The world target is drawn at a whole-number scale at least as large as the panel's, so the
// blit only ever shrinks; the sharp filter keeps texels crisp and lets edges glide across one
// destination pixel instead of popping as the camera moves.

#include <array>
#include <cstdint>

#include "gpu/gpu.hpp"
#include "render/blit_filter.hpp"

namespace kavra::render {

// The uniform block (std140, 16 bytes): x the filter's number, y, z, w 0.
struct BlitParams {
  std::array<std::uint32_t, 4> packed = {0, 0, 0, 0};
};
static_assert(sizeof(BlitParams) == 16, "BlitParams is read as a 16-byte uniform block");

class BlitPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  BlitPipeline() = default;
  // The filter is written once here and never changes.
  BlitPipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format, BlitFilter filter);

  // "kavra-render blit bind group" for a world target's view; make a new one whenever the
  // target is recreated.
  gpu::BindGroup bind_group(const gpu::Device& device, const gpu::TextureView& world_view) const;
  void draw(gpu::RenderPass& pass, const gpu::BindGroup& group) const;

  BlitFilter filter() const { return filter_; }

 private:
  BlitFilter filter_ = BlitFilter::Sharp;
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout group_layout_;
  gpu::Sampler sampler_;
  gpu::Buffer params_;
};

}  // namespace kavra::render
