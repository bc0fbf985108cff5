// Trimming a portrait to its opaque pixels.
#include "app/windows/image_crop.hpp"

#include <gtest/gtest.h>

namespace kavra::app {
namespace {

// Zero bytes make every pixel transparent, so only painted pixels can count.
RgbaImage blank(std::uint32_t w, std::uint32_t h) { return {std::vector<std::uint8_t>(w * h * 4, 0), w, h}; }

// Pixels lie row by row in four bytes, red first and alpha last; green and blue keep their 0.
void paint(RgbaImage& image, std::uint32_t x, std::uint32_t y, std::uint8_t red, std::uint8_t alpha) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  image.pixels[at] = red;
  image.pixels[at + 3] = alpha;
}

TEST(CropToOpaque, FullyTransparentComesBackWhole) {
  // With no opaque pixel there is no rectangle to cut, so the input is returned instead of an
  // empty image.
  const RgbaImage image = blank(32, 32);
  EXPECT_EQ(crop_to_opaque(image), image);
}

TEST(CropToOpaque, OnePixelGivesOneByOne) {
  RgbaImage image = blank(32, 32);
  paint(image, 5, 7, 200, 255);
  const RgbaImage cropped = crop_to_opaque(image);
  EXPECT_EQ(cropped.width, 1u);
  EXPECT_EQ(cropped.height, 1u);
  EXPECT_EQ(cropped.pixels, (std::vector<std::uint8_t>{200, 0, 0, 255}));
}

TEST(CropToOpaque, KeepsTheRectangleBetweenTheOuterPixelsRowByRow) {
  // Columns 2 to 4 and rows 1 to 3 give 3 × 3. An alpha of 1 is enough to count. Were the pixel at
  // (6, 5) counted, the result would be 5 × 5.
  RgbaImage image = blank(8, 6);
  paint(image, 2, 1, 10, 1);
  paint(image, 4, 3, 20, 255);
  paint(image, 6, 6 - 1, 0, 0);  // colour without alpha does not count
  const RgbaImage cropped = crop_to_opaque(image);
  ASSERT_EQ(cropped.width, 3u);
  ASSERT_EQ(cropped.height, 3u);
  EXPECT_EQ(cropped.pixels[0], 10);                // (2, 1) top-left
  EXPECT_EQ(cropped.pixels[(2 * 3 + 2) * 4], 20);  // (4, 3) bottom-right
  EXPECT_EQ(cropped.pixels[(2 * 3 + 2) * 4 + 3], 255);
}

}  // namespace
}  // namespace kavra::app
