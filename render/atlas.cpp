/*
 * Packs the sprites of a sheet into the square layers of one array texture, and names item sprites
 * as text. The work is split in two: plan_atlas settles where everything goes without decoding any
 * sprite, and fill_atlas_page later draws one page from that plan, so both must be given the same
 * sheet. Base pages of 32-pixel cells come first, then pages that hold larger pictures of a single
 * size. premultiply_alpha and next_mip_level work on plain RGBA buffers and know nothing of the
 * layout. SpriteAtlas::build plans, creates the texture from the data AtlasPageMaker supplies, and
 * gathers the faults of both stages.
 */
#include "render/atlas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/fatal.hpp"
#include "render/atlas_pages.hpp"

namespace kavra::render {
namespace {

constexpr std::size_t k_cell_row_bytes = k_atlas_cell_side * 4;  // 128

// Turns a pixel position or length into a fraction of the page side: pixel 64 of a 2048-pixel page
// is 0.03125.
float normalised(std::uint32_t pixel, std::uint32_t side) {
  return static_cast<float>(pixel) / static_cast<float>(side);
}

// Copies `rows` rows of `row_bytes` from a tightly packed picture into a page at pixel (x, y).
void blit_rows(std::span<std::uint8_t> page, std::uint32_t page_side, const std::uint8_t* source, std::size_t row_bytes,
               std::uint32_t rows, std::uint32_t x, std::uint32_t y) {
  // The caller keeps the rectangle inside the page. In a 2048-pixel page a row takes 8192 bytes,
  // so a cell at (64, 32) starts at byte 32 * 8192 + 64 * 4 = 262400. The size_t operands keep
  // these products out of 32-bit arithmetic.
  const std::size_t page_row_bytes = std::size_t{page_side} * 4;
  for (std::uint32_t r = 0; r < rows; ++r) {
    std::memcpy(page.data() + (std::size_t{y} + r) * page_row_bytes + std::size_t{x} * 4, source + r * row_bytes,
                row_bytes);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Grid and entries
// ---------------------------------------------------------------------------------------------

AtlasGrid atlas_grid(std::uint32_t side) {
  // Cells must tile the page with no strip left over. A side of 2048 gives 64 cells per row and
  // 4096 per page.
  if (side % k_atlas_cell_side != 0) {
    core::fatal(fmt::format("atlas page side {} is not a multiple of {}", side, k_atlas_cell_side));
  }
  const std::uint32_t per_row = side / k_atlas_cell_side;
  const std::uint32_t per_page = per_row * per_row;
  // A side of 0 passes the multiple test above and is stopped here. So is a side so large that the
  // square wraps to 0 in 32 bits, such as 65536 cells per row.
  if (per_row == 0 || per_page == 0) {
    core::fatal(fmt::format("atlas page side {} leaves no room for a single cell", side));
  }
  return {side, per_row, per_page};
}

// Counts the levels from the full side down to 1 pixel, halving each time: 2048 has bit width 12,
// so 12 levels. Side 0 has bit width 0 and is given one level instead.
std::uint32_t atlas_mip_level_count(std::uint32_t side) {
  return side == 0 ? 1 : static_cast<std::uint32_t>(std::bit_width(side));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Layout
// ---------------------------------------------------------------------------------------------

AtlasLayout plan_atlas(const AtlasGrid& grid, const assets::SpriteSheet& sheet) {
  // The counts are divisors below, so a default-made grid has to stop here.
  if (grid.cells_per_row == 0 || grid.cells_per_page == 0 || grid.side == 0) {
    core::fatal("the atlas grid has no cells; make it with atlas_grid()");
  }
  AtlasLayout layout;
  layout.grid = grid;
  const std::size_t n = sheet.sprite_count();
  layout.sprite_count = static_cast<std::uint32_t>(n);
  // n sprite cells plus the frame cell.
  const std::size_t cells = n + 1;
  // Rounds up to whole pages. With 4096 cells per page, 4096 sprites make 4097 cells and so two
  // pages, the second holding just the frame cell.
  layout.base_page_count =
      static_cast<std::uint32_t>(std::max<std::size_t>(1, (cells + grid.cells_per_page - 1) / grid.cells_per_page));
  layout.page_is_hd.assign(layout.base_page_count, 0);

  const float cell_uv = normalised(k_atlas_cell_side, grid.side);
  layout.entries.reserve(cells);
  // Sprite ids start at 1. The blank entry at index 0 lets an id index the entries directly, with
  // sprite id in cell id - 1.
  layout.entries.push_back(AtlasEntry{});
  for (std::size_t c = 0; c < cells; ++c) {
    const auto page = static_cast<std::uint32_t>(c / grid.cells_per_page);
    const auto k = static_cast<std::uint32_t>(c % grid.cells_per_page);
    const std::uint32_t row = k / grid.cells_per_row;
    const std::uint32_t column = k % grid.cells_per_row;
    // With 64 cells per row, cell 130 is at row 2, column 2, so its corner is pixel (64, 64), or
    // 0.03125 both ways on a 2048-pixel page.
    const AtlasEntry entry{
        {normalised(column * k_atlas_cell_side, grid.side), normalised(row * k_atlas_cell_side, grid.side)},
        {cell_uv, cell_uv},
        page};
    // The frame cell follows the last sprite and is kept apart from the entries, so no sprite id
    // leads to it.
    if (c == n) {
      layout.frame_cell = entry;
    } else {
      layout.entries.push_back(entry);
    }
  }

  const std::vector<std::uint16_t> hi_res_ids = sheet.hi_res_ids();
  // Each size gets its own run of pages, starting after those planned so far, so a page is a
  // regular grid of equal pictures. Sprites of another size are skipped here and left to the pass
  // for their own size.
  for (const std::uint32_t side : k_hi_res_sides) {
    const std::uint32_t per_row = grid.side / side;
    const std::uint32_t per_page = per_row * per_row;
    const std::size_t needed = std::size_t{side} * side * 4;
    const std::uint32_t first_page = layout.page_count();
    const float size_uv = normalised(side, grid.side);
    std::uint32_t k = 0;
    for (const std::uint16_t id : hi_res_ids) {
      if (sheet.hi_res_size(id) != side || id >= layout.entries.size()) continue;
      // An image that can't be had counts as 0 bytes and so becomes a fault too. The entry made
      // above still points at the 32-pixel cell, which is what makes the fallback work.
      const std::size_t length = sheet.hi_res_image(id).value_or(std::span<const std::uint8_t>{}).size();
      if (length < needed) {
        layout.faults.push_back({id, fmt::format("high-resolution image of {} bytes is shorter than the {} bytes "
                                                 "of a {}x{} picture; the 32x32 sprite is used",
                                                 length, needed, side, side)});
        continue;
      }
      // Tested only once a usable image needs the room: a 32-pixel page gives 32 / 64 = 0 pictures
      // per row, which matters only if the sheet has a 64-pixel picture. It also guards the
      // divisions below.
      if (per_page == 0) {
        core::fatal(fmt::format("atlas page side {} cannot hold a {}-pixel image", grid.side, side));
      }
      // k counts only the pictures placed, so faulty ones leave no gaps. For 64-pixel pictures on
      // a 2048-pixel page, 1024 fit; k = 1025 lands on the second page of the run, in row 0,
      // column 1, at x = 64.
      const std::uint32_t page = first_page + k / per_page;
      const std::uint32_t j = k % per_page;
      const std::uint32_t row = j / per_row;
      const std::uint32_t column = j % per_row;
      // A page is added when its first picture arrives, so a size with no usable picture adds
      // none. Since k grows by one, the page wanted is at most one past the last. Pages of
      // 64-pixel pictures carry the same 0 flag as the base pages.
      if (page == layout.page_count()) layout.page_is_hd.push_back(side != 64 ? 1 : 0);
      layout.hi_res.push_back({id, side, page, column * side, row * side});
      // Redirects the sprite from its 32-pixel cell to the larger picture. The small cell keeps
      // its place and is still drawn, as positions on the base pages follow from the id alone.
      layout.entries[id] = {
          {normalised(column * side, grid.side), normalised(row * side, grid.side)}, {size_uv, size_uv}, page};
      ++k;
    }
  }
  return layout;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Pixels
// ---------------------------------------------------------------------------------------------

std::array<std::uint8_t, k_atlas_cell_side * k_atlas_cell_side * 4> frame_cell_pixels() {
  std::array<std::uint8_t, k_atlas_cell_side * k_atlas_cell_side * 4> pixels{};
  // The border is two pixels wide: columns and rows 0, 1, 30 and 31 are opaque white, and the
  // inside stays fully transparent from the zeroed array.
  const auto on_edge = [](std::uint32_t i) { return i <= 1 || i >= k_atlas_cell_side - 2; };
  for (std::uint32_t y = 0; y < k_atlas_cell_side; ++y) {
    for (std::uint32_t x = 0; x < k_atlas_cell_side; ++x) {
      if (on_edge(x) || on_edge(y)) std::memset(&pixels[(y * k_atlas_cell_side + x) * 4], 255, 4);
    }
  }
  return pixels;
}

// Writes every pixel of the page, so the buffer may hold an earlier page. The buffer needs at
// least side * side * 4 bytes; bytes beyond that are left alone. Faults are appended to those
// already in the list, and colours are not premultiplied here.
void fill_atlas_page(const AtlasLayout& layout, const assets::SpriteSheet& sheet, std::uint32_t page,
                     std::span<std::uint8_t> pixels, std::vector<AtlasSpriteFault>& faults) {
  const AtlasGrid& grid = layout.grid;
  if (pixels.size() < std::size_t{grid.side} * grid.side * 4) {
    core::fatal(fmt::format("atlas page buffer of {} bytes is too small for a {}x{} page", pixels.size(), grid.side,
                            grid.side));
  }
  if (page < layout.base_page_count) {
    const std::size_t n = layout.sprite_count;
    const std::size_t first = std::size_t{page} * grid.cells_per_page;
    // The n + 1 takes in the frame cell, so the last base page ends with it.
    const std::size_t end = std::min(first + grid.cells_per_page, n + 1);
    assets::SpritePixels sprite;
    // The page's sprites come in id order: a file's sprites are read a large piece at a time.
    assets::SpriteRunDecoder decoder(sheet);
    const auto frame = frame_cell_pixels();
    for (std::size_t c = first; c < end; ++c) {
      const std::uint8_t* source = frame.data();
      if (c < n) {
        const auto id = static_cast<std::uint16_t>(c + 1);
        // A sprite that fails to decode is reported but doesn't stop the page. The buffer is
        // shared by all turns of the loop, so it has to be zeroed or this cell could show pixels
        // of an earlier sprite.
        if (auto decoded = decoder.decode_into(id, sprite); !decoded) {
          faults.push_back({id, decoded.error().display_text()});
          sprite.fill(0);  // the cell stays transparent
        }
        source = sprite.data();
      }
      const auto k = static_cast<std::uint32_t>(c - first);
      blit_rows(pixels, grid.side, source, k_cell_row_bytes, k_atlas_cell_side,
                (k % grid.cells_per_row) * k_atlas_cell_side, (k / grid.cells_per_row) * k_atlas_cell_side);
    }
    // Past the last cell: the rest of its row of cells, then every row below, transparent.
    const auto used = static_cast<std::uint32_t>(end > first ? end - first : 0);
    const std::uint32_t full_rows = used / grid.cells_per_row;
    // With 130 cells used and 64 per row, two rows are full and the third holds two cells. This
    // clears from x = 64 to the right edge in pixel rows 64 to 95.
    if (used % grid.cells_per_row != 0) {
      const std::uint32_t from_x = (used % grid.cells_per_row) * k_atlas_cell_side;
      const std::size_t bytes = std::size_t{grid.side - from_x} * 4;
      for (std::uint32_t r = 0; r < k_atlas_cell_side; ++r) {
        const std::size_t row = std::size_t{full_rows} * k_atlas_cell_side + r;
        std::memset(pixels.data() + (row * grid.side + from_x) * 4, 0, bytes);
      }
    }
    // Rounds up to whole rows of cells: 130 used cells take three, so clearing starts at pixel row
    // 96. When the last row of cells is in use, this equals the page size and nothing is left to
    // clear.
    const std::size_t clear_from =
        std::size_t{(used + grid.cells_per_row - 1) / grid.cells_per_row} * k_atlas_cell_side * grid.side * 4;
    const std::size_t page_bytes = std::size_t{grid.side} * grid.side * 4;
    if (clear_from < page_bytes) std::memset(pixels.data() + clear_from, 0, page_bytes - clear_from);
    return;
  }
  // Pages of pictures are few: cleared whole, then filled.
  std::memset(pixels.data(), 0, std::size_t{grid.side} * grid.side * 4);
  for (const HiResPlacement& placed : layout.hi_res) {
    if (placed.page != page) continue;
    const auto image = sheet.hi_res_image(placed.sprite_id);
    const std::size_t row_bytes = std::size_t{placed.side} * 4;
    // plan_atlas placed only images that were long enough, so a shorter one means the sheet no
    // longer matches the layout. Stopping here keeps the copy from reading past the image.
    if (!image || image->size() < row_bytes * placed.side) {
      core::fatal(
          fmt::format("the high-resolution image of sprite {} changed while the atlas was built", placed.sprite_id));
    }
    blit_rows(pixels, grid.side, image->data(), row_bytes, placed.side, placed.x, placed.y);
  }
}

// Scales each colour by its alpha in place, rounding to nearest: colour 200 at alpha 128 becomes
// (25600 + 127) / 255 = 100. Run it once per buffer, as a second pass would darken translucent
// pixels again. Colour under zero alpha becomes 0.
void premultiply_alpha(std::span<std::uint8_t> rgba) {
  const auto premultiply_pixel = [](std::uint8_t* pixel) {
    const unsigned a = pixel[3];
    if (a == 255) return;
    for (std::size_t c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>((pixel[c] * a + 127) / 255);
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Pages are mostly opaque pixels and all-zero ones, which stay as they are: four pixels at a
  // time are tested for that, and only the others are premultiplied one by one.
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= rgba.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba.data() + i));
    const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(v, alpha_mask), alpha_mask);
    const __m128i clear = _mm_cmpeq_epi32(v, zero);
    // Each pixel that passes either test sets four mask bits, so 0xFFFF means all four can be left
    // as they are.
    if (_mm_movemask_epi8(_mm_or_si128(opaque, clear)) == 0xFFFF) continue;
    for (std::size_t p = 0; p < 16; p += 4) premultiply_pixel(rgba.data() + i + p);
  }
#endif
  // Finishes what the four-pixel loop left, or does the whole buffer where SSE2 is absent.
  // Trailing bytes short of a full pixel are not touched.
  for (; i + 3 < rgba.size(); i += 4) premultiply_pixel(rgba.data() + i);
}

// Halves a square level by averaging 2x2 blocks, alpha and colour alike. The input should be
// premultiplied, or the colour of transparent pixels would bleed into their neighbours. An odd
// side drops its last row and column: 5 becomes 2, made from rows and columns 0 to 3.
void next_mip_level(std::span<const std::uint8_t> rgba, std::uint32_t side, std::span<std::uint8_t> out) {
  const std::uint32_t next = std::max<std::uint32_t>(side / 2, 1);
  if (side == 0 || rgba.size() < std::size_t{side} * side * 4 || out.size() < std::size_t{next} * next * 4) {
    core::fatal(fmt::format("next_mip_level: buffers of {} and {} bytes do not fit a level of side {}", rgba.size(),
                            out.size(), side));
  }
  const std::size_t row = std::size_t{side} * 4;
  for (std::uint32_t y = 0; y < next; ++y) {
    // The clamp takes effect only at side 1, where all four samples are the same pixel and the
    // level is copied unchanged.
    const std::uint32_t y0 = std::min(2 * y, side - 1);
    const std::uint32_t y1 = std::min(2 * y + 1, side - 1);
    const std::uint8_t* row0 = rgba.data() + y0 * row;
    const std::uint8_t* row1 = rgba.data() + y1 * row;
    std::uint8_t* dst = out.data() + std::size_t{y} * next * 4;
    std::uint32_t x = 0;
#if defined(__SSE2__)
    // Four texels at a time from eight source pixels of each row, with the same sums in 16 bits;
    // no clamping is needed while both source columns lie inside the row.
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    // x counts output texels, so the source starts at column 2x, byte 8x. The condition also keeps
    // the store inside the output row, since 2x + 8 <= side means x + 4 <= side / 2. A side below
    // 8 is left to the scalar loop.
    for (; 2 * x + 8 <= side; x += 4) {
      const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
      const __m128i a0 = load(row0 + std::size_t{x} * 8);
      const __m128i a1 = load(row0 + std::size_t{x} * 8 + 16);
      const __m128i b0 = load(row1 + std::size_t{x} * 8);
      const __m128i b1 = load(row1 + std::size_t{x} * 8 + 16);
      // Pairs of source pixels, summed down the two rows.
      const __m128i s0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));
      const __m128i s1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));
      const __m128i s2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));
      const __m128i s3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));
      // Then across: the left pixel of each pair plus the right one.
      const __m128i t01 = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
      const __m128i t23 = _mm_add_epi16(_mm_unpacklo_epi64(s2, s3), _mm_unpackhi_epi64(s2, s3));
      // Adding 2 before dividing by 4 rounds to nearest, as the scalar loop does, so both paths
      // give the same bytes. The largest sum, 4 * 255 + 2 = 1022, fits in 16 bits, and the
      // quotient never exceeds 255, so packing doesn't clip.
      const __m128i q01 = _mm_srli_epi16(_mm_add_epi16(t01, two), 2);
      const __m128i q23 = _mm_srli_epi16(_mm_add_epi16(t23, two), 2);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + std::size_t{x} * 4), _mm_packus_epi16(q01, q23));
    }
