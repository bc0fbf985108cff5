#pragma once
// The sprite atlas: every sprite of the sheet, decoded once at start and packed into pages of
// 32x32 cells, the layers of one array texture, so that the world draws every page with one
// texture binding (the page is a per-instance layer).
// High-resolution replacement images go to pages of their own size class and take the place of
// their sprites' cells. One generated cell, the frame cell (a square outline two pixels wide),
// lies directly after the last sprite's cell.
//
// Sections:
//   [SECTION] Grid and entries
//   [SECTION] Layout (where everything goes; no pixels)
//   [SECTION] Pixels (page contents, premultiplication, mip levels)
//   [SECTION] SpriteAtlas (the pages on the GPU)
//   [SECTION] Item sprite texts
//
// The layout and pixel steps are plain CPU functions; SpriteAtlas::build runs them page by page
// as the texture is made, so only one page buffer is alive at a time and every texel is written
// once, with its data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/types.hpp"
#include "gpu/gpu.hpp"

namespace kavra::assets {
struct SpriteSheet;
struct DatFile;
}  // namespace kavra::assets

namespace kavra::render {

// ---------------------------------------------------------------------------------------------
// [SECTION] Grid and entries
// ---------------------------------------------------------------------------------------------

// Side of one cell in pixels: one decoded sprite.
inline constexpr std::uint32_t k_atlas_cell_side = 32;
// The page side the application builds its atlas with.
inline constexpr std::uint32_t k_atlas_page_side = 2048;
// Edges of the high-resolution size classes, in packing order.
inline constexpr std::array<std::uint32_t, 3> k_hi_res_sides = {64, 128, 256};

struct AtlasGrid {
  std::uint32_t side = 0;            // page side in pixels
  std::uint32_t cells_per_row = 0;   // side / 32
  std::uint32_t cells_per_page = 0;  // cells_per_row squared
  friend bool operator==(const AtlasGrid&, const AtlasGrid&) = default;
};

// The grid of pages `side` pixels wide. A side that is not a positive multiple of 32 is a broken
// invariant (fatal).
AtlasGrid atlas_grid(std::uint32_t side);

// floor(log2(side)) + 1: the full mip chain of a page (12 for 2048).
std::uint32_t atlas_mip_level_count(std::uint32_t side);

// Where one sprite lies: a rectangle of a page in normalised coordinates (pixel / side).
struct AtlasEntry {
  std::array<float, 2> uv_offset = {0.0f, 0.0f};  // top-left of the cell
  std::array<float, 2> uv_size = {0.0f, 0.0f};    // 32 / side for a cell, S / side for an S-pixel image
  std::uint32_t page = 0;
  friend bool operator==(const AtlasEntry&, const AtlasEntry&) = default;
};

// Item id -> the atlas entries of its animation frames, in frame order: the first sprite of each
// frame. Built once at start-up; the one place that says which frames an item animates through.
using ItemAnimFrames = std::unordered_map<std::uint16_t, std::vector<AtlasEntry>>;

// A sprite whose picture is missing from the atlas: its cell stays transparent (a sprite that
// does not decode) or its 32x32 cell stays in use (a high-resolution image too short for its
// size). The application logs one warning for each.
struct AtlasSpriteFault {
  std::uint16_t sprite_id = 0;
  std::string reason;
  friend bool operator==(const AtlasSpriteFault&, const AtlasSpriteFault&) = default;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------------------------

// One high-resolution image's place: the top-left pixel (x, y) of an S×S square of a page.
struct HiResPlacement {
  std::uint16_t sprite_id = 0;
  std::uint32_t side = 0;  // S: 64, 128 or 256
  std::uint32_t page = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const HiResPlacement&, const HiResPlacement&) = default;
};

struct AtlasLayout {
  AtlasGrid grid;
  std::uint32_t sprite_count = 0;     // n: ids 1..=n have cells
  std::uint32_t base_page_count = 0;  // pages of 32x32 cells: max(1, ceil((n + 1) / cells per page))
  // One byte per page: 1 for pages of 128- and 256-pixel images, else 0.
  std::vector<std::uint8_t> page_is_hd;
  // Indexed by sprite id; element 0 (no sprite) is all zero.
  std::vector<AtlasEntry> entries;
  AtlasEntry frame_cell;
  // Pages from base_page_count on, in page order.
  std::vector<HiResPlacement> hi_res;
  // High-resolution images left out because they are shorter than S × S × 4 bytes.
  std::vector<AtlasSpriteFault> faults;

