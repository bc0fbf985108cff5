/*
 * Decodes the pictures built into the program and checks format, size and content against fixed
 * expectations. Single pictures and icon families go through decode_jpeg or decode_png first; the
 * tests on repeats, shields and names compare encoded bytes or data pointers instead and decode
 * nothing. Both seam tests share mean_step and set its value at the picture's edge against its
 * value in the middle. The family tests run once for each row of the case table, so a new family
 * needs a row there and a larger total in the last test.
 */
#include "render/builtin_images.hpp"
#include "tests/render/builtin_test_codec.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace kavra::render {
namespace {

using test::decode_jpeg;
using test::decode_png;

TEST(BuiltinImages, title_art_is_a_baseline_jpeg_of_three_components_2752_by_1536) {
  auto art = decode_jpeg(title_art_jpeg());
  ASSERT_TRUE(art) << art.error();
  // The marker comes from decode_jpeg's own walk over the segments, while the progressive flag
  // below comes from libjpeg, so the two checks reach the coding process by separate routes.
  EXPECT_EQ(art->frame_marker, 0xC0) << "SOF0 marks a baseline file";
  EXPECT_FALSE(art->progressive);
  EXPECT_EQ(art->components, 3);
  EXPECT_EQ(art->width, 2752u);
  EXPECT_EQ(art->height, 1536u);
}

TEST(BuiltinImages, title_art_is_a_picture_not_a_flat_fill) {
  auto art = decode_jpeg(title_art_jpeg());
  ASSERT_TRUE(art) << art.error();
  std::set<std::uint32_t> colours;
  // Steps 97 pixels at a time, which takes 43579 samples from the 2752 × 1536 pixels. 97 does not
  // divide the width, so the sampled columns shift from row to row. A flat fill would leave one
  // colour in the set.
  for (std::size_t i = 0; i < art->rgb.size(); i += 3 * 97)
    colours.insert(std::uint32_t(art->rgb[i]) << 16 | std::uint32_t(art->rgb[i + 1]) << 8 | art->rgb[i + 2]);
  EXPECT_GT(colours.size(), 2000u);
}

TEST(BuiltinImages, window_icon_is_a_256_square_rgba_png_with_a_transparent_surround) {
  auto icon = decode_png(window_icon_png());
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
  EXPECT_EQ(icon->bit_depth, 8);
  EXPECT_EQ(icon->colour_type, PNG_COLOR_TYPE_RGBA);
  EXPECT_EQ(icon->rgba[3], 0) << "top-left corner lies outside the emblem";
  // The index is (row × width + column) × 4, plus 3 for alpha: pixel 32896, byte 131587.
  EXPECT_EQ(icon->rgba[(128 * 256 + 128) * 4 + 3], 255) << "the centre is inside it";
}

// The background shader wraps both pictures, so the last column must run on into the first as
// smoothly as any two neighbouring columns do (and likewise for rows).
double mean_step(const std::vector<std::uint8_t>& rgba, std::uint32_t w, std::uint32_t h, bool across_edge,
                 bool columns) {
  // Adds up the absolute red, green and blue differences between lines a and b, pixel by pixel
  // along their length. Alpha is left out.
  double sum = 0;
  std::uint32_t n = columns ? h : w;
  for (std::uint32_t i = 0; i < n; ++i) {
    // For a width of 256 this compares column 128 with 129 inside the picture, and column 255 with
    // 0 across the edge.
    std::uint32_t a = across_edge ? (columns ? w : h) - 1 : (columns ? w : h) / 2;
    std::uint32_t b = across_edge ? 0 : a + 1;
    std::size_t pa = columns ? (std::size_t(i) * w + a) : (std::size_t(a) * w + i);
    std::size_t pb = columns ? (std::size_t(i) * w + b) : (std::size_t(b) * w + i);
    for (int k = 0; k < 3; ++k)
      sum += std::abs(int(rgba[pa * 4 + std::size_t(k)]) - int(rgba[pb * 4 + std::size_t(k)]));
  }
  // Divided by the pixels of a line but not by the three channels, so the result runs from 0 to
  // 765.
  return sum / n;
}

TEST(BuiltinImages, background_tile_is_an_opaque_256_square_that_tiles_without_a_seam) {
  auto tile = decode_png(background_tile_png());
  ASSERT_TRUE(tile) << tile.error();
  EXPECT_EQ(tile->width, 256u);
  EXPECT_EQ(tile->height, 256u);
  EXPECT_EQ(tile->colour_type, PNG_COLOR_TYPE_RGBA);
  // Alpha is every fourth byte from index 3. ASSERT stops at the first pixel that is not opaque,
  // so a wrong tile reports one pixel and not 65536.
  for (std::size_t i = 3; i < tile->rgba.size(); i += 4) ASSERT_EQ(tile->rgba[i], 255) << "pixel " << i / 4;
  for (bool columns : {true, false}) {
    double inside = mean_step(tile->rgba, 256, 256, false, columns);
    double edge = mean_step(tile->rgba, 256, 256, true, columns);
    // The limit scales with the picture's own roughness: an inside step of 3 allows an edge step
    // below 8. The added 2 keeps the limit above zero where the middle columns or rows are equal.
    EXPECT_LT(edge, inside * 2 + 2) << (columns ? "left/right" : "top/bottom") << " edges";
  }
}

TEST(BuiltinImages, scratch_sheet_is_a_2048_square_grey_png_that_tiles_without_a_seam) {
  auto sheet = decode_png(scratch_sheet_png());
  ASSERT_TRUE(sheet) << sheet.error();
  EXPECT_EQ(sheet->width, 2048u);
  EXPECT_EQ(sheet->height, 2048u);
  EXPECT_EQ(sheet->bit_depth, 8);
  EXPECT_EQ(sheet->colour_type, PNG_COLOR_TYPE_GRAY);
  for (bool columns : {true, false}) {
    // decode_png expands grey to RGBA, so mean_step works here too; each grey difference counts
    // three times, equally in both values.
    double inside = mean_step(sheet->rgba, 2048, 2048, false, columns);
    double edge = mean_step(sheet->rgba, 2048, 2048, true, columns);
    EXPECT_LT(edge, inside * 2 + 2) << (columns ? "left/right" : "top/bottom") << " edges";
  }
}

struct FamilyCase {
  IconFamily family;
  const char* name;
  // Expected number of pictures; size below is both width and height in pixels.
  std::size_t count;
  std::uint32_t size;
};

class BuiltinIconFamily : public testing::TestWithParam<FamilyCase> {};

TEST_P(BuiltinIconFamily, holds_its_count_of_rgba_pngs_at_its_size) {
  const FamilyCase& c = GetParam();
  auto icons = icon_family(c.family);
  ASSERT_EQ(icons.size(), c.count);
  for (const BuiltinImage& icon : icons) {
    auto png = decode_png(icon.bytes);
    ASSERT_TRUE(png) << icon.name << ": " << png.error();
    EXPECT_EQ(png->width, c.size) << icon.name;
    EXPECT_EQ(png->height, c.size) << icon.name;
    EXPECT_EQ(png->bit_depth, 8) << icon.name;
    EXPECT_EQ(png->colour_type, PNG_COLOR_TYPE_RGBA) << icon.name;
    std::size_t visible = 0;
    for (std::size_t i = 3; i < png->rgba.size(); i += 4) visible += png->rgba[i] > 0;
    // Asks for more than an eighth of the pixels to have some alpha. For an 11 × 11 icon that is
    // 121 / 8 = 15, so at least 16 pixels.
    EXPECT_GT(visible, png->rgba.size() / 4 / 8) << icon.name << " draws something";
  }
}

TEST_P(BuiltinIconFamily, every_picture_is_its_own_except_the_repeated_shields) {
  auto icons = icon_family(GetParam().family);
  std::set<std::vector<std::uint8_t>> seen;
  std::size_t repeats = 0;
  // insert reports false when an equal file is already in the set, and the negation counts that as
  // one repeat. Whole encoded files are compared, not decoded pixels.
  for (const BuiltinImage& icon : icons) repeats += !seen.insert({icon.bytes.begin(), icon.bytes.end()}).second;
  // The two repeats among the creature markers are shield entries 8 and 9, which a later test pins
  // to 6 and 7.
  EXPECT_EQ(repeats, GetParam().family == IconFamily::CreatureMarker ? 2u : 0u);
}

// The name field becomes the end of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Families, BuiltinIconFamily,
                         testing::Values(FamilyCase{IconFamily::SlotPlaceholder, "slot_placeholders", 10, 34},
                                         FamilyCase{IconFamily::Condition, "conditions", 8, 18},
                                         FamilyCase{IconFamily::MinimapFlag, "minimap_flags", 10, 11},
                                         FamilyCase{IconFamily::CombatControl, "combat_controls", 12, 32},
                                         FamilyCase{IconFamily::Vip, "vip_icons", 10, 64},
                                         FamilyCase{IconFamily::CreatureMarker, "creature_markers", 15, 11}),
                         [](const testing::TestParamInfo<FamilyCase>& info) { return info.param.name; });

