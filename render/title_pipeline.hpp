#pragma once
// The title art: one large picture drawn over the whole target, scaled to cover it and cropped
// equally on the two sides that overflow. It is uploaded with a mip chain built on the CPU and
// sampled trilinearly, so a window far smaller than the art reads a level of about its own size.
// One triangle larger than the target draws it, without a vertex buffer.

#include <array>
#include <cstdint>
#include <vector>

#include "gpu/gpu.hpp"

namespace kavra::render {

// Level 0 is the picture; every further level halves the previous one's sides (rounded down,
// never below 1) down to 1 x 1. Straight RGBA, 8 bits a channel, rows top to bottom.
struct TitleMips {
  std::vector<std::vector<std::uint8_t>> levels;
  std::uint32_t width = 0;   // of level 0
  std::uint32_t height = 0;  // of level 0
};

// `rgba` must hold exactly width × height × 4 bytes (a broken invariant otherwise). Each level's
// pixel (x, y) averages, rounding down after adding 2, the source pixels (sx0, sy0), (sx1, sy0),
// (sx0, sy1), (sx1, sy1) with sx0 = x × pw / nw and sx1 = min(sx0 + 1, pw − 1), likewise for y:
// the 2 × 2 box for even sides, proportionally spread source positions for odd ones.
TitleMips build_title_mips(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);

// The texture-coordinate offset (x, y) and scale (z, w) that make art of size (art_width,
// art_height) cover a target of size (target_width, target_height), cropped and centred. Zero
// sides count as 1.
std::array<float, 4> title_uv_transform(float art_width, float art_height, float target_width, float target_height);

class TitlePipeline {
 public:
  // An empty pipeline, which draws nothing.
  TitlePipeline() = default;
  // Uploads every level of `mips` and makes a pipeline that draws into targets of `target_format`.
  TitlePipeline(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat target_format,
                const TitleMips& mips);

  explicit operator bool() const { return static_cast<bool>(pipeline_); }

  // Sets the parameters of the next draw for a target of that size; called before every draw.
  void set_viewport(const gpu::Queue& queue, float target_width, float target_height) const;
  // Records the draw of the art over the whole target into an open pass.
  void draw(gpu::RenderPass& pass) const;

  std::array<float, 2> art_size() const { return art_size_; }

 private:
  gpu::RenderPipeline pipeline_;
  gpu::BindGroup bind_group_;
  gpu::Buffer params_;
  std::array<float, 2> art_size_{0.0f, 0.0f};
};

}  // namespace kavra::render
