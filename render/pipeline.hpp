#pragma once
// The sprite pipeline: 32x32 world-unit quads textured from the atlas, one instance per sprite.
// The atlas pages are the layers of one array texture and each instance names its layer, so one
// instance list holds the sprites of every page and a run of them is a single draw.
//
// Per frame: Camera::write, SpritePipeline::upload, then inside the render pass draw for each
// InstanceRange of the draw list, in list order.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/instance_buffer.hpp"

namespace kavra::render {

// Every sprite covers this many world units on both axes, whatever the size of its picture.
inline constexpr float k_sprite_world_size = 32.0f;

// One drawn sprite, read per instance from vertex buffer slot 1 (locations 1 to 5).
struct SpriteInstance {
  std::array<float, 2> world_pos = {0.0f, 0.0f};  // top-left corner of the quad
  std::array<float, 2> uv_offset = {0.0f, 0.0f};  // the sprite's AtlasEntry
  std::array<float, 2> uv_size = {0.0f, 0.0f};
  // Colour multiplier (r, g, b, a). A negative alpha draws a silhouette: the sprite's shape in the
  // solid colour (r, g, b) at opacity −a.
  std::array<float, 4> tint = {1.0f, 1.0f, 1.0f, 1.0f};
  std::uint32_t page = 0;  // the AtlasEntry's page: the layer of the atlas texture
};
static_assert(sizeof(SpriteInstance) == 44, "SpriteInstance is read as a 44-byte vertex record");

// The most pages the pipelines tell apart for their samplers (high-resolution pages are read
// with the atlas's sampler_hd, the others with sampler_nearest). More is a broken invariant.
inline constexpr std::uint32_t k_max_atlas_pages = 2048;

// The uniform block that marks the high-resolution pages: bit p of the words is page p's
// page_is_hd.
std::vector<std::uint32_t> atlas_hd_page_bits(const SpriteAtlas& atlas);

class SpritePipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  SpritePipeline() = default;
  // A pipeline drawing into targets of `target_format`, blending premultiplied alpha. It draws
  // nothing until set_atlas has run.
  SpritePipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                 const gpu::BindGroupLayout& camera_layout);

  // (Re)builds the bind group over the atlas ("kavra-render atlas bind group"): its texture
  // through sampler_nearest and through sampler_hd, and which pages take which.
  void set_atlas(const gpu::Device& device, const SpriteAtlas& atlas);

  // Writes a non-empty list to the instance buffer, replacing the buffer by one of exactly the
  // list's size when it is too small; an empty list leaves the buffer as it was.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const SpriteInstance> list);

  // Records one draw of `range` (nothing for a count of 0). A draw before set_atlas, or a range
  // past the instance buffer, is a broken invariant.
  void draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const;

  // How many instances the instance buffer holds.
  std::uint32_t capacity() const { return instances_.capacity(); }
  const gpu::Buffer& instance_buffer() const { return instances_.buffer(); }
  const gpu::BindGroup& atlas_bind_group() const { return atlas_group_; }
  const gpu::BindGroupLayout& atlas_bind_group_layout() const { return atlas_layout_; }
  const gpu::RenderPipeline& render_pipeline() const { return pipeline_; }

 private:
  InstanceBuffer instances_{"sprite pipeline", "kavra-render instance buffer", sizeof(SpriteInstance)};
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout atlas_layout_;
  gpu::BindGroup atlas_group_;
  UnitQuad quad_;
};

}  // namespace kavra::render
