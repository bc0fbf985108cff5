#pragma once
// What the sprite and the outfit pipelines keep per atlas page: a bind group over the page and an
// instance buffer that grows to the longest list uploaded for that page. Draws are recorded per
// PageRange with the owner's pipeline and unit quad.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/camera.hpp"

namespace kavra::render {

// One draw: `count` instances of page `page`'s list from instance `first` on.
struct PageRange {
  std::uint32_t page = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const PageRange&, const PageRange&) = default;
};

// The unit quad every instance is drawn from: four corners and two triangles.
struct UnitQuad {
  gpu::Buffer vertices;
  gpu::Buffer indices;
  // Labels "<label_prefix> quad vertex buffer" and "<label_prefix> quad index buffer".
  static UnitQuad create(const gpu::Device& device, std::string_view label_prefix);
};

class PageInstanceBuffers {
 public:
  PageInstanceBuffers() = default;
  // `owner` names the pipeline in broken-invariant messages ("sprite pipeline"); buffers are
  // labelled "<label_prefix> page {p} instance buffer".
  PageInstanceBuffers(std::string owner, std::string label_prefix, std::size_t instance_size)
      : owner_(std::move(owner)), label_prefix_(std::move(label_prefix)), instance_size_(instance_size) {}

  // One bind group per page; every page's buffer starts empty.
  void set_pages(const gpu::Device& device, std::vector<gpu::BindGroup> groups);

  // List i belongs to page i. Writes each non-empty list to its page's buffer, replacing the
  // buffer by one of exactly the list's size when it is too small; empty lists leave their
  // page's buffer as it was. More lists than pages is a broken invariant.
  template <class Instance>
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const std::vector<Instance>> lists) {
    check_list_count(lists.size());
    for (std::uint32_t i = 0; i < lists.size(); ++i) {
      if (lists[i].empty()) continue;
      write_page(device, queue, i, static_cast<std::uint32_t>(lists[i].size()),
                 gpu::cast_bytes(std::span<const Instance>(lists[i])));
    }
  }

  // Records one draw of `range` (nothing for a count of 0) with the camera at group 0 and the
  // page at group 1. A page without a bind group, or a range past the page's buffer, is a broken
  // invariant.
  void draw(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline, const Camera& camera, const UnitQuad& quad,
            const PageRange& range) const;

  std::uint32_t page_count() const { return static_cast<std::uint32_t>(bind_groups_.size()); }
  std::uint32_t capacity(std::uint32_t page) const { return capacity_.at(page); }
  const gpu::Buffer& buffer(std::uint32_t page) const { return buffers_.at(page); }

 private:
  void check_list_count(std::size_t lists) const;
  void write_page(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t page, std::uint32_t length,
                  std::span<const std::uint8_t> bytes);
  gpu::Buffer make_buffer(const gpu::Device& device, std::uint32_t page, std::uint32_t instances) const;

  std::string owner_;
  std::string label_prefix_;
  std::size_t instance_size_ = 0;
  std::vector<gpu::BindGroup> bind_groups_;
  std::vector<gpu::Buffer> buffers_;
  std::vector<std::uint32_t> capacity_;
};

}  // namespace kavra::render
