/*
 * Turns per-page instance lists into GPU buffers and records instanced quad draws from them.
 * set_pages comes first, since it sizes the three parallel vectors that later calls index by page
 * number. The header's upload then checks the list count and hands each non-empty list to
 * write_page, and draw tests its range against the recorded capacity before it binds that page's
 * buffer.
 */
#include "render/page_instances.hpp"

#include <fmt/format.h>

#include <array>

#include "core/fatal.hpp"

namespace kavra::render {

namespace {
constexpr std::array<float, 8> k_quad_corners = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
// Both triangles share the diagonal from corner 0 to corner 2. The 16-bit element type has to
// agree with the index format that draw passes.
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

// Buffers of the previous pages are dropped with their contents, so drawing a non-empty range is
// fatal until the next upload gives its page a capacity.
void PageInstanceBuffers::set_pages(const gpu::Device& device, std::vector<gpu::BindGroup> groups) {
  bind_groups_ = std::move(groups);
  buffers_.clear();
  capacity_.clear();
  for (std::uint32_t p = 0; p < bind_groups_.size(); ++p) {
    buffers_.push_back(make_buffer(device, p, 0));
    capacity_.push_back(0);
  }
}

void PageInstanceBuffers::check_list_count(std::size_t lists) const {
  if (lists > buffers_.size()) {
    core::fatal(
        fmt::format("{}: {} instance lists for {} atlas pages (set_pages not run, or lists made for another "
                    "atlas)",
                    owner_, lists, buffers_.size()));
  }
}

// length counts instances, not bytes, and page must lie within the count that check_list_count
// accepted. After a list of 25, a list of 7 reuses the buffer: the capacity stays 25 and instances
// 7 to 24 keep their earlier contents.
void PageInstanceBuffers::write_page(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t page,
                                     std::uint32_t length, std::span<const std::uint8_t> bytes) {
  // Buffers grow to exactly what is needed and never shrink.
  if (capacity_[page] < length) {
    buffers_[page] = make_buffer(device, page, length);
    capacity_[page] = length;
  }
  queue.write_buffer(buffers_[page], 0, bytes);
}

void PageInstanceBuffers::draw(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline, const Camera& camera,
                               const UnitQuad& quad, const PageRange& range) const {
  if (range.count == 0) return;
  if (range.page >= bind_groups_.size()) {
    core::fatal(fmt::format("{}: draw of atlas page {}, which has no bind group ({} pages set)", owner_, range.page,
                            bind_groups_.size()));
  }
  // The sum is taken in 64 bits because first 4294967295 plus count 2 would wrap to 1 in 32 bits
  // and could pass the check.
  if (std::uint64_t{range.first} + range.count > capacity_[range.page]) {
    core::fatal(fmt::format("{}: draw of instances {} to {} of atlas page {}, whose buffer holds {}", owner_,
                            range.first, std::uint64_t{range.first} + range.count - 1, range.page,
                            capacity_[range.page]));
  }
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, camera.bind_group);
  pass.set_bind_group(1, bind_groups_[range.page]);
  pass.set_vertex_buffer(0, quad.vertices.slice());
  pass.set_vertex_buffer(1, buffers_[range.page].slice());
  pass.set_index_buffer(quad.indices.slice(), gpu::IndexFormat::Uint16);
  // The instance range is half-open: first 5 and count 3 draw instances 5, 6 and 7.
  pass.draw_indexed({0, 6}, 0, {range.first, range.first + range.count});
}

gpu::Buffer PageInstanceBuffers::make_buffer(const gpu::Device& device, std::uint32_t page,
                                             std::uint32_t instances) const {
  return device.create_buffer({fmt::format("{} page {} instance buffer", label_prefix_, page),
                               std::uint64_t{instances} * instance_size_,
                               gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst});
}

}  // namespace kavra::render
