#pragma once
// The GPU objects that live as long as the application state: the sprite atlas, the pipelines of
// the world, minimap, outfit-preview, house-preview and portrait passes with their render targets
// and cameras, the blit into the game panel, the light grid and the desktop background with its
// colour tone. Made once at start-up on the main thread; never re-made on resize.
//
// Sections:
//   [SECTION] Sizes
//   [SECTION] Start centre of the world camera
//   [SECTION] Desktop background tone
//   [SECTION] Making the resources

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <span>
#include <string>

#include "app/frame/frame_state.hpp"
#include "app/frame/light_sources.hpp"  // the light grid's size
#include "app/shell/background_pictures.hpp"
#include "app/shell/switches.hpp"
#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/background_pipeline.hpp"
#include "render/blit_pipeline.hpp"
#include "render/camera.hpp"
#include "render/flat_pipeline.hpp"
#include "render/light_pipeline.hpp"
#include "render/world_pipeline.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Sizes
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint32_t k_world_target_width = 480;   // 15 tiles of 32 pixels
inline constexpr std::uint32_t k_world_target_height = 352;  // 11 tiles of 32 pixels
inline constexpr std::uint32_t k_minimap_target_side = 1024;
inline constexpr std::uint32_t k_preview_target_side = 96;
inline constexpr std::uint32_t k_portrait_target_side = 1024;
inline constexpr float k_preview_zoom = 96.0f / 44.0f;
inline constexpr std::uint32_t k_atlas_page_size = 2048;

// ---------------------------------------------------------------------------------------------
// [SECTION] Start centre of the world camera
// ---------------------------------------------------------------------------------------------

// The map preview's position puts the centre on that tile; otherwise the middle of the floor-7
// tiles' bounding box; (160, 160) when floor 7 has no tile.
std::array<float, 2> start_camera_centre(const assets::TileMap& tiles, std::optional<core::Position> preview_position);

// ---------------------------------------------------------------------------------------------
// [SECTION] Desktop background tone
// ---------------------------------------------------------------------------------------------

inline constexpr RgbColor k_default_backdrop_tone{26.0f / 255.0f, 27.0f / 255.0f, 31.0f / 255.0f};

struct BackdropTone {
  std::array<float, 3> tile_average = {0.0f, 0.0f, 0.0f};  // 0..1 per channel
  std::array<float, 3> target = {0.0f, 0.0f, 0.0f};
  std::array<float, 3> offset = {0.0f, 0.0f, 0.0f};  // target − average
  bool from_switch = false;                          // KAVRA_BG_COLOR gave the target
};

// The average colour of an RGBA tile and the offset that moves it onto the target tone (the
// switch's colour, else #1A1B1F).
BackdropTone backdrop_tone(std::span<const std::uint8_t> tile_rgba, const std::optional<RgbColor>& switch_colour);

// "backdrop tone #1a1b1f (default), offset -0.123 +0.004 +0.100"
std::string backdrop_tone_line(const BackdropTone& tone);

// ---------------------------------------------------------------------------------------------
// [SECTION] Making the resources
// ---------------------------------------------------------------------------------------------

// The application state keeps them as one member (App::gpu).
struct GpuResources {
  gpu::BindGroupLayout camera_layout;  // released at the end of the start-up
  // The world camera.
  render::Camera camera;
  // Sprites and outfits of the world view, also the character portraits.
  render::WorldPipeline world_pipeline;
  gpu::Texture minimap_target;
  gpu::TextureView minimap_view;
  render::Camera minimap_camera;
  render::FlatQuadPipeline minimap_flat_pipeline;
  gpu::Texture preview_target;
  gpu::TextureView preview_view;
  render::Camera preview_camera;
  render::WorldPipeline preview_pipeline;
  render::WorldPipeline house_preview_pipeline;
  render::Camera house_preview_camera;
  // "kavra-app character portraits".
  gpu::TextureView portrait_view;
  // Camera of the character-portrait pass: centre (256, 256), size (1024, 1024), zoom 2.
  render::Camera portrait_camera;
  render::BlitPipeline blit_pipeline;
  // "kavra-app world render target", 480 × 352 at first, the surface's format.
  gpu::Texture world_target;
  gpu::TextureView world_view;
  gpu::BindGroup blit_bind_group;
  render::LightPipeline light_pipeline;
  render::BackgroundPipeline background_pipeline;
  gpu::BindGroup background_bind_group;
  // Tile width, tile height, scratch-sheet width, scratch-sheet height.
  std::array<float, 4> background_sizes = {0.0f, 0.0f, 0.0f, 0.0f};
  BackdropTone tone;
  float scratch_strength = 0.0f;
};

// The sprite atlas of 2048 × 2048 pages over the whole sprite sheet.
render::SpriteAtlas build_start_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                      const assets::SpriteSheet& sheet);

// Everything after the atlas, in the fixed order: camera layout, world camera (centred on
// `camera_centre`), world pipelines, minimap, outfit preview, house preview, portraits, blit,
// world target, light, background and its tone (logged at information level). The background's
// pictures come from `decoding` when it was started, else they are decoded here; one that does not
// decode ends the program.
GpuResources make_gpu_resources(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat surface_format,
                                const render::SpriteAtlas& atlas, std::array<float, 2> camera_centre,
                                const std::shared_future<BackgroundPictures>& decoding = {});

}  // namespace kavra::app
