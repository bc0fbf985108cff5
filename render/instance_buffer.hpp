#pragma once
// What the instanced pipelines keep for their draws: one instance buffer that grows to the
// longest list uploaded, and the unit quad every instance is drawn from. A world instance names
// its atlas page (a layer of the atlas texture), so one list holds the instances of every page and
// a run of them is one draw whatever pages it crosses.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gpu/gpu.hpp"
#include "render/camera.hpp"

namespace kavra::render {

// One draw: `count` instances of the uploaded list from instance `first` on.
struct InstanceRange {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const InstanceRange&, const InstanceRange&) = default;
};

// The unit quad every instance is drawn from: four corners and two triangles.
struct UnitQuad {
  gpu::Buffer vertices;
  gpu::Buffer indices;
  // Labels "<label_prefix> quad vertex buffer" and "<label_prefix> quad index buffer".
  static UnitQuad create(const gpu::Device& device, std::string_view label_prefix);
};

class InstanceBuffer {
 public:
  InstanceBuffer() = default;
  // `owner` names the pipeline in broken-invariant messages ("world pipeline"); the buffer is
  // labelled `label`.
  InstanceBuffer(std::string owner, std::string label, std::size_t instance_size)
      : owner_(std::move(owner)), label_(std::move(label)), instance_size_(instance_size) {}

  // Writes a non-empty list to the buffer, replacing the buffer by one of exactly the list's size
  // when it is too small; an empty list leaves the buffer as it was.
  template <class Instance>
  void upload(const gpu::Device& device, const gpu::Queue& queue, std::span<const Instance> list) {
    if (list.empty()) return;
    write(device, queue, static_cast<std::uint32_t>(list.size()), gpu::cast_bytes(list));
  }

  // Records one draw of `range` (nothing for a count of 0) with the camera at group 0 and
  // `atlas_group` at group 1. A range past the buffer is a broken invariant.
  void draw(gpu::RenderPass& pass, const gpu::RenderPipeline& pipeline, const Camera& camera,
            const gpu::BindGroup& atlas_group, const UnitQuad& quad, const InstanceRange& range) const;

  // How many instances the buffer holds.
  std::uint32_t capacity() const { return capacity_; }
  // The buffer; empty until the first upload of a non-empty list.
  const gpu::Buffer& buffer() const { return buffer_; }

 private:
  void write(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t length,
             std::span<const std::uint8_t> bytes);

  std::string owner_;
  std::string label_;
  std::size_t instance_size_ = 0;
  gpu::Buffer buffer_;
  std::uint32_t capacity_ = 0;
};

}  // namespace kavra::render
