/*
 * Holds the unit quad and the growable instance buffer behind instanced drawing with an atlas.
 * write uploads the instances and draw then stamps the quad once per instance in a range, with the
 * camera at group 0 and the atlas at group 1; a non-empty draw needs both an earlier write and an
 * atlas group.
 */
#include "render/instance_buffer.hpp"

#include <fmt/format.h>

#include <array>

#include "core/fatal.hpp"

namespace kavra::render {

namespace {
constexpr std::array<float, 8> k_quad_corners = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
// Two triangles that share the diagonal from corner 0 to corner 2.
constexpr std::array<std::uint16_t, 6> k_quad_indices = {0, 1, 2, 0, 2, 3};
}  // namespace

UnitQuad UnitQuad::create(const gpu::Device& device, std::string_view label_prefix) {
  return {
      device.create_buffer_init({fmt::format("{} quad vertex buffer", label_prefix),
                                 gpu::cast_bytes(std::span<const float>(k_quad_corners)), gpu::BufferUsage::Vertex}),
      device.create_buffer_init({fmt::format("{} quad index buffer", label_prefix),
                                 gpu::cast_bytes(std::span<const std::uint16_t>(k_quad_indices)),
                                 gpu::BufferUsage::Index})};
}

void InstanceBuffer::write(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t length,
                           std::span<const std::uint8_t> bytes) {
  // The buffer grows to exactly what is needed and never shrinks.
  if (capacity_ < length || !buffer_) {
    // A first write of length 0 still comes here, because there is no buffer yet to write to.
    buffer_ = device.create_buffer(
        {label_, std::uint64_t{length} * instance_size_, gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
    capacity_ = length;
  }
  queue.write_buffer(buffer_, 0, bytes);
}

void InstanceBuffer::draw(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline, const Camera& camera,
                          const gpu::BindGroup& atlas_group, const UnitQuad& quad, const InstanceRange& range) const {
  if (range.count == 0) return;
  if (!atlas_group) core::fatal(fmt::format("{}: draw before the atlas was set", owner_));
  // The sum is taken in 64 bits so that a large first plus count cannot wrap past the check. The
  // limit is the capacity, not the length last written, so after a shorter write the caller must
  // keep its ranges within the new list.
  if (std::uint64_t{range.first} + range.count > capacity_) {
    core::fatal(fmt::format("{}: draw of instances {} to {}, but the instance buffer holds {}", owner_, range.first,
                            std::uint64_t{range.first} + range.count - 1, capacity_));
  }
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, camera.bind_group);
  pass.set_bind_group(1, atlas_group);
  pass.set_vertex_buffer(0, quad.vertices.slice());
  pass.set_vertex_buffer(1, buffer_.slice());
  pass.set_index_buffer(quad.indices.slice(), gpu::IndexFormat::Uint16);
  pass.draw_indexed({0, 6}, 0, {range.first, range.first + range.count});
}

}  // namespace kavra::render