#endif
    for (; x < next; ++x) {
      const std::size_t x0 = std::size_t{std::min(2 * x, side - 1)} * 4;
      const std::size_t x1 = std::size_t{std::min(2 * x + 1, side - 1)} * 4;
      for (std::size_t c = 0; c < 4; ++c) {
        // Samples 255, 255, 0 and 0 give (510 + 2) / 4 = 128.
        const unsigned sum = row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2;
        dst[std::size_t{x} * 4 + c] = static_cast<std::uint8_t>(sum / 4);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] SpriteAtlas
// ---------------------------------------------------------------------------------------------

gpu::SamplerDescriptor atlas_nearest_sampler_descriptor() {
  // The upper level clamp of 32 holds nothing back: a 32-bit side has at most 32 levels, numbered
  // 0 to 31.
  return {
      .label = "kavra-render sprite sampler (nearest, for crisp pixel art)",
      .address_mode_u = gpu::AddressMode::ClampToEdge,
      .address_mode_v = gpu::AddressMode::ClampToEdge,
      .address_mode_w = gpu::AddressMode::ClampToEdge,
      .mag_filter = gpu::FilterMode::Nearest,
      .min_filter = gpu::FilterMode::Nearest,
      .mipmap_filter = gpu::FilterMode::Nearest,
      .lod_min_clamp = 0.0f,
      .lod_max_clamp = 32.0f,
      .anisotropy_clamp = 1,
  };
}

// Takes over the nearest sampler and changes just the shrinking side, so enlarged pixels keep hard
// edges while shrunk pictures blend between texels and mip levels.
gpu::SamplerDescriptor atlas_hd_sampler_descriptor() {
  gpu::SamplerDescriptor descriptor = atlas_nearest_sampler_descriptor();
  descriptor.label = "kavra-render sprite sampler (nearest up, trilinear down: half-size HD pages)";
  descriptor.min_filter = gpu::FilterMode::Linear;
  descriptor.mipmap_filter = gpu::FilterMode::Linear;
  return descriptor;
}

SpriteAtlas SpriteAtlas::build(const AtlasGrid& grid, const gpu::Device& device, const gpu::Queue& /*queue*/,
                               const assets::SpriteSheet& sheet) {
  AtlasLayout layout = plan_atlas(grid, sheet);
  SpriteAtlas atlas;
  atlas.page_is_hd = layout.page_is_hd;
  atlas.frame_cell = layout.frame_cell;
  atlas.faults = std::move(layout.faults);
  atlas.sampler_nearest = device.create_sampler(atlas_nearest_sampler_descriptor());
  atlas.sampler_hd = device.create_sampler(atlas_hd_sampler_descriptor());

  // The texture is made with its data, page by page and level by level: one page is made on a
  // worker thread, then handed to the driver, then the next is made in the same buffer. The CPU
  // holds one page's pixels at a time beside the texture (which a software driver keeps in the
  // process's memory too), so the start-up's peak stays near the texture's own size.
  const std::uint32_t levels = atlas_mip_level_count(grid.side);
  // The page maker is given the layout, so the layout's entries are moved out only after the
  // texture is done.
  AtlasPageMaker pages(layout, sheet, levels, 1, 1);
  const auto level_data = [&pages](std::uint32_t page, std::uint32_t level) { return pages.level(page, level); };
  atlas.texture = device.create_texture_with_data(
      {
          .label = "kavra-render atlas",
          .size = {grid.side, grid.side, layout.page_count()},
          .mip_level_count = levels,
          .sample_count = 1,
          .dimension = gpu::TextureDimension::D2Array,
          .format = gpu::TextureFormat::Rgba8Unorm,
          .usage = gpu::TextureUsage::TextureBinding,
      },
      level_data);
  atlas.view = atlas.texture.create_view();
  atlas.pages.reserve(layout.page_count());
  for (std::uint32_t p = 0; p < layout.page_count(); ++p) {
    // Each of these views covers a single layer, and its index in the list is the page number the
    // entries carry.
    atlas.pages.push_back({atlas.texture.create_view({.label = fmt::format("kavra-render atlas page {}", p),
                                                      .base_mip_level = 0,
                                                      .mip_level_count = std::nullopt,
                                                      .base_array_layer = p,
                                                      .array_layer_count = 1})});
  }
  // Decoding faults arise while pages are being made, so they are collected after the texture has
  // been created, then joined to those of the plan.
  for (AtlasSpriteFault& fault : pages.take_faults()) atlas.faults.push_back(std::move(fault));
  atlas.entries = std::move(layout.entries);
  // The stable sort keeps a sprite's planning fault ahead of its decoding fault when it has both.
  std::stable_sort(atlas.faults.begin(), atlas.faults.end(),
                   [](const AtlasSpriteFault& a, const AtlasSpriteFault& b) { return a.sprite_id < b.sprite_id; });
  return atlas;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Item sprite texts
// ---------------------------------------------------------------------------------------------

namespace {

// Wraps a coordinate into 0 to count - 1, also for negative values, where % alone gives a negative
// result: -1 with count 4 gives (-1 + 4) % 4 = 3. A count of 0 is treated as 1 and gives 0.
std::size_t non_negative_mod(std::int64_t value, std::uint8_t count) {
  const std::int64_t m = std::max<std::int64_t>(count, 1);
  return static_cast<std::size_t>(((value % m) + m) % m);
}

}  // namespace

// Gives the item id with the first sprite id of the pattern variant that the map position selects.
// An unknown item, or an index past its sprite list, gives the id with "(?)" instead of failing.
std::string item_frame_sprite(const assets::DatFile& dat, std::uint16_t item_id, const core::Position& position) {
  const assets::ThingType* type = dat.item(item_id);
  if (type == nullptr) return fmt::format("{}(?)", item_id);
  const std::size_t px = non_negative_mod(position.x, type->pattern_x);
  const std::size_t py = non_negative_mod(position.y, type->pattern_y);
  const std::size_t pz = non_negative_mod(position.z, type->pattern_z);
  const std::size_t cells = std::size_t{type->width} * type->height * type->layers;
  // Variants are stored with x running fastest, then y, then z, each taking width * height *
  // layers ids. For a 1x1 item with one layer and a 4x4 pattern, px = 3, py = 1 and pz = 0 give
  // index 7.
  const std::size_t index = ((pz * type->pattern_y + py) * type->pattern_x + px) * cells;
  if (index >= type->sprite_ids().size()) return fmt::format("{}(?)", item_id);
  return fmt::format("{}(sprite {})", item_id, type->sprite_ids()[index]);
}

// Keeps the order of the ids and repeats duplicates, so each text matches the id at the same
// index.
std::vector<std::string> item_frame_sprites(const assets::DatFile& dat, std::span<const std::uint16_t> item_ids,
                                            const core::Position& position) {
  std::vector<std::string> texts;
  texts.reserve(item_ids.size());
  for (const std::uint16_t id : item_ids) texts.push_back(item_frame_sprite(dat, id, position));
  return texts;
}

}  // namespace kavra::render
