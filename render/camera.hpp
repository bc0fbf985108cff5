#pragma once
// The camera of the world pipelines: turns world coordinates (pixels, 32 units to a tile) into
// clip space. The sprite, outfit and flat-quad pipelines share its bind group at group 0.
//
// The matrix is a pure scale; the shaders first subtract `center` from the world position, so
// that world coordinates of around a million units become small numbers before any f32 product.

#include <array>
#include <cstdint>

#include "gpu/gpu.hpp"

namespace kavra::render {

// The uniform block as every world shader declares it (std140: a mat4 then a vec4, 80 bytes).
// The block name "Camera" ties it to binding 0 of the camera bind group layout.
inline constexpr const char* k_camera_uniform_glsl =
    "layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;\n";

struct CameraUniform {
  std::array<float, 16> view_proj = {};  // column-major
  std::array<float, 4> center = {};      // x, y: the world point at the target's centre; z, w: 0
};
static_assert(sizeof(CameraUniform) == 80, "CameraUniform is read as an 80-byte uniform block");

// The uniform for a camera at world `position`, a target of `viewport` pixels and `zoom` target
// pixels per world unit: view_proj scales x by 2 × zoom / width and y by −2 × zoom / height.
CameraUniform camera_uniform(std::array<float, 2> position, std::array<float, 2> viewport, float zoom);

// "kavra-render camera bind group layout": binding 0, a uniform buffer seen by the vertex stage.
// Made once and handed to every Camera and to the world pipelines.
gpu::BindGroupLayout camera_bind_group_layout(const gpu::Device& device);

struct Camera {
  gpu::Buffer uniform_buffer;                        // "kavra-render camera uniform", 80 bytes
  gpu::BindGroup bind_group;                         // "kavra-render camera bind group"
  std::array<float, 2> position = {0.0f, 0.0f};      // world point shown at the target's centre
  std::array<float, 2> viewport = {800.0f, 600.0f};  // target size in pixels
  float zoom = 1.0f;                                 // target pixels per world unit

  static Camera create(const gpu::Device& device, const gpu::BindGroupLayout& camera_layout);

  CameraUniform uniform() const { return camera_uniform(position, viewport, zoom); }
  // Writes uniform() to the buffer; call before the pass that uses the camera.
  void write(const gpu::Queue& queue) const;
};

}  // namespace kavra::render
