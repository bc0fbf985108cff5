#pragma once
// The outfit pipeline: creature outfits drawn as 32x32 world-unit quads from a base cell and a
// mask cell of one atlas page, recoloured on the GPU by the rule of render/outfit_icon.hpp (the
// mask's hue picks the body part, the part's palette colour gives hue and saturation, the base
// pixel's brightness times the colour's value gives the brightness).
//
// It mirrors the sprite pipeline (render/pipeline.hpp): one instance buffer for every page (each
// instance names its page, a layer of the atlas texture), one bind group over the atlas, the
// shared camera at group 0, draws by InstanceRange. The atlas is premultiplied; the shader
// un-premultiplies, recolours in straight colour and blends straight alpha.
//
// Per frame: Camera::write, OutfitPipeline::upload, then draw for each outfit range of the draw
// list; or prepare_and_draw for passes that draw nothing but outfits.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/pipeline.hpp"

namespace kavra::render {

// One drawn outfit cell, read per instance from vertex buffer slot 1 (locations 1 to 11).
struct OutfitInstance {
  std::array<float, 2> world_pos = {0.0f, 0.0f};       // top-left corner of the quad
  std::array<float, 2> base_uv_offset = {0.0f, 0.0f};  // the base sprite's cell
  std::array<float, 2> base_uv_size = {0.0f, 0.0f};
  std::array<float, 2> mask_uv_offset = {0.0f, 0.0f};  // the mask sprite's cell, same page
  // (0, 0), or either component ≤ 0: the outfit has no mask and is drawn as the base × tint.
  std::array<float, 2> mask_uv_size = {0.0f, 0.0f};
  std::array<float, 3> head_hsv = {0.0f, 0.0f, 0.0f};  // hue in turns, saturation, value
  std::array<float, 3> body_hsv = {0.0f, 0.0f, 0.0f};
  std::array<float, 3> legs_hsv = {0.0f, 0.0f, 0.0f};
  std::array<float, 3> feet_hsv = {0.0f, 0.0f, 0.0f};
  std::array<float, 4> tint = {1.0f, 1.0f, 1.0f, 1.0f};  // straight-alpha multiplier of the result
  std::uint32_t page = 0;                                // both cells' page: the layer of the atlas texture
  friend bool operator==(const OutfitInstance&, const OutfitInstance&) = default;
};
static_assert(sizeof(OutfitInstance) == 108, "OutfitInstance is read as a 108-byte vertex record");

class OutfitPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  OutfitPipeline() = default;
  // A pipeline drawing into targets of `target_format`, blending straight alpha. It draws
  // nothing until set_atlas has run.
  OutfitPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                 const gpu::BindGroupLayout& camera_layout);

  // (Re)builds the bind group over the atlas ("kavra-render outfit atlas bind group", always
  // with the atlas's nearest sampler).
  void set_atlas(const gpu::Device& device, const SpriteAtlas& atlas);

  // Writes a non-empty list to the instance buffer, replacing the buffer by one of exactly the
  // list's size when it is too small; an empty list leaves the buffer as it was.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const OutfitInstance> list);

  // Records one draw of `range` (nothing for a count of 0). A draw before set_atlas, or a range
  // past the instance buffer, is a broken invariant.
  void draw(gpu::RenderPass& pass, const Camera& camera, const InstanceRange& range) const;

  // Uploads the list, then draws it whole in one draw (nothing when it is empty).
  void prepare_and_draw(const gpu::Device& device, const gpu::Queue& queue, gpu::RenderPass& pass, const Camera& camera,
                        std::span<const OutfitInstance> list);

  // How many instances the instance buffer holds.
  std::uint32_t capacity() const { return instances_.capacity(); }
  const gpu::Buffer& instance_buffer() const { return instances_.buffer(); }
  const gpu::BindGroup& atlas_bind_group() const { return atlas_group_; }
  const gpu::BindGroupLayout& atlas_bind_group_layout() const { return atlas_layout_; }
  const gpu::RenderPipeline& render_pipeline() const { return pipeline_; }

 private:
  InstanceBuffer instances_{"outfit pipeline", "kavra-render outfit instance buffer", sizeof(OutfitInstance)};
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout atlas_layout_;
  gpu::BindGroup atlas_group_;
  UnitQuad quad_;
};

}  // namespace kavra::render
