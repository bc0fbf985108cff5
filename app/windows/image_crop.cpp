/*
 * Scans the alpha bytes for the outermost visible pixels, then copies that rectangle row by row
 * into a new image.
 */
#include "app/windows/image_crop.hpp"

#include <algorithm>

namespace kavra::app {

RgbaImage crop_to_opaque(const RgbaImage& image) {
  std::uint32_t min_x = image.width, min_y = image.height, max_x = 0, max_y = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] == 0) continue;
      any = true;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  // With no visible pixel the bounds are still crossed, and the unsigned sizes below would be
  // wrong.
  if (!any) return image;
  RgbaImage out;
  // Both bounds are inclusive, hence the added one: columns 2 to 5 give 5 - 2 + 1 = 4.
  out.width = max_x - min_x + 1;
  out.height = max_y - min_y + 1;
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
  for (std::uint32_t y = min_y; y <= max_y; ++y) {
    const auto row =
        image.pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * image.width + min_x) * 4);
    out.pixels.insert(out.pixels.end(), row, row + static_cast<std::ptrdiff_t>(out.width) * 4);
  }
  return out;
}

}  // namespace kavra::app
