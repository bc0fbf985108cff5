#pragma once
// The flat-quad pipeline: solid-colour tile squares (the minimap) through the shared camera.
//
// Each instance is drawn 40 world units square, starting 4 units above and left of its 32-unit
// tile, so that neighbouring squares overlap by 8 units and leave no seams when scaled down. The
// colour replaces the target's pixels; where squares overlap, the later one in the list shows.
//
// A long list of opaque squares on whole tiles, sorted by tile x, then y, with no tile twice and
// lying in a compact area (a minimap floor) is kept as a picture instead: one texel per tile, drawn
// as one quad whose fragments pick the square the list would have painted last. That paints the
// same pixels as the squares (up to pixel centres lying exactly on a square's edge) while the
// software renderer need not transform a million instances, and the upload is a sixth the size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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

// A list's picture form as the CPU works it out (any thread may): the first tile, the tiles across
// and down, and one texel per tile, row by row (transparent black where the list has no square).
struct FlatPicture {
  std::array<std::int32_t, 2> first_tile = {0, 0};
  std::array<std::uint32_t, 2> tiles = {0, 0};
  std::vector<std::uint32_t> texels;
};

// The picture FlatQuadPipeline::upload keeps `instances` as; none when it draws them as squares.
std::optional<FlatPicture> flat_picture_of(std::span<const FlatInstance> instances);

// Whether `squares` squares, on whole tiles and none twice, whose tiles reach from `first` to
// `last` (both included) on each axis, are kept as a picture (flat_picture_of's rule).
bool flat_picture_fits(std::array<std::int64_t, 2> first, std::array<std::int64_t, 2> last, std::size_t squares);

// The picture's texel of a square with this tint: red, green, blue and an opaque alpha, as bytes in
// that order in memory.
std::uint32_t flat_picture_texel(const std::array<float, 4>& tint);

class FlatQuadPipeline {
 public:
  // An empty pipeline that draws nothing, to be replaced by a made one.
  FlatQuadPipeline() = default;
  FlatQuadPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                   const gpu::BindGroupLayout& camera_layout);

  // Makes `instances` the list that draw() shows. The buffer is replaced by one of exactly the
  // list's size when it is too small, and never shrinks. An empty list draws nothing. The squares'
  // program is linked by the first list drawn as squares.
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const FlatInstance> instances);
  // The same, with flat_picture_of(instances) worked out already (elsewhere, earlier).
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const FlatInstance> instances,
              const std::optional<FlatPicture>& picture);
  // The same for a list of `squares` squares that only its picture form holds.
  void upload_picture(const gpu::Device& device, const gpu::Queue& queue, const FlatPicture& picture,
                      std::uint32_t squares);
  // Overwrites instance `index` of the last upload in place; an index at or beyond count() is
  // ignored. In the picture form the square keeps its tile and takes the new colour: recolouring
  // is all an in-place write may do there.
  void write_instance(const gpu::Queue& queue, std::uint32_t index, const FlatInstance& instance) const;
  // Records one instanced draw of the uploaded list; nothing when it is empty.
  void draw(gpu::RenderPass& pass, const Camera& camera) const;
  // Records one draw per run of the uploaded list, in the order given; the part of a run past
  // count() is left out. Runs in ascending order paint like one draw of the list restricted to them.
  void draw(gpu::RenderPass& pass, const Camera& camera, std::span<const InstanceRange> runs) const;

  std::uint32_t count() const { return count_; }
  // Instances the buffer holds; a list kept as a picture leaves the buffer as it was.
  std::uint32_t capacity() const { return capacity_; }
  const gpu::Buffer& instance_buffer() const { return instances_; }
  // The last upload is kept as a picture.
  bool drawn_as_picture() const { return picture_.has_value(); }

  // The shortest list kept as a picture; shorter ones are cheap enough as squares.
  static constexpr std::uint32_t k_picture_min_squares = 4096;

 private:
  struct Picture {
    gpu::Texture texture;
    gpu::Buffer params;
    gpu::BindGroup group;
    std::array<std::int32_t, 2> first_tile = {0, 0};
    std::array<std::uint32_t, 2> tiles = {0, 0};
  };
  void make_picture(const gpu::Device& device, const gpu::Queue& queue, const FlatPicture& picture);

  gpu::TextureFormat target_format_ = gpu::TextureFormat::Rgba8Unorm;
  gpu::BindGroupLayout camera_layout_;
  gpu::RenderPipeline pipeline_;  // of the squares; made by the first upload that draws squares
  UnitQuad quad_;
  gpu::Buffer instances_;
  std::uint32_t capacity_ = 0;
  std::uint32_t count_ = 0;
  gpu::RenderPipeline picture_pipeline_;
  gpu::BindGroupLayout picture_layout_;
  gpu::Sampler picture_sampler_;
  std::optional<Picture> picture_;
  std::optional<Picture> previous_picture_;  // during an upload: reused when it has the same area
};

}  // namespace kavra::render
