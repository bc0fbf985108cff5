#pragma once
// How the offscreen world view is scaled into the game panel. Plain enum, free to include.

#include <cstdint>

namespace kavra::render {

// The numbers are the values the blit shader reads.
enum class BlitFilter : std::uint8_t {
  Sharp = 0,    // crisp texels, with edges blended across one destination pixel
  Linear = 1,   // plain bilinear
  Nearest = 2,  // the nearest texel
};

}  // namespace kavra::render
