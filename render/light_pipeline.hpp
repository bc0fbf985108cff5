#pragma once
// The light pipeline: darkens the finished world by a per-tile light grid. Drawn over the world
// in the world pass; the output multiplies the target's colour and leaves its alpha alone.
//
// The grid holds one RGBA texel per tile (red, green and blue the tile's light, 255 full
// brightness; alpha unread). Smooth shading interpolates between tile centres; blocky shading
// picks a grey per tile from its red byte: 0 black, 1..55 one eighth, then one more eighth per
// 28 up to 224..255, which leave the world unchanged.

#include <array>
#include <cstdint>
#include <span>

#include "gpu/gpu.hpp"

namespace kavra::render {

// The uniform block (std140, 32 bytes), seen by both stages.
struct LightParams {
  // Left u, top v, right u, bottom v of the part of the grid that the target covers.
  std::array<float, 4> uv_rect = {0.0f, 0.0f, 1.0f, 1.0f};
  // x: 0 smooth, 1 blocky; y, z, w: 0.
  std::array<float, 4> options = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(LightParams) == 32, "LightParams is read as a 32-byte uniform block");

enum class LightShading : std::uint8_t { Smooth, Blocky };

LightParams light_params(std::array<float, 4> uv_rect, LightShading shading);

class LightPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  LightPipeline() = default;
  // The grid size is fixed for the pipeline's life (the application uses 18 × 14).
  LightPipeline(const gpu::Device& device, gpu::TextureFormat target_format, std::uint32_t grid_width,
                std::uint32_t grid_height);

  // Rewrites the whole grid: width × height × 4 bytes, rows top to bottom. Fewer bytes is a
  // broken invariant of the caller.
  void upload_grid(const gpu::Queue& queue, std::span<const std::uint8_t> grid) const;
  void set_params(const gpu::Queue& queue, std::array<float, 4> uv_rect, LightShading shading) const;
  // One draw of the full-target quad.
  void draw(gpu::RenderPass& pass) const;

  std::uint32_t grid_width() const { return grid_width_; }
  std::uint32_t grid_height() const { return grid_height_; }
  const gpu::Texture& grid_texture() const { return grid_; }

 private:
  std::uint32_t grid_width_ = 0;
  std::uint32_t grid_height_ = 0;
  gpu::Buffer params_;
  gpu::Texture grid_;
  gpu::TextureView grid_view_;
  gpu::RenderPipeline pipeline_;
  gpu::BindGroup bind_group_;
};

}  // namespace kavra::render
