// The atlas's packing, page contents, premultiplication and mip levels, on the CPU.
#include "render/atlas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "tests/support/spr_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::render {
namespace {

using assets::SpritePixels;
using assets::SpriteSheet;

constexpr float k_cell_uv = 32.0f / 2048.0f;  // 0.015625

// A sheet of `count` empty sprites: enough for everything that only places cells.
SpriteSheet empty_sheet(std::size_t count) {
  SpriteSheet sheet;
  // The length of offsets is the sprite count, and an offset of 0 marks a sprite without pixels,
  // so no file data is needed.
  sheet.offsets.assign(count, 0);
  return sheet;
}

// A picture filled with one colour.
SpritePixels solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  SpritePixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = g;
    pixels[i + 2] = b;
    pixels[i + 3] = a;
  }
  return pixels;
}

// All four channels get the same value. The length alone tells the size class: 16,384 bytes for 64
// pixels a side, 65,536 for 128 and 262,144 for 256.
std::vector<std::uint8_t> hi_res_picture(std::uint32_t side, std::uint8_t value) {
  return std::vector<std::uint8_t>(std::size_t{side} * side * 4, value);
}

// RGBA of pixel (x, y) of a page `side` pixels wide.
std::vector<int> texel(const std::vector<std::uint8_t>& page, std::uint32_t side, std::uint32_t x, std::uint32_t y) {
  // Rows follow each other without padding, four bytes a pixel. at() throws when the index leaves
  // the page buffer, and int values print as numbers in a failed check.
  const std::size_t at = (std::size_t{y} * side + x) * 4;
  return {page.at(at), page.at(at + 1), page.at(at + 2), page.at(at + 3)};
}

// Fills a page buffer that held stale bytes: every pixel the page does not cover must be written
// transparent all the same.
std::vector<std::uint8_t> fill_page(const AtlasLayout& layout, const SpriteSheet& sheet, std::uint32_t page,
                                    std::vector<AtlasSpriteFault>* faults = nullptr) {
  std::vector<std::uint8_t> pixels(std::size_t{layout.grid.side} * layout.grid.side * 4, 0xAB);
  std::vector<AtlasSpriteFault> local;
  fill_atlas_page(layout, sheet, page, pixels, faults != nullptr ? *faults : local);
  return pixels;
}

// ---------------------------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------------------------

TEST(AtlasGridTest, page_of_2048_has_64_cells_a_row_4096_a_page_and_12_mip_levels) {
  // 2048 / 32 gives 64 cells a row and 64 × 64 = 4096 a page. Halving rounds down, so 96 reaches 3
  // and then 1.
  EXPECT_EQ(atlas_grid(2048), (AtlasGrid{2048, 64, 4096}));
  EXPECT_EQ(atlas_mip_level_count(2048), 12u);
  EXPECT_EQ(atlas_mip_level_count(96), 7u);  // 96, 48, 24, 12, 6, 3, 1
}

// 2000 is 62 cells and 16 pixels over. Zero is a multiple of 32 and so needs a check of its own.
// The DeathTest ending makes GoogleTest run these before the other tests.
TEST(AtlasGridDeathTest, side_that_is_not_a_multiple_of_32_is_fatal) {
  EXPECT_DEATH(atlas_grid(2000), "not a multiple of 32");
  EXPECT_DEATH(atlas_grid(0), "no room for a single cell");
}

// ---------------------------------------------------------------------------------------------
// Packing
// ---------------------------------------------------------------------------------------------

struct PackingCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::size_t sprites;
  std::uint32_t pages;
  AtlasEntry frame_cell;
};

