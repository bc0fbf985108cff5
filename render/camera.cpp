/*
 * Computes a camera's uniform block and makes the GPU objects that carry it. Camera::create
 * allocates the buffer and binds it but writes no contents; write recomputes the block from
 * position, viewport and zoom, so a change to those fields reaches the shaders only with the next
 * write.
 */
#include "render/camera.hpp"

namespace kavra::render {

// Zoom and both viewport sides must be non-zero, because the code divides by zoom and by each
// extent. An 800 x 600 target at zoom 2 has extents 200 and 150, giving scales of 0.005 and
// -1/150.
CameraUniform camera_uniform(std::array<float, 2> position, std::array<float, 2> viewport, float zoom) {
  // Half the target in world units; one over it maps that half onto clip space's unit range.
  const float extent_x = viewport[0] * 0.5f / zoom;
  const float extent_y = viewport[1] * 0.5f / zoom;
  CameraUniform uniform;
  uniform.view_proj = {
      1.0f / extent_x,
      0.0f,
      0.0f,
      0.0f,  //
      0.0f,
      -1.0f / extent_y,
      0.0f,
      0.0f,  // world y grows downwards on screen
      0.0f,
      0.0f,
      1.0f,
      0.0f,  //
      0.0f,
      0.0f,
      0.0f,
      1.0f,  //
  };
  uniform.center = {position[0], position[1], 0.0f, 0.0f};
  return uniform;
}

gpu::BindGroupLayout camera_bind_group_layout(const gpu::Device& device) {
  return device.create_bind_group_layout({
      "kavra-render camera bind group layout",
      {{.binding = 0,
        .visibility = gpu::ShaderStage::Vertex,
        .type = gpu::BindingType::UniformBuffer,
        .name = "Camera",
        .sampler_binding = std::nullopt}},
  });
}

Camera Camera::create(const gpu::Device& device, const gpu::BindGroupLayout& camera_layout) {
  Camera camera;
  camera.uniform_buffer = device.create_buffer(
      {"kavra-render camera uniform", sizeof(CameraUniform), gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  camera.bind_group = device.create_bind_group(
      {"kavra-render camera bind group", camera_layout, {{0, camera.uniform_buffer.as_entire_binding()}}});
  return camera;
}

void Camera::write(const gpu::Queue& queue) const {
  const CameraUniform data = uniform();
  queue.write_buffer(uniform_buffer, 0, gpu::bytes_of(data));
}

}  // namespace kavra::render
