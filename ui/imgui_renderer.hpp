// Draws Dear ImGui frames with the GPU layer.
//
// Blending is premultiplied alpha (source × 1 + destination × (1 − source alpha)): vertex colours
// are premultiplied, as the client writes its 32-bit ARGB colours, and so are the font atlas and
// every registered texture. ImGui's own style colours are straight alpha; premultiply them once
// with premultiply_style_colors after the style is set. A colour with alpha 0 and a non-zero
// colour adds light (a glow); ImGui's shape functions skip alpha-0 colours, so such shapes go
// through the draw list's primitives (PrimReserve and PrimRect).
//
// Textures are registered by id: ImTextureID holds a number of the renderer's, never a pointer.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "gpu/gpu.hpp"

namespace kavra::ui {

class ImguiRenderer {
 public:
  // Uploads the font atlas of the current ImGui context (building it if needed) and sets its
  // texture id; the renderer draws into passes whose target has `target_format`.
  ImguiRenderer(gpu::Device device, gpu::Queue queue, gpu::TextureFormat target_format);
  ImguiRenderer(const ImguiRenderer&) = delete;
  ImguiRenderer& operator=(const ImguiRenderer&) = delete;

  // Makes a view drawable by ImGui::Image and friends. The renderer keeps the view alive until
  // free_texture. The sampler clamps to the edge; the filter applies to magnification,
  // minification and mip levels alike. A view of an array texture draws its first layer.
  ImTextureID register_native_texture(const gpu::TextureView& view, gpu::FilterMode filter);
  ImTextureID register_native_texture_with_sampler(const gpu::TextureView& view, const gpu::SamplerDescriptor& sampler);
  void free_texture(ImTextureID id);
  bool has_texture(ImTextureID id) const { return textures_.contains(key(id)); }

  // Uploads the font atlas again, after fonts were added to the current ImGui context.
  void upload_fonts();

  // Uploads the frame's vertices, indices and projection through the queue. Call once per frame
  // after ImGui::Render(), before the pass that render() records into is submitted.
  void prepare(const ImDrawData& draw_data);
  // Records the frame's draw commands, each clipped to its rectangle, into an open pass whose
  // target is the frame buffer (display size × frame-buffer scale) in the renderer's format.
  void render(gpu::RenderPass& pass, const ImDrawData& draw_data) const;

 private:
  static std::uintptr_t key(ImTextureID id) { return reinterpret_cast<std::uintptr_t>(id); }
  ImTextureID add_texture(const gpu::TextureView& view, const gpu::Sampler& sampler, const char* label);

  gpu::Device device_;
  gpu::Queue queue_;
  // A registered texture: its bind group, and whether it is drawn through the pipeline for
  // layers of array textures.
  struct Registered {
    gpu::BindGroup group;
    bool layered = false;
  };

  gpu::RenderPipeline pipeline_;
  gpu::RenderPipeline layer_pipeline_;
  gpu::BindGroupLayout projection_layout_;
  gpu::BindGroupLayout texture_layout_;
  gpu::BindGroupLayout layer_layout_;
  gpu::Buffer projection_buffer_;
  gpu::BindGroup projection_group_;
  gpu::Sampler nearest_;
  gpu::Sampler linear_;
  gpu::Buffer vertex_buffer_;
  gpu::Buffer index_buffer_;
  std::unordered_map<std::uintptr_t, Registered> textures_;
  std::uintptr_t next_id_ = 1;
  std::uintptr_t font_id_ = 0;
};

// Multiplies the colour of every style colour by its alpha, once, after the style is chosen.
void premultiply_style_colors(ImGuiStyle& style);

// Our colours are 32-bit ARGB (alpha in the top byte); ImGui packs red in the lowest byte.
constexpr ImU32 imgui_color(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  const std::uint32_t r = (argb >> 16) & 0xFF;
  const std::uint32_t g = (argb >> 8) & 0xFF;
  const std::uint32_t b = argb & 0xFF;
  return (a << 24) | (b << 16) | (g << 8) | r;
}

}  // namespace kavra::ui
