#pragma once
// The title art pipeline: one large picture behind the splash and the pre-game screens. It
// covers the whole target at any size and aspect ratio without stretching: scaled to cover and
// cropped equally on the two sides that overflow. The picture is usually far larger than the
// window, so it carries a full mip chain built on the CPU once and is sampled trilinearly.
//
// One triangle larger than the target draws it, with no vertex buffer; alpha is forced to 1 and
// the target's pixels are replaced.

#include <array>
#include <cstdint>
#include <vector>

#include "gpu/gpu.hpp"

namespace kavra::render {

// Straight RGBA, 8 bits per channel, rows top to bottom. Level 0 is the input; each further
// level halves the previous one's width and height (rounded down, never below 1), down to 1×1.
struct TitleMips {
  std::vector<std::vector<std::uint8_t>> levels;
  std::uint32_t width = 0;   // of level 0
  std::uint32_t height = 0;  // of level 0
};

// Builds the chain. Each level's pixel (x, y) averages, per channel and rounded to nearest, the
// four source pixels from (x × pw / nw, y × ph / nh) on, reusing the last row or column where the
// next one runs off the edge. A byte count other than width × height × 4 is a broken invariant.
TitleMips build_title_mips(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);

// The uniform block (std140, 16 bytes), seen by the vertex stage: xy the texture-coordinate
// offset, zw the scale.
struct TitleParams {
  std::array<float, 4> uv_transform = {0.0f, 0.0f, 1.0f, 1.0f};
};
static_assert(sizeof(TitleParams) == 16, "TitleParams is read as a 16-byte uniform block");

// The cover crop of art (aw × ah) in a target (tw × th), sizes below 1 taken as 1: a target wider
// than the art shows the art's full width and the middle of its height, a narrower one the full
// height and the middle of the width.
TitleParams title_params(float art_width, float art_height, float target_width, float target_height);

class TitlePipeline {
 public:
  // Uploads every level of the chain; an empty chain is a broken invariant.
  TitlePipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format,
                const TitleMips& mips);

  // Writes the cover crop for a target of this many pixels; call before every draw.
  void set_viewport(const gpu::Queue& queue, float target_width, float target_height) const;
  void draw(gpu::RenderPass& pass) const;

  std::array<float, 2> art_size() const { return art_size_; }
  const gpu::Texture& art_texture() const { return art_; }

 private:
  gpu::RenderPipeline pipeline_;
  gpu::BindGroup bind_group_;
  gpu::Buffer params_;
  gpu::Texture art_;
  std::array<float, 2> art_size_ = {1.0f, 1.0f};
};

}  // namespace kavra::render
