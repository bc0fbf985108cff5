#pragma once
// The flat-quad pipeline: solid-colour tile squares (the minimap) through the shared camera.
//
// Each instance is drawn 40 world units square, starting 4 units above and left of its 32-unit
// tile, so that neighbouring squares overlap by 8 units and leave no seams when scaled down. The
// colour replaces the target's pixels.

#include <array>
#include <cstdint>
#include <span>

#include "gpu/gpu.hpp"
#include "render/camera.hpp"
#include "render/instance_buffer.hpp"

namespace kavra::render {

inline constexpr float k_flat_tile_world_size = 40.0f;
inline constexpr float k_flat_overscan = 4.0f;

// One square, read per instance from vertex buffer slot 1 (locations 1 and 2).
struct FlatInstance {
  std::array<float, 2> world_pos = {0.0f, 0.0f};         // the tile's top-left corner in world units
  std::array<float, 4> tint = {0.0f, 0.0f, 0.0f, 1.0f};  // written to the target as it is
  friend bool operator==(const FlatInstance&, const FlatInstance&) = default;
};
static_assert(sizeof(FlatInstance) == 24, "FlatInstance is read as a 24-byte vertex record");

class FlatQuadPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  FlatQuadPipeline() = default;
  FlatQuadPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                   const gpu::BindGroupLayout& camera_layout);

  // Makes `instances` the list that draw() shows. The buffer is replaced by one of exactly the
  // list's size when it is too small, and never shrinks. An empty list draws nothing.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const FlatInstance> instances);
  // Overwrites instance `index` of the last upload in place; an index at or beyond count() is
  // ignored.
  void write_instance(const gpu::Queue& queue, std::uint32_t index, const FlatInstance& instance) const;
  // Records one instanced draw of the uploaded list; nothing when it is empty.
  void draw(gpu::RenderPass& pass, const Camera& camera) const;

  std::uint32_t count() const { return count_; }
  std::uint32_t capacity() const { return capacity_; }
  const gpu::Buffer& instance_buffer() const { return instances_; }

 private:
  gpu::RenderPipeline pipeline_;
  UnitQuad quad_;
  gpu::Buffer instances_;
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace kavra::render
