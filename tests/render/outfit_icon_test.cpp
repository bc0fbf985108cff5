// Outfit colours and the CPU recolouring of outfit pictures.
#include "render/outfit_icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kavra::render {
namespace {

// Hue is in turns from 0 to 1, not in degrees. The value gets a wider tolerance than hue and
// saturation.
void expect_hsv(const Hsv& got, float h, float s, float v) {
  EXPECT_NEAR(got[0], h, 1e-4f);
  EXPECT_NEAR(got[1], s, 1e-4f);
  EXPECT_NEAR(got[2], v, 1e-3f);
}

using Pixel = std::array<std::uint8_t, 4>;

// Lays the pixels end to end as RGBA bytes, the form in which recolour_outfit_rgba takes both base
// and mask.
std::vector<std::uint8_t> picture(std::initializer_list<Pixel> pixels) {
  std::vector<std::uint8_t> bytes;
  for (const Pixel& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// The index counts pixels, not bytes, and the four bytes from 4 * i on must exist.
Pixel pixel_at(const std::vector<std::uint8_t>& bytes, std::size_t i) {
  return {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
}

// Palette indices of pure colours (row 4, value 1).
constexpr std::uint8_t k_red = 94;     // FF0000
constexpr std::uint8_t k_yellow = 79;  // FFFF00
constexpr std::uint8_t k_cyan = 85;    // 00FFFF
constexpr std::uint8_t k_blue = 88;    // 0000FF
constexpr std::uint8_t k_green = 82;   // 00FF00

TEST(OutfitColours, word_zero_is_white_for_every_part) {
  // A zero word means index 0 for all four parts. White has saturation 0 and value 1, and its hue
  // is reported as 0.
  const OutfitHsv hsv = outfit_colours_hsv(0);
  for (const Hsv& part : {hsv.head, hsv.body, hsv.legs, hsv.feet}) expect_hsv(part, 0.0f, 0.0f, 1.0f);
}

TEST(OutfitColours, indices_above_132_read_as_132) {
  const OutfitHsv hsv = outfit_colours_hsv(outfit_colour_word(200, 200, 200, 200));
  // Entry 132 is 7F0000: pure red hue, full saturation and a value of 127 / 255. An index of 200
  // must neither wrap round nor read past the table.
  for (const Hsv& part : {hsv.head, hsv.body, hsv.legs, hsv.feet}) expect_hsv(part, 0.0f, 1.0f, 0x7F / 255.0f);
  EXPECT_EQ(outfit_palette_hsv(200), outfit_palette_hsv(132));
}

TEST(OutfitColours, bytes_go_to_head_body_legs_feet_from_the_lowest) {
  // Four different hues make a swapped pair of bytes visible: red is 0, yellow 60 / 360 = 1/6,
  // cyan 180 / 360 = 0.5 and blue 240 / 360 = 2/3.
  const OutfitHsv hsv = outfit_colours_hsv(outfit_colour_word(k_red, k_yellow, k_cyan, k_blue));
  expect_hsv(hsv.head, 0.0f, 1.0f, 1.0f);
  expect_hsv(hsv.body, 1.0f / 6.0f, 1.0f, 1.0f);
  expect_hsv(hsv.legs, 0.5f, 1.0f, 1.0f);
  expect_hsv(hsv.feet, 2.0f / 3.0f, 1.0f, 1.0f);
}

TEST(OutfitColours, palette_is_listed_exactly) {
  // Entries 21 and 40 hold the same colour. The table must keep such repeats, since removing one
  // would shift the indices after it.
  EXPECT_EQ(k_outfit_palette[21], 0xBFAF8Fu);
  EXPECT_EQ(k_outfit_palette[40], 0xBFAF8Fu);
  EXPECT_EQ(k_outfit_palette[132], 0x7F0000u);
  EXPECT_EQ(k_outfit_palette[114], 0x242424u);
}

TEST(OutfitMaskPart, hues_pick_parts_with_ties_to_head_feet_body_legs) {
  struct Case {
    float hue;
    OutfitPart part;
  };
  // Hues are in degrees here, and the part with the nearest pure hue wins round the circle. 30 is
  // as far from 0 as from 60 and goes to Head, 180 lies between Legs and Feet and goes to Feet,
  // and 300 lies between Feet and Body and goes to Feet. 350 is 10 away from 360, hence Body, and
  // -360 wraps to 0.
  const Case cases[] = {
      {0.0f, OutfitPart::Body},    {60.0f, OutfitPart::Head},  {120.0f, OutfitPart::Legs}, {240.0f, OutfitPart::Feet},
      {30.0f, OutfitPart::Head},   {180.0f, OutfitPart::Feet}, {90.0f, OutfitPart::Head},  {350.0f, OutfitPart::Body},
      {-360.0f, OutfitPart::Body}, {300.0f, OutfitPart::Feet}, {150.0f, OutfitPart::Legs},
  };
  for (const Case& c : cases) EXPECT_EQ(outfit_mask_part(c.hue), c.part) << "hue " << c.hue;
}

TEST(OutfitHue, achromatic_colours_have_no_hue) {
  EXPECT_EQ(outfit_hue_turns(0.5f, 0.5f, 0.5f), -1.0f);
  // A spread of 0.002 between the channels still counts as grey, so -1 comes back instead of the
  // green hue that the largest channel would suggest.
  EXPECT_EQ(outfit_hue_turns(0.5f, 0.502f, 0.5f), -1.0f);
  // Magenta lies at 300 degrees, which is 5/6 of a turn.
  EXPECT_NEAR(outfit_hue_turns(1.0f, 0.0f, 1.0f), 5.0f / 6.0f, 1e-6f);
}

TEST(OutfitRecolour, pure_mask_colours_take_body_head_legs_feet) {
  // White, opaque base: the recoloured pixel is the part's palette colour itself.
  const std::vector<std::uint8_t> base(4 * 4, 255);
  // The mask's colour only selects a part; the colour that appears comes from the word. Red
  // selects the body, and the body's entry in the word below is yellow.
  const auto mask = picture({{255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}});
  // head red, body yellow, legs cyan, feet green
  const auto out = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask),
                                        outfit_colour_word(k_red, k_yellow, k_cyan, k_green));
  EXPECT_EQ(pixel_at(out, 0), (Pixel{255, 255, 0, 255}));  // red marks the body
  EXPECT_EQ(pixel_at(out, 1), (Pixel{255, 0, 0, 255}));    // yellow the head
  EXPECT_EQ(pixel_at(out, 2), (Pixel{0, 255, 255, 255}));  // green the legs
  EXPECT_EQ(pixel_at(out, 3), (Pixel{0, 255, 0, 255}));    // blue the feet
}

TEST(OutfitRecolour, grey_and_black_mask_pixels_take_the_body_colour) {
  const std::vector<std::uint8_t> base(4 * 2, 255);
  // Neither pixel has a hue to choose a part by, so both fall to the body, which is blue in the
  // word below.
  const auto mask = picture({{128, 128, 128, 255}, {0, 0, 0, 40}});
  const auto out = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask),
                                        outfit_colour_word(k_red, k_blue, k_cyan, k_green));
  EXPECT_EQ(pixel_at(out, 0), (Pixel{0, 0, 255, 255}));
  // Mixed by the mask's alpha (40 / 255) from white towards blue; alpha is the larger of both.
  const Pixel mixed = pixel_at(out, 1);
  // 255 + (0 - 255) × 40 / 255 = 215. Blue is 255 at both ends of the mix and stays there.
  EXPECT_EQ(mixed[0], 215);
  EXPECT_EQ(mixed[2], 255);
  EXPECT_EQ(mixed[3], 255);
}

