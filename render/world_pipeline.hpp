#pragma once
// The world pipeline: 32x32 world-unit quads textured from the atlas, one instance per sprite,
// drawing plain sprites and creature outfits alike. The atlas pages are the layers of one array
// texture and each instance names its layer and its kind, so one instance list holds everything of
// a view in drawing order and any run of it is a single draw.
//
// An outfit instance is drawn from a base cell and a mask cell of one page, recoloured by the rule
// of render/outfit_icon.hpp (the mask's hue picks the body part, the part's palette colour gives
// hue and saturation, the base pixel's brightness times the colour's value gives the brightness);
// its four palette indices travel in the instance and the palette sits in a uniform block.
//
// Per frame: Camera::write, WorldPipeline::upload, then inside the render pass draw the list (or
// ranges of it, in list order); or prepare_and_draw for passes that draw one short list.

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

enum class InstanceKind : std::uint32_t {
  // A cell drawn as it is, times the tint.
  Sprite = 0,
  // A base cell recoloured through its mask cell, times the tint.
  Outfit = 1,
};

// One drawn quad, read per instance from vertex buffer slot 1 (locations 1 to 9).
struct WorldInstance {
  std::array<float, 2> world_pos = {0.0f, 0.0f};  // top-left corner of the quad
  std::array<float, 2> uv_offset = {0.0f, 0.0f};  // the sprite's (an outfit's base) AtlasEntry
  std::array<float, 2> uv_size = {0.0f, 0.0f};
  // Colour multiplier (r, g, b, a). For a sprite a negative alpha draws a silhouette: the sprite's
  // shape in the solid colour (r, g, b) at opacity −a. For an outfit it multiplies the recoloured
  // straight colour.
  std::array<float, 4> tint = {1.0f, 1.0f, 1.0f, 1.0f};
  std::uint32_t page = 0;  // the AtlasEntry's page: the layer of the atlas texture
  InstanceKind kind = InstanceKind::Sprite;
  // Outfits only: the mask's cell on the same page. A size with a component ≤ 0 means no mask:
  // the base is drawn times the tint.
  std::array<float, 2> mask_uv_offset = {0.0f, 0.0f};
  std::array<float, 2> mask_uv_size = {0.0f, 0.0f};
  // Outfits only: the colour word (outfit_colour_word: head, body, legs, feet palette indices).
  std::uint32_t colours = 0;
  friend bool operator==(const WorldInstance&, const WorldInstance&) = default;
};
static_assert(sizeof(WorldInstance) == 68, "WorldInstance is read as a 68-byte vertex record");

// The most pages the pipeline tells apart for its samplers (high-resolution pages are read with
// the atlas's sampler_hd, the others with sampler_nearest). More is a broken invariant.
inline constexpr std::uint32_t k_max_atlas_pages = 2048;

// The uniform block that marks the high-resolution pages: bit p of the words is page p's
// page_is_hd.
std::vector<std::uint32_t> atlas_hd_page_bits(const SpriteAtlas& atlas);

class WorldPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  WorldPipeline() = default;
  // A pipeline drawing into targets of `target_format`, blending premultiplied alpha. It draws
  // nothing until set_atlas has run.
  WorldPipeline(const gpu::Device& device, gpu::TextureFormat target_format, const gpu::BindGroupLayout& camera_layout);

  // (Re)builds the bind group over the atlas ("kavra-render atlas bind group"): its texture
  // through sampler_nearest and through sampler_hd, which pages take which, and the palette.
  void set_atlas(const gpu::Device& device, const SpriteAtlas& atlas);

  // Writes a non-empty list to the instance buffer, replacing the buffer by one of exactly the
  // list's size when it is too small; an empty list leaves the buffer as it was.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const WorldInstance> list);

  // Records one draw of `range` (nothing for a count of 0). A draw before set_atlas, or a range
  // past the instance buffer, is a broken invariant.
  void draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const;

  // upload, then one draw of the whole list (nothing when it is empty).
  void prepare_and_draw(const gpu::Device& device, const gpu::Queue& queue, gpu::RenderPass& pass, const Camera& camera,
                        std::span<const WorldInstance> list);

  // How many instances the instance buffer holds.
  std::uint32_t capacity() const { return instances_.capacity(); }
  const gpu::Buffer& instance_buffer() const { return instances_.buffer(); }
  const gpu::BindGroup& atlas_bind_group() const { return atlas_group_; }
  const gpu::BindGroupLayout& atlas_bind_group_layout() const { return atlas_layout_; }
  const gpu::RenderPipeline& render_pipeline() const { return pipeline_; }

 private:
  InstanceBuffer instances_{"world pipeline", "kavra-render instance buffer", sizeof(WorldInstance)};
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout atlas_layout_;
  gpu::BindGroup atlas_group_;
  gpu::Buffer palette_;
  UnitQuad quad_;
};

}  // namespace kavra::render
