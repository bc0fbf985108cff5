#pragma once
// The outfit pipeline: creature outfits drawn as 32x32 world-unit quads from a base cell and a
// mask cell of one atlas page, recoloured on the GPU by the rule of render/outfit_icon.hpp (the
// mask's hue picks the body part, the part's palette colour gives hue and saturation, the base
// pixel's brightness times the colour's value gives the brightness).
//
// It mirrors the sprite pipeline (render/pipeline.hpp): one instance buffer and one bind group
// per atlas page, the shared camera at group 0, draws by PageRange. The atlas is premultiplied;
// the shader un-premultiplies, recolours in straight colour and blends straight alpha.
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

// One drawn outfit cell, read per instance from vertex buffer slot 1 (locations 1 to 10).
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
  friend bool operator==(const OutfitInstance&, const OutfitInstance&) = default;
};
static_assert(sizeof(OutfitInstance) == 104, "OutfitInstance is read as a 104-byte vertex record");

class OutfitPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  OutfitPipeline() = default;
  // A pipeline drawing into targets of `target_format`, blending straight alpha. It draws
  // nothing until set_pages has run.
  OutfitPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                 const gpu::BindGroupLayout& camera_layout);

  // (Re)builds one bind group ("kavra-render outfit atlas page {n} bind group", always with the
  // atlas's nearest sampler) and one empty instance buffer per atlas page.
  void set_pages(const gpu::Device& device, const SpriteAtlas& atlas);

  // List i belongs to page i. Writes each non-empty list to its page's buffer, replacing the
  // buffer by one of exactly the list's size when it is too small; empty lists leave their
  // page's buffer as it was. More lists than pages is a broken invariant.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const std::vector<OutfitInstance>> lists);

  // Records one draw of `range` (nothing for a count of 0). A page without a bind group, or a
  // range past the page's buffer, is a broken invariant.
  void draw(gpu::RenderPass& pass, const Camera& camera, const PageRange& range) const;

  // Uploads the lists, then draws every non-empty list whole, in page order.
  void prepare_and_draw(const gpu::Device& device, const gpu::Queue& queue, gpu::RenderPass& pass, const Camera& camera,
                        std::span<const std::vector<OutfitInstance>> lists);

  std::uint32_t page_count() const { return pages_.page_count(); }
  // How many instances page `page`'s buffer holds.
  std::uint32_t page_capacity(std::uint32_t page) const { return pages_.capacity(page); }
  const gpu::Buffer& page_instance_buffer(std::uint32_t page) const { return pages_.buffer(page); }
  const gpu::BindGroupLayout& page_bind_group_layout() const { return page_layout_; }
  const gpu::RenderPipeline& render_pipeline() const { return pipeline_; }

 private:
  PageInstanceBuffers pages_{"outfit pipeline", "kavra-render outfit", sizeof(OutfitInstance)};
  gpu::RenderPipeline pipeline_;
  gpu::BindGroupLayout page_layout_;
  UnitQuad quad_;
};

}  // namespace kavra::render
