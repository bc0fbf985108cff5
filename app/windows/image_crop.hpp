#pragma once
// Trimming a picture to the part that shows: creature portraits are drawn without their empty
// margins.

#include <cstdint>
#include <vector>

namespace kavra::app {

struct RgbaImage {
  std::vector<std::uint8_t> pixels;  // width × height × 4 bytes, red, green, blue, alpha, row by row
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// The smallest rectangle holding every pixel whose alpha is not zero; a picture with none comes
// back whole. The buffer must hold exactly width × height × 4 bytes (both at least 1).
RgbaImage crop_to_opaque(const RgbaImage& image);

}  // namespace kavra::app