TEST(BuiltinImages, creature_markers_split_into_four_skulls_and_eleven_shields) {
  auto markers = icon_family(IconFamily::CreatureMarker);
  ASSERT_EQ(skull_icons().size(), 4u);
  ASSERT_EQ(shield_icons().size(), 11u);
  EXPECT_EQ(skull_icons().data(), markers.data());
  // Comparing pointers shows that both lists are views into the family's own array: skulls at 0 to
  // 3, shields from 4 to 14. Reordering the family would break both views.
  EXPECT_EQ(shield_icons().data(), markers.data() + 4);
}

TEST(BuiltinImages, shield_entries_8_and_9_are_the_images_of_6_and_7) {
  auto shields = shield_icons();
  for (auto [copy, original] : {std::pair{8, 6}, std::pair{9, 7}}) {
    auto a = shields[std::size_t(copy)].bytes, b = shields[std::size_t(original)].bytes;
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << copy << " vs " << original;
  }
}

TEST(BuiltinImages, every_image_is_found_by_its_name_and_unknown_names_are_not) {
  for (const BuiltinImage& image : builtin_images()) {
    auto found = find_builtin_image(image.name);
    ASSERT_TRUE(found) << image.name;
    // The lookup must hand back the embedded bytes themselves, since an equal copy would have
    // another address.
    EXPECT_EQ(found->data(), image.bytes.data());
  }
  EXPECT_FALSE(find_builtin_image("no_such_picture.png"));
  // Four single pictures plus the sizes of the six families, 69 in total.
  EXPECT_EQ(builtin_images().size(), 4u + 10 + 8 + 10 + 12 + 10 + 15);
}

}  // namespace
}  // namespace kavra::render