TEST(OutfitRecolour, mask_alpha_below_one_hundredth_leaves_the_pixel) {
  const auto base = picture({{10, 20, 255, 100}, {10, 20, 255, 100}});
  const auto mask = picture({{255, 0, 0, 2}, {255, 0, 0, 3}});  // 2/255 < 0.01 <= 3/255
  // Body white: the second pixel moves 3/255 of the way from (10, 20, 255) to (255, 255, 255).
  const auto out = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), outfit_colour_word(0, 0, 0, 0));
  EXPECT_EQ(pixel_at(out, 0), (Pixel{10, 20, 255, 100}));
  // Red moves by 245 × 3 / 255 = 2.9 to 13 and green by 235 × 3 / 255 = 2.8 to 23. Alpha stays
  // 100, the larger of 100 and 3.
  EXPECT_EQ(pixel_at(out, 1), (Pixel{13, 23, 255, 100}));
}

TEST(OutfitRecolour, base_brightness_carries_the_shading) {
  // The brightness is the largest channel, 128. Blue scaled by 128 / 255 gives (0, 0, 128), and
  // nothing of the base's orange hue is left.
  const auto base = picture({{128, 64, 0, 255}});
  const auto mask = picture({{255, 0, 0, 255}});
  const auto out = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), outfit_colour_word(0, k_blue, 0, 0));
  EXPECT_EQ(pixel_at(out, 0), (Pixel{0, 0, 128, 255}));
}

TEST(OutfitRecolour, without_a_mask_the_base_comes_back) {
  const auto base = picture({{1, 2, 3, 4}, {5, 6, 7, 8}});
  // The word names non-white colours, yet without a mask it has no effect and even the alpha bytes
  // return unchanged.
  EXPECT_EQ(recolour_outfit_rgba(base, std::nullopt, 0x01020304), base);
}

TEST(OutfitRecolour, a_trailing_partial_pixel_is_copied) {
  auto base = picture({{255, 255, 255, 255}});
  base.push_back(77);
  auto mask = picture({{255, 0, 0, 255}});
  // The mask grows by a byte too, because one shorter than the base would abort. Its last byte
  // differs from the base's 77, so the final check tells which of the two was copied.
  mask.push_back(0);
  const auto out = recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), outfit_colour_word(0, k_blue, 0, 0));
  ASSERT_EQ(out.size(), base.size());
  EXPECT_EQ(out[4], 77);
}

TEST(OutfitRecolourDeathTest, a_mask_shorter_than_the_base_is_a_broken_invariant) {
  const auto base = picture({{1, 2, 3, 4}, {5, 6, 7, 8}});
  const auto mask = picture({{255, 0, 0, 255}});
  // The base has 8 bytes and the mask 4. The length is checked up front, so a short mask ends the
  // process instead of being read past its end.
  EXPECT_DEATH(recolour_outfit_rgba(base, std::span<const std::uint8_t>(mask), 0), "mask holds 4 bytes");
}

}  // namespace
}  // namespace kavra::render