// Rows stand on both sides of the page limit: 4095 sprites and the frame cell make exactly 4096
// cells, while 4096 sprites leave the frame cell to a page of its own.
const PackingCase k_packing_cases[] = {
    {"no_sprites", 0, 1, {{0.0f, 0.0f}, {k_cell_uv, k_cell_uv}, 0}},
    {"one_sprite", 1, 1, {{k_cell_uv, 0.0f}, {k_cell_uv, k_cell_uv}, 0}},
    // The frame cell is the last cell of page 0.
    {"4095_sprites", 4095, 1, {{63 * k_cell_uv, 63 * k_cell_uv}, {k_cell_uv, k_cell_uv}, 0}},
    // The frame cell opens page 1.
    {"4096_sprites", 4096, 2, {{0.0f, 0.0f}, {k_cell_uv, k_cell_uv}, 1}},
};

class AtlasPacking : public ::testing::TestWithParam<PackingCase> {};

TEST_P(AtlasPacking, pages_and_frame_cell_follow_the_sprite_count) {
  const PackingCase& c = GetParam();
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), empty_sheet(c.sprites));
  EXPECT_EQ(layout.page_count(), c.pages);
  EXPECT_EQ(layout.base_page_count, c.pages);
  EXPECT_EQ(layout.page_is_hd, std::vector<std::uint8_t>(c.pages, 0));
  EXPECT_EQ(layout.entries.size(), c.sprites + 1);
  // Ids count from 1; entry 0 stays at its default and pushes the entry count one above the sprite
  // count.
  EXPECT_EQ(layout.entries[0], AtlasEntry{});
  EXPECT_EQ(layout.frame_cell, c.frame_cell);
}

INSTANTIATE_TEST_SUITE_P(SpriteCounts, AtlasPacking, ::testing::ValuesIn(k_packing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sprite id n takes cell n − 1, counted along rows of 64. Id 65 is cell 64, the first of row 1,
// and id 4097 is cell 4096, the first of page 1. Cell 904 there is 14 × 64 + 8, hence column 8 and
// row 14.
TEST(AtlasPackingTest, sprites_fill_rows_of_64_cells_then_the_next_page) {
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), empty_sheet(5000));
  EXPECT_EQ(layout.entries[1], (AtlasEntry{{0.0f, 0.0f}, {k_cell_uv, k_cell_uv}, 0}));
  EXPECT_EQ(layout.entries[2], (AtlasEntry{{k_cell_uv, 0.0f}, {k_cell_uv, k_cell_uv}, 0}));
  EXPECT_EQ(layout.entries[65], (AtlasEntry{{0.0f, 0.015625f}, {k_cell_uv, k_cell_uv}, 0}));
  EXPECT_EQ(layout.entries[4096], (AtlasEntry{{63 * k_cell_uv, 63 * k_cell_uv}, {k_cell_uv, k_cell_uv}, 0}));
  EXPECT_EQ(layout.entries[4097], (AtlasEntry{{0.0f, 0.0f}, {k_cell_uv, k_cell_uv}, 1}));
  // The frame cell lies directly after the last sprite: cell 5000 is cell 904 of page 1.
  EXPECT_EQ(layout.frame_cell, (AtlasEntry{{8 * k_cell_uv, 14 * k_cell_uv}, {k_cell_uv, k_cell_uv}, 1}));
}

// The appended sprites become ids 4 and 5. Id 5 lies in cell 4, and the frame cell moves on to
// cell 5.
TEST(AtlasPackingTest, appended_sprites_get_cells_after_the_file_sprites) {
  SpriteSheet sheet = empty_sheet(3);
  ASSERT_TRUE(sheet.append_sprites({solid(1, 2, 3), solid(4, 5, 6)}).has_value());
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), sheet);
  ASSERT_EQ(layout.entries.size(), 6u);
  EXPECT_EQ(layout.entries[5].uv_offset, (std::array<float, 2>{4 * k_cell_uv, 0.0f}));
  EXPECT_EQ(layout.frame_cell.uv_offset, (std::array<float, 2>{5 * k_cell_uv, 0.0f}));
}

// ---------------------------------------------------------------------------------------------
// High-resolution pages
// ---------------------------------------------------------------------------------------------