  std::uint32_t page_count() const { return static_cast<std::uint32_t>(page_is_hd.size()); }
};

// Places every sprite cell, the frame cell and the high-resolution images of `sheet`.
AtlasLayout plan_atlas(const AtlasGrid& grid, const assets::SpriteSheet& sheet);

// ---------------------------------------------------------------------------------------------
// [SECTION] Pixels
// ---------------------------------------------------------------------------------------------

// The frame cell's picture: transparent, with rows and columns 0, 1, 30 and 31 opaque white.
std::array<std::uint8_t, k_atlas_cell_side * k_atlas_cell_side * 4> frame_cell_pixels();

// Writes every pixel of page `page` of `layout` into `pixels` (side × side × 4 bytes of straight
// RGBA, whatever they held before): the pictures, transparent elsewhere. A sprite that fails to
// decode leaves its cell transparent and is appended to `faults`.
void fill_atlas_page(const AtlasLayout& layout, const assets::SpriteSheet& sheet, std::uint32_t page,
                     std::span<std::uint8_t> pixels, std::vector<AtlasSpriteFault>& faults);

// In place: each colour channel of a pixel whose alpha a is not 255 becomes (c × a + 127) / 255.
void premultiply_alpha(std::span<std::uint8_t> rgba);

// The level below a side × side RGBA level: side' = max(side / 2, 1); each channel of (x, y) is
// (p(2x, 2y) + p(2x + 1, 2y) + p(2x, 2y + 1) + p(2x + 1, 2y + 1) + 2) / 4, coordinates clamped to
// side − 1. `out` holds at least side' × side' × 4 bytes.
void next_mip_level(std::span<const std::uint8_t> rgba, std::uint32_t side, std::span<std::uint8_t> out);

// ---------------------------------------------------------------------------------------------
// [SECTION] SpriteAtlas
// ---------------------------------------------------------------------------------------------

// One page: a view of its layer of the atlas texture ("kavra-render atlas page {n}"), for users
// that take one page at a time (the UI's item icons).
struct AtlasPage {
  gpu::TextureView view;
};

// Magnification, minification and mip filter nearest; clamped to the edge.
gpu::SamplerDescriptor atlas_nearest_sampler_descriptor();
// Magnification nearest, minification and mip filter linear; clamped to the edge. The UI
// registers high-resolution pages with this sampler too.
gpu::SamplerDescriptor atlas_hd_sampler_descriptor();

struct SpriteAtlas {
  // "kavra-render atlas": a D2Array texture, one layer a page (AtlasEntry::page is the layer),
  // with the full mip chain of a page.
  gpu::Texture texture;
  gpu::TextureView view;  // every layer
  std::vector<AtlasPage> pages;
  // One byte per page: 1 selects sampler_hd (pages of 128- and 256-pixel images).
  std::vector<std::uint8_t> page_is_hd;
  // Indexed by sprite id; entry 0 is all zero.
  std::vector<AtlasEntry> entries;
  gpu::Sampler sampler_nearest;
  gpu::Sampler sampler_hd;
  AtlasEntry frame_cell;
  // Sprites left out of the atlas, in id order.
  std::vector<AtlasSpriteFault> faults;

  // Decodes and packs every sprite of `sheet`, premultiplies the pages, builds their mip chains
  // and makes the texture with them: as many layers as the layout has pages. Main thread only;
  // runs once while the application state is built. (The queue is not needed: the texture is
  // made with its data.)
  static SpriteAtlas build(const AtlasGrid& grid, const gpu::Device& device, const gpu::Queue& queue,
                           const assets::SpriteSheet& sheet);
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Item sprite texts
// ---------------------------------------------------------------------------------------------

// "{id}(sprite {sprite})": the first sprite of animation frame 0 of the item's pattern at
// `position` (x, y, z each modulo the pattern count, non-negative); "{id}(?)" when the id is
// below 100, past the item-type table or the index is past the item's sprite list.
std::string item_frame_sprite(const assets::DatFile& dat, std::uint16_t item_id, const core::Position& position);

// item_frame_sprite of each item of a tile, in the given order.
std::vector<std::string> item_frame_sprites(const assets::DatFile& dat, std::span<const std::uint16_t> item_ids,
                                            const core::Position& position);

}  // namespace kavra::render
