#pragma once
// The sprite pipeline: 32x32 world-unit quads textured from atlas pages, one instance per sprite,
// batched by page. Each page has its own instance buffer and bind group; a draw list is a set of
// per-page instance lists plus the ranges that say in which order to draw them.
//
// Per frame: Camera::write, SpritePipeline::upload, then inside the render pass draw_page for each
// PageRange of the draw list, in list order.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/page_instances.hpp"

namespace kavra::render {

// Every sprite covers this many world units on both axes, whatever the size of its picture.
inline constexpr float k_sprite_world_size = 32.0f;

// One drawn sprite, read per instance from vertex buffer slot 1 (locations 1 to 4).
struct SpriteInstance {
  std::array<float, 2> world_pos = {0.0f, 0.0f};  // top-left corner of the quad
  std::array<float, 2> uv_offset = {0.0f, 0.0f};  // the sprite's AtlasEntry
  std::array<float, 2> uv_size = {0.0f, 0.0f};
  // Colour multiplier (r, g, b, a). A negative alpha draws a silhouette: the sprite's shape in the
  // solid colour (r, g, b) at opacity −a.
  std::array<float, 4> tint = {1.0f, 1.0f, 1.0f, 1.0f};
};
static_assert(sizeof(SpriteInstance) == 40, "SpriteInstance is read as a 40-byte vertex record");

class SpritePipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  SpritePipeline() = default;
  // A pipeline drawing into targets of `target_format`, blending premultiplied alpha. It draws
  // nothing until set_pages has run.
  SpritePipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                 const gpu::BindGroupLayout& camera_layout);

  // (Re)builds one bind group and one empty instance buffer per atlas page.
  void set_pages(const gpu::Device& device, const SpriteAtlas& atlas);

  // "kavra-render atlas page {p} bind group": the page's view and its sampler (sampler_hd for a
  // page marked high-resolution, else sampler_nearest).
  gpu::BindGroup page_bind_group(const gpu::Device& device, const SpriteAtlas& atlas, std::uint32_t page) const;

  // List i belongs to page i. Writes each non-empty list to its page's buffer, replacing the
  // buffer by one of exactly the list's size when it is too small; empty lists leave their
  // page's buffer as it was. More lists than pages is a broken invariant.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const std::vector<SpriteInstance>> lists);

  // Records one draw of `range` (nothing for a count of 0). A page without a bind group, or a
  // range past the page's buffer, is a broken invariant.
  void draw_page(gpu::RenderPass& pass, const Camera& camera, const PageRange& range) const;

  std::uint32_t page_count() const { return pages_.page_count(); }
  // How many instances page `page`'s buffer holds.
  std::uint32_t page_capacity(std::uint32_t page) const { return pages_.capacity(page); }
  const gpu::Buffer& page_instance_buffer(std::uint32_t page) const { return pages_.buffer(page); }
  const gpu::BindGroupLayout& page_bind_group_layout() const { return page_layout_; }
  const gpu::RenderPipeline& render_pipeline() const { return pipeline_; }

 private:
  PageInstanceBuffers pages_{"sprite pipeline", "kavra-render", sizeof(SpriteInstance)};
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout page_layout_;
  UnitQuad quad_;
};

}  // namespace kavra::render