TEST(AtlasHiResTest, images_of_128_pixels_fill_256_to_a_page_and_the_257th_opens_another) {
  SpriteSheet sheet = empty_sheet(300);
  // A page holds 2048 / 128 = 16 pictures a row and 256 in all, so 257 of them need two pages. The
  // 300 cells and the frame cell still fit on page 0, which makes the first picture page number 1.
  for (std::uint16_t id = 1; id <= 257; ++id) sheet.set_hi_res_image(id, hi_res_picture(128, 0));
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), sheet);
  EXPECT_EQ(layout.page_is_hd, (std::vector<std::uint8_t>{0, 1, 1}));
  const float size = 128.0f / 2048.0f;
  EXPECT_EQ(layout.entries[1], (AtlasEntry{{0.0f, 0.0f}, {size, size}, 1}));
  EXPECT_EQ(layout.entries[17], (AtlasEntry{{0.0f, size}, {size, size}, 1}));
  EXPECT_EQ(layout.entries[256], (AtlasEntry{{15 * size, 15 * size}, {size, size}, 1}));
  EXPECT_EQ(layout.entries[257], (AtlasEntry{{0.0f, 0.0f}, {size, size}, 2}));
  // A sprite without an image keeps its cell: sprite 258 is cell 257, row 4, column 1.
  EXPECT_EQ(layout.entries[258], (AtlasEntry{{k_cell_uv, 4 * k_cell_uv}, {k_cell_uv, k_cell_uv}, 0}));
}

TEST(AtlasHiResTest, size_classes_never_share_a_page_and_only_128_and_256_are_hd) {
  SpriteSheet sheet = empty_sheet(10);
  // The pictures are added out of order, yet the layout sorts them by class and then by id,
  // whatever the order of the calls.
  sheet.set_hi_res_image(7, hi_res_picture(256, 0));
  sheet.set_hi_res_image(3, hi_res_picture(64, 0));
  sheet.set_hi_res_image(5, hi_res_picture(128, 0));
  sheet.set_hi_res_image(4, hi_res_picture(64, 0));
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), sheet);
  // Classes in the order 64, 128, 256, each from a new page.
  EXPECT_EQ(layout.page_is_hd, (std::vector<std::uint8_t>{0, 0, 1, 1}));
  EXPECT_EQ(layout.entries[3], (AtlasEntry{{0.0f, 0.0f}, {0.03125f, 0.03125f}, 1}));
  EXPECT_EQ(layout.entries[4], (AtlasEntry{{0.03125f, 0.0f}, {0.03125f, 0.03125f}, 1}));
  EXPECT_EQ(layout.entries[5], (AtlasEntry{{0.0f, 0.0f}, {0.0625f, 0.0625f}, 2}));
  EXPECT_EQ(layout.entries[7], (AtlasEntry{{0.0f, 0.0f}, {0.125f, 0.125f}, 3}));
  // Each placement holds the sprite id, the side in pixels, the page, and x and y in pixels.
  // Picture 4 starts at x = 64, right after picture 3.
  EXPECT_EQ(layout.hi_res,
            (std::vector<HiResPlacement>{{3, 64, 1, 0, 0}, {4, 64, 1, 64, 0}, {5, 128, 2, 0, 0}, {7, 256, 3, 0, 0}}));
}

TEST(AtlasHiResTest, image_of_an_id_past_the_sprite_count_is_ignored) {
  SpriteSheet sheet = empty_sheet(2);
  sheet.set_hi_res_image(3, hi_res_picture(128, 0));
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), sheet);
  EXPECT_EQ(layout.page_count(), 1u);
  EXPECT_EQ(layout.entries.size(), 3u);
  EXPECT_TRUE(layout.hi_res.empty());
  EXPECT_TRUE(layout.faults.empty());
}

