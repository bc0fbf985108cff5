#pragma once
// The house preview: a small offscreen picture of one house and the tiles around it, which the
// cyclopedia's houses tab shows as an image. It is rendered only when the house asked for (its
// key) changes, so an unchanged house keeps its last picture; the texture is remade only when the
// picture's size changes.
//
// Also the house-on-map request: show a house on the minimap (open the minimap window, switch it
// to the house's floor, pan to the house and highlight it), raised by the houses tab or, once per
// process, by the "housemap" start-up keyword of PELMORA_AUTOOPEN.
//
// Sections:
//   [SECTION] Keys and areas
//   [SECTION] State kept between frames
//   [SECTION] Phases over the application state

#include <imgui.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/map_chunks.hpp"
#include "app/frame/world_draw_list.hpp"
#include "gpu/gpu.hpp"

namespace kavra::app {

struct App;

// ---------------------------------------------------------------------------------------------
// [SECTION] Keys and areas
// ---------------------------------------------------------------------------------------------

// Which house the preview shows: the house, the floor shown and the house's bounds in tiles.
struct HousePreviewKey {
  std::uint32_t house_id = 0;
  std::uint8_t floor = 0;
  std::uint16_t min_x = 0;
  std::uint16_t min_y = 0;
  std::uint16_t max_x = 0;
  std::uint16_t max_y = 0;
  friend bool operator==(const HousePreviewKey&, const HousePreviewKey&) = default;
};

// A house's bounds and floor: what a house-on-map request carries and what the minimap highlights.
struct HouseArea {
  std::uint16_t min_x = 0;
  std::uint16_t min_y = 0;
  std::uint16_t max_x = 0;
  std::uint16_t max_y = 0;
  std::uint8_t floor = 0;
  friend bool operator==(const HouseArea&, const HouseArea&) = default;
};

HouseArea house_area(const HousePreviewKey& key);

// The most floors a preview draws: 7 down to 0.
inline constexpr std::size_t k_max_house_preview_floors = 8;
// Tiles of margin around the house, and the most tiles shown either side of its centre.
inline constexpr std::int32_t k_house_preview_margin = 2;
inline constexpr std::int32_t k_house_preview_half_extent = 24;

// What a preview of a key shows, in tiles and pixels.
struct HousePreviewArea {
  // The house with its margin, capped around its centre (inclusive). Computed in 32-bit signed
  // tiles: next to the map's edges the margin reaches past 0 or 65535, where no tile exists.
  TileArea tiles;
  // The floors in drawing order: 7, 6, ... down to the house's floor above ground, else that
  // floor alone.
  std::array<std::uint8_t, k_max_house_preview_floors> floor_list{};
  std::size_t floor_count = 0;
  // (x1 − x0) × 32 + 32 by (y1 − y0) × 32 + 32.
  std::array<std::uint32_t, 2> pixel_size = {32, 32};
  // The map chunks made present on every drawn floor.
  ChunkRange chunks_x;
  ChunkRange chunks_y;
  // The world point at the centre of the picture.
  std::array<float, 2> camera_centre = {0.0f, 0.0f};

  std::span<const std::uint8_t> floors() const { return {floor_list.data(), floor_count}; }
};

// The area of a key. Bounds given the wrong way round (a minimum above its maximum) are taken in
// order, so that the picture never has a negative size.
HousePreviewArea house_preview_area(const HousePreviewKey& key);

// The tiles drawn of floor `floor` of the preview of a house on `house_floor`: the area grown by
// one tile, shifted by the floor's offset (floors below lie down and to the right).
TileArea house_preview_floor_tiles(const HousePreviewArea& area, std::uint8_t floor, std::uint8_t house_floor);

// ---------------------------------------------------------------------------------------------
// [SECTION] State kept between frames
// ---------------------------------------------------------------------------------------------

struct HousePreviewState {
  // The key of the picture in the texture; none until the first preview.
  std::optional<HousePreviewKey> last_key;
  // "kavra-app house preview", with its view and its registration as a UI texture (linear
  // filtering; null while there is no UI renderer).
  std::optional<gpu::Texture> texture;
  gpu::TextureView view;
  ImTextureID ui_texture = nullptr;
  // The texture's size in pixels.
  std::array<float, 2> size = {0.0f, 0.0f};

  // A house-on-map request waiting to be applied (the houses tab or the start-up keyword).
  std::optional<HouseArea> house_on_map;
  // The start-up keyword has raised its request (it does so once per process).
  bool housemap_raised = false;

  // Reused by every preview.
  WorldDrawList draw_list;
};

// A preview of `key` is rendered: none was rendered yet, or the last one showed another key.
bool house_preview_needs_render(const HousePreviewState& state, const HousePreviewKey& key);

// The texture must be (re)made for a picture of `pixel_size`: there is none, or it has another size.
bool house_preview_texture_stale(const HousePreviewState& state, std::array<std::uint32_t, 2> pixel_size);

// The start-up keyword: when no request was raised yet and `autoopen` (PELMORA_AUTOOPEN) contains
// "housemap" (case-sensitive), a house-on-map request for the just rendered key is raised.
void raise_housemap_request(HousePreviewState& state, const HousePreviewKey& rendered, std::string_view autoopen);

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases over the application state
// ---------------------------------------------------------------------------------------------

// Renders the preview of `target` when it needs one (see house_preview_needs_render): chunks,
// draw list, texture, camera, one pass, submission. Returns the key when it rendered.
std::optional<HousePreviewKey> house_preview_step(App& app, const std::optional<HousePreviewKey>& target);

// After the preview step: the start-up keyword (reading PELMORA_AUTOOPEN anew) when a preview was
// rendered this frame, then the pending house-on-map request.
void house_on_map_step(App& app, const std::optional<HousePreviewKey>& rendered_now);

// A pending house-on-map request is applied and cleared. In the game: the minimap window opens,
// shows the house's floor, pans to the house's centre from the camera and highlights the house.
// Outside the game the request is dropped.
void apply_house_on_map_request(App& app);

// The frame's house preview: asks the houses tab for its target, then both steps above.
void house_preview_phase(App& app);

}  // namespace kavra::app
