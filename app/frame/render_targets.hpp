#pragma once
// The offscreen world target, the rule that sizes it, and the small built-in icon textures that
// the user interface draws (minimap flags, inventory slot placeholders).
//
// The world is drawn into a target whose size is a whole-number multiple N of the 15 × 11 tile
// view (480 × 352 pixels), so every sprite pixel becomes an exact N × N block; the blit then
// scales the target into the game panel by the panel's exact, usually fractional, scale.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gpu/gpu.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::ui {
class ImguiRenderer;
}

namespace kavra::app {

inline constexpr std::uint32_t k_world_view_width = 480;   // 15 tiles of 32 pixels
inline constexpr std::uint32_t k_world_view_height = 352;  // 11 tiles of 32 pixels

struct WorldTarget {
  gpu::Texture texture;  // "kavra-app world render target"
  gpu::TextureView view;
  std::array<std::uint32_t, 2> size = {0, 0};
};

// A new target of max(width, 1) × max(height, 1) pixels in the surface's format, usable as copy
// source, sampled texture and render attachment. The caller drops the old one and makes a new
// blit bind group for the new view.
WorldTarget resize_world_target(const gpu::Device& device, gpu::TextureFormat surface_format,
                                std::array<std::uint32_t, 2> size);

// Where the world view goes in the window for one frame.
struct WorldViewLayout {
  float scale = 1.0f;              // display scale, 0.1 .. 8
  std::uint32_t target_scale = 1;  // N, 1 .. 8
  std::array<std::uint32_t, 2> target_size = {k_world_view_width, k_world_view_height};
  std::array<float, 2> viewport_position = {0.0f, 0.0f};  // whole pixels, may be negative
  std::array<std::uint32_t, 2> viewport_size = {k_world_view_width, k_world_view_height};
  friend bool operator==(const WorldViewLayout&, const WorldViewLayout&) = default;
};

// The layout for a game panel given in logical points and the UI's pixels per point. The view is
// scaled to fit the panel and centred in it, with bars on the sides that do not fit.
WorldViewLayout world_view_layout(std::array<float, 2> panel_position, std::array<float, 2> panel_size,
                                  float pixels_per_point);

// A built-in icon registered with the UI renderer.
using UiIcon = ui::IconTexture;

// The 10 minimap flag icons (11 × 11), in marker order. Each is a texture "kavra-app minimap
// flag icon", registered with nearest filtering.
std::vector<UiIcon> load_minimap_flag_icons(const gpu::Device& device, const gpu::Queue& queue,
                                            ui::ImguiRenderer& renderer);
// The 10 inventory slot placeholders (34 × 34) by slot index 0..9, each a texture
// "kavra-app inventory slot ghost icon".
std::unordered_map<std::uint8_t, UiIcon> load_slot_ghost_icons(const gpu::Device& device, const gpu::Queue& queue,
                                                               ui::ImguiRenderer& renderer);

}  // namespace kavra::app