TEST(AtlasHiResTest, image_too_short_for_its_class_is_reported_and_the_cell_kept) {
  SpriteSheet sheet = empty_sheet(2);
  sheet.set_hi_res_image(1, std::vector<std::uint8_t>(100, 255));  // any odd length counts as 64 pixels
  sheet.set_hi_res_image(2, hi_res_picture(64, 255));
  const AtlasLayout layout = plan_atlas(atlas_grid(2048), sheet);
  ASSERT_EQ(layout.faults.size(), 1u);
  EXPECT_EQ(layout.faults[0].sprite_id, 1);
  EXPECT_NE(layout.faults[0].reason.find("100 bytes"), std::string::npos) << layout.faults[0].reason;
  EXPECT_EQ(layout.entries[1], (AtlasEntry{{0.0f, 0.0f}, {k_cell_uv, k_cell_uv}, 0}));
  // The next image of the class takes the first place.
  EXPECT_EQ(layout.entries[2], (AtlasEntry{{0.0f, 0.0f}, {0.03125f, 0.03125f}, 1}));
}

// ---------------------------------------------------------------------------------------------
// Page contents
// ---------------------------------------------------------------------------------------------

TEST(AtlasPixelsTest, frame_cell_is_a_white_outline_two_pixels_wide) {
  const auto frame = frame_cell_pixels();
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return frame[(y * 32 + x) * 4 + 3]; };
  for (std::uint32_t i = 0; i < 32; ++i) {
    for (const std::uint32_t edge : {0u, 1u, 30u, 31u}) {
      EXPECT_EQ(at(i, edge), 255);
      EXPECT_EQ(at(edge, i), 255);
    }
  }
  // The clear inside runs from 2 to 29 on both axes, so these are two of its corners and a point
  // near the middle.
  EXPECT_EQ(at(2, 2), 0);
  EXPECT_EQ(at(29, 29), 0);
  EXPECT_EQ(at(15, 16), 0);
  EXPECT_EQ(frame[0], 255);
}

