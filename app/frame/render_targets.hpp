#pragma once
// The offscreen world target.
//
// The world is drawn into a target whose size is a whole-number multiple N of the 15 × 11 tile
// view (480 × 352 pixels, view_geometry picks N), so every sprite pixel becomes an exact N × N
// block; the blit then scales the target into the game panel by the panel's exact, usually
// fractional, scale.

#include <array>
#include <cstdint>

#include "gpu/gpu.hpp"

namespace kavra::app {

struct WorldTarget {
  gpu::Texture texture;  // "kavra-app world render target"
  gpu::TextureView view;
  std::array<std::uint32_t, 2> size = {0, 0};
};

// A new target of max(width, 1) × max(height, 1) pixels in the surface's format, usable as copy
// source, sampled texture and render attachment. The caller drops the old one and makes a new
// blit bind group for the new view.
WorldTarget resize_world_target(const gpu::Device& device, gpu::TextureFormat surface_format,
                                std::array<std::uint32_t, 2> size);

}  // namespace kavra::app