TEST(AtlasPixelsTest, sprites_and_frame_cell_land_in_their_cells) {
  // A page of 64 pixels has 2x2 cells: sprites 1..3 on page 0, the frame cell in its last cell.
  test::SprWriter writer;
  writer.add_pixels(solid(10, 20, 30));
  writer.add_empty();
  writer.add_pixels(solid(40, 50, 60));
  auto sheet = assets::parse_spr(writer.bytes());
  ASSERT_TRUE(sheet.has_value());
  const AtlasLayout layout = plan_atlas(atlas_grid(64), *sheet);
  ASSERT_EQ(layout.page_count(), 1u);
  const auto page = fill_page(layout, *sheet, 0);
  EXPECT_EQ(texel(page, 64, 0, 0), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(texel(page, 64, 31, 31), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(texel(page, 64, 32, 0), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(texel(page, 64, 0, 32), (std::vector<int>{40, 50, 60, 255}));
  EXPECT_EQ(texel(page, 64, 32, 32), (std::vector<int>{255, 255, 255, 255}));  // frame cell corner
  EXPECT_EQ(texel(page, 64, 48, 48), (std::vector<int>{0, 0, 0, 0}));
}

TEST(AtlasPixelsTest, cells_past_the_frame_cell_are_written_transparent) {
  // A page of 128 pixels has 4x4 cells: five sprites and the frame cell take row 0 and half of
  // row 1; the rest of row 1 and rows 2 and 3 are left over.
  test::SprWriter writer;
  for (int i = 0; i < 5; ++i) writer.add_pixels(solid(10, 20, 30));
  auto sheet = assets::parse_spr(writer.bytes());
  ASSERT_TRUE(sheet.has_value());
  const AtlasLayout layout = plan_atlas(atlas_grid(128), *sheet);
  const auto page = fill_page(layout, *sheet, 0);
  // Counting the wrong pixels gives one failure with a number where a check per pixel could print
  // thousands of lines.
  int stale = 0;
  for (std::uint32_t y = 0; y < 128; ++y) {
    for (std::uint32_t x = 0; x < 128; ++x) {
      // Row 0 takes y below 32 over the full width. Sprite 5 and the frame cell take the first 64
      // pixels of row 1.
      const bool used = y < 32 || (y < 64 && x < 64);
      if (!used && texel(page, 128, x, y) != std::vector<int>{0, 0, 0, 0}) ++stale;
    }
  }
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(texel(page, 128, 0, 32), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(texel(page, 128, 32, 32), (std::vector<int>{255, 255, 255, 255}));  // frame cell corner
}

TEST(AtlasPixelsTest, sprite_that_fails_to_decode_leaves_its_cell_transparent_and_is_reported) {
  test::SprWriter writer;
  writer.add_pixels(solid(10, 20, 30));
  writer.add_offset(0x00FFFFFF);  // points past the end of the file
  writer.add_pixels(solid(40, 50, 60));
  auto sheet = assets::parse_spr(writer.bytes());
  ASSERT_TRUE(sheet.has_value());
  const AtlasLayout layout = plan_atlas(atlas_grid(64), *sheet);
  std::vector<AtlasSpriteFault> faults;
  const auto page = fill_page(layout, *sheet, 0, &faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].sprite_id, 2);
  EXPECT_FALSE(faults[0].reason.empty());
  // Sprite 2 is cell 1, so columns 32 to 63 of the first 32 rows must be zero although the buffer
  // held 0xAB.
  for (std::uint32_t y = 0; y < 32; ++y) {
    for (std::uint32_t x = 32; x < 64; ++x) ASSERT_EQ(texel(page, 64, x, y), (std::vector<int>{0, 0, 0, 0}));
  }
  // Its neighbours are drawn as usual and keep their places.
  EXPECT_EQ(texel(page, 64, 0, 0), (std::vector<int>{10, 20, 30, 255}));
  EXPECT_EQ(texel(page, 64, 0, 32), (std::vector<int>{40, 50, 60, 255}));
  // Sprite 3 keeps cell 2, so v is 32/64; a failed sprite does not let later ones move up.
  EXPECT_EQ(layout.entries[3].uv_offset, (std::array<float, 2>{0.0f, 0.5f}));
}

TEST(AtlasPixelsTest, pages_filled_from_the_sprite_file_match_pages_filled_from_its_bytes) {
  // Two pages of 1024 cells; the first page's sprites (3 KB each) take several of the decoder's
  // reads of 1 MiB. One offset points past the file, one block claims more runs than it has.
  test::SprWriter writer;
  // The two faulty sprites are added besides the 1500 good ones. Ids thus run to 1502, with the
  // bad offset at id 701 and the bad block at id 1202.
  for (std::uint32_t i = 0; i < 1500; ++i) {
    if (i == 700) writer.add_offset(0x00FFFFFF);
    if (i == 1200) writer.add_data({0, 0, 0, /*S*/ 0xFF, 0xFF, /*T*/ 1, 0});
    writer.add_pixels(solid(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7));
  }
  const std::vector<std::uint8_t> whole = writer.bytes();
  // The file as written, and the file cut short after it was opened (in the first page's sprites).
  for (const std::size_t size : {whole.size(), std::size_t{2'000'000}}) {
    const test::SprFileOnDisk file(whole);
    auto from_file = assets::open_spr(file.path());
    ASSERT_TRUE(from_file.has_value()) << from_file.error().debug_text();
    // The file is cut after open_spr has succeeded, so the loss comes to light while pages are
    // filled.
    std::filesystem::resize_file(file.path(), size);
    auto in_memory = assets::parse_spr(whole);
    ASSERT_TRUE(in_memory.has_value());
    // The in-memory copy is parsed whole and then cut to the same length, which makes both sheets
    // lack the same bytes.
    in_memory->data.resize(size);

    // One layout serves both sheets, so a difference between the pages can come only from how
    // sprites are read. 1502 sprites and the frame cell need 1503 cells, which is two pages of
    // 1024.
    const AtlasLayout layout = plan_atlas(atlas_grid(1024), *in_memory);
    ASSERT_EQ(layout.base_page_count, 2u);
    for (std::uint32_t page = 0; page < layout.page_count(); ++page) {
      std::vector<AtlasSpriteFault> file_faults;
      std::vector<AtlasSpriteFault> memory_faults;
      // Comparing to a bool keeps a failure from printing two pages of 4 MiB each.
      const bool same =
          fill_page(layout, *from_file, page, &file_faults) == fill_page(layout, *in_memory, page, &memory_faults);
      EXPECT_TRUE(same) << "page " << page << " of a file of " << size << " bytes";
      ASSERT_EQ(file_faults.size(), memory_faults.size()) << "page " << page << " of " << size;
      for (std::size_t f = 0; f < file_faults.size(); ++f) {
        EXPECT_EQ(file_faults[f].sprite_id, memory_faults[f].sprite_id);
        EXPECT_EQ(file_faults[f].reason, memory_faults[f].reason);
      }
      // The first 1024 sprites take over 3,000,000 bytes, so the cut at 2,000,000 loses all of
      // page 1: ids 1025 to 1502, 478 sprites.
      if (size < whole.size() && page == 1) {
        EXPECT_GT(file_faults.size(), 400u);
      }
    }
  }
}

TEST(AtlasPixelsTest, hi_res_images_are_copied_row_by_row_to_their_squares) {
  SpriteSheet sheet = empty_sheet(3);
  std::vector<std::uint8_t> image(64 * 64 * 4, 0);
  for (std::size_t y = 0; y < 64; ++y) {
    for (std::size_t x = 0; x < 64; ++x) {
      const std::size_t at = (y * 64 + x) * 4;
      // Red holds the column and green the row, so a row copied to the wrong place or with the
      // wrong stride shows up in the values.
      image[at] = static_cast<std::uint8_t>(x);
      image[at + 1] = static_cast<std::uint8_t>(y);
      image[at + 3] = 255;
    }
  }
  // With 64-pixel pictures a page of 128 has 2 × 2 squares. Picture 2 takes the first and picture
  // 3 the one at x = 64, both on page 1, behind the page of cells.
  sheet.set_hi_res_image(2, hi_res_picture(64, 7));
  sheet.set_hi_res_image(3, image);
  const AtlasLayout layout = plan_atlas(atlas_grid(128), sheet);
  ASSERT_EQ(layout.page_count(), 2u);
  const auto page = fill_page(layout, sheet, 1);
  // Alpha 7 with colour 7 shows that filling copies the bytes as they are; premultiplied, the
  // colour would be (7 × 7 + 127) / 255 = 0.
  EXPECT_EQ(texel(page, 128, 0, 0), (std::vector<int>{7, 7, 7, 7}));
  EXPECT_EQ(texel(page, 128, 64, 0), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(texel(page, 128, 64 + 5, 9), (std::vector<int>{5, 9, 0, 255}));
  EXPECT_EQ(texel(page, 128, 127, 63), (std::vector<int>{63, 63, 0, 255}));
  EXPECT_EQ(texel(page, 128, 0, 64), (std::vector<int>{0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Premultiplication and mip levels
// ---------------------------------------------------------------------------------------------

TEST(AtlasPremultiplyTest, colour_is_scaled_by_alpha_with_rounding) {
  std::vector<std::uint8_t> pixels = {
      200, 100, 50,  128,  // → (100, 50, 25, 128)
      200, 100, 50,  255,  // opaque: unchanged
      200, 100, 50,  0,    // transparent: all zero
      255, 255, 255, 1,    // (255 + 127) / 255 = 1
  };
  // Works in place by (c × a + 127) / 255. For the first pixel 200 × 128 + 127 = 25,727, and
  // 25,727 / 255 gives 100.
  premultiply_alpha(pixels);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{100, 50, 25, 128, 200, 100, 50, 255, 0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(AtlasMipTest, each_texel_is_the_rounded_average_of_its_four_sources) {
  // A 2x2 level: channel values a, b, c, d per channel.
  const std::vector<std::uint8_t> level = {
      10, 0, 255, 1, 11, 0, 255, 2,  //
      12, 1, 255, 2, 13, 0, 254, 2,  //
  };
  std::vector<std::uint8_t> next(4);
  next_mip_level(level, 2, next);
  // (10+11+12+13+2)/4 = 12, (0+0+1+0+2)/4 = 0, (255+255+255+254+2)/4 = 255, (1+2+2+2+2)/4 = 2
  EXPECT_EQ(next, (std::vector<std::uint8_t>{12, 0, 255, 2}));
}

// Side 3 halves to 1 and the new texel averages the top left 2 × 2 square, so the column of 200
// has no part in it. At side 1 the neighbour lookups clamp to the same texel, (9 × 4 + 2) / 4 = 9.
TEST(AtlasMipTest, odd_sides_round_down_and_a_one_texel_level_clamps_to_itself) {
  // A 3x3 level whose red channel is 0, 100, 200 by column.
  std::vector<std::uint8_t> level(3 * 3 * 4, 0);
  for (std::size_t y = 0; y < 3; ++y) {
    for (std::size_t x = 0; x < 3; ++x) level[(y * 3 + x) * 4] = static_cast<std::uint8_t>(100 * x);
  }
  std::vector<std::uint8_t> next(4, 0xEE);
  next_mip_level(level, 3, next);  // side' = 1: (0 + 100 + 0 + 100 + 2) / 4
  EXPECT_EQ(next[0], 50);
  std::vector<std::uint8_t> one = {9, 9, 9, 9};
  std::vector<std::uint8_t> same(4);
  next_mip_level(one, 1, same);  // side 1 stays 1: the texel with itself
  EXPECT_EQ(same, one);
}

TEST(AtlasMipTest, premultiplied_transparent_texels_do_not_darken_their_neighbours) {
  // Two opaque red texels beside two transparent ones: the average is half-covered pure red.
  std::vector<std::uint8_t> level = {
      255, 0, 0, 255, 0, 0, 0, 0,  //
      255, 0, 0, 255, 0, 0, 0, 0,  //
  };
  std::vector<std::uint8_t> next(4);
  // Red and alpha both come to (255 + 255 + 2) / 4 = 128. Equal values mean full red at half
  // cover, which holds only because the colours were premultiplied before averaging.
  next_mip_level(level, 2, next);
  EXPECT_EQ(next, (std::vector<std::uint8_t>{128, 0, 0, 128}));
}

// Pixels of every kind the premultiplication tells apart (opaque, clear, zero, partly covered),
// in runs long and short enough for every stretch of the page loop.
std::vector<std::uint8_t> mixed_pixels(std::size_t count, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(count * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // A linear generator on wrapping unsigned arithmetic: the same seed gives the same pixels in
    // each run. The top byte is used because the low bits of such a generator repeat after short
    // periods.
    seed = seed * 1664525u + 1013904223u;
    pixels[i] = static_cast<std::uint8_t>(seed >> 24);
  }
  for (std::size_t p = 0; p < count; ++p) {
    // The kind changes at multiples of 3 and of 17, so runs last at most 3 pixels and shift
    // against any grouping by four. From p = 0 come three opaque, three all zero, three with
    // colour but alpha 0, and three left random.
    const std::size_t kind = (p / 3 + p / 17) % 4;
    if (kind == 0) pixels[p * 4 + 3] = 255;
    if (kind == 1) std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(p * 4), 4, std::uint8_t{0});
    if (kind == 2) pixels[p * 4 + 3] = 0;
  }
  return pixels;
}

TEST(AtlasPremultiplyTest, every_pixel_of_a_long_span_follows_the_formula) {
  // The counts include multiples of four and others that leave one or three pixels over, such as
  // 1023 = 4 × 255 + 3.
  for (const std::size_t count : {1u, 3u, 4u, 5u, 64u, 1023u}) {
    const std::vector<std::uint8_t> before = mixed_pixels(count, static_cast<std::uint32_t>(count));
    std::vector<std::uint8_t> pixels = before;
    premultiply_alpha(pixels);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const unsigned a = before[i / 4 * 4 + 3];
      // Alpha bytes stay as they were. So does colour at alpha 255, where the formula gives the
      // same value back: (c × 255 + 127) / 255 = c.
      const unsigned expected = i % 4 == 3 || a == 255 ? before[i] : (before[i] * a + 127) / 255;
      ASSERT_EQ(pixels[i], expected) << "count " << count << ", byte " << i;
    }
  }
}

TEST(AtlasMipTest, every_texel_of_a_large_level_is_its_four_sources_averaged) {
  // Every side is even, so 2x + 1 and 2y + 1 stay inside the level. Sides 6, 10 and 34 lead to odd
  // next sides of 3, 5 and 17.
  for (const std::uint32_t side : {2u, 4u, 6u, 8u, 10u, 16u, 34u, 256u}) {
    const std::vector<std::uint8_t> level = mixed_pixels(std::size_t{side} * side, side);
    const std::uint32_t next_side = side / 2;
    std::vector<std::uint8_t> next(std::size_t{next_side} * next_side * 4, 0xEE);
    next_mip_level(level, side, next);
    const auto at = [&](std::uint32_t x, std::uint32_t y, std::uint32_t c) {
      return unsigned{level[(std::size_t{y} * side + x) * 4 + c]};
    };
    for (std::uint32_t y = 0; y < next_side; ++y) {
      for (std::uint32_t x = 0; x < next_side; ++x) {
        for (std::uint32_t c = 0; c < 4; ++c) {
          const unsigned sum =
              at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2;
          ASSERT_EQ(next[(std::size_t{y} * next_side + x) * 4 + c], sum / 4)
              << "side " << side << " at " << x << "," << y << " channel " << c;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Item sprite texts
// ---------------------------------------------------------------------------------------------

TEST(ItemFrameSpriteTest, picks_the_pattern_of_the_position_with_non_negative_remainders) {
  assets::DatFile dat;
  assets::ThingType plain;
  test::set_sprite_ids(plain, {42});
  assets::ThingType patterned;  // 2x1 cells, pattern 2 x 3 x 1, two frames
  patterned.width = 2;
  patterned.pattern_x = 2;
  patterned.pattern_y = 3;
  patterned.frames = 2;
  std::vector<std::uint16_t> ids;
  // 2 cells × 2 × 3 patterns × 2 frames need 24 ids, 1000 to 1023.
  for (std::uint16_t i = 0; i < 24; ++i) ids.push_back(static_cast<std::uint16_t>(1000 + i));
  test::set_sprite_ids(patterned, ids);
  assets::ThingType short_list = patterned;
  // Same shape as patterned but with ids 1000 to 1002 alone, so some positions compute an index
  // past the end.
  test::set_sprite_ids(short_list, short_list.sprite_ids().first(3));
  // Item ids start at 100, so these are 100, 101 and 102; 99 and 103 fall just outside.
  dat.items = {plain, patterned, short_list};

  struct Case {
    std::uint16_t id;
    core::Position position;
    const char* text;
  };
  // The index is (py × 2 + px) × 2 cells, where px is x mod 2 and py is y mod 3; the second frame
  // is not used. An item or index out of range gives a question mark and no error.
  const Case cases[] = {
      {100, {5, 5, 7}, "100(sprite 42)"},
      {101, {0, 0, 7}, "101(sprite 1000)"},
      {101, {1, 0, 7}, "101(sprite 1002)"},    // px 1: index 1 × 2 cells
      {101, {1, 2, 7}, "101(sprite 1010)"},    // (2 × 2 + 1) × 2
      {101, {-1, -1, 7}, "101(sprite 1010)"},  // −1 mod 2 = 1, −1 mod 3 = 2
      {102, {0, 1, 7}, "102(?)"},              // index 4 is past the three sprites
      {99, {0, 0, 7}, "99(?)"},
      {103, {0, 0, 7}, "103(?)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_frame_sprite(dat, c.id, c.position), c.text) << c.id;
  }
  const std::uint16_t tile[] = {100, 99};
  EXPECT_EQ(item_frame_sprites(dat, tile, {0, 0, 7}), (std::vector<std::string>{"100(sprite 42)", "99(?)"}));
}

}  // namespace
}  // namespace kavra::render
