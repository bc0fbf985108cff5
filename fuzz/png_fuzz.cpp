// Feeds hostile PNG bytes to the pack's sheet decoder and cuts what decodes into sprites. The first
// byte chooses the cut: bit 0 the scale (1 or 2), bit 1 two columns, bit 2 two rows, bit 3 soft
// alpha for the display-scale shrink; the rest is the file.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "assets/custom_image.hpp"

using namespace kavra::assets;

namespace {

// Larger pictures only take longer to decode; the limit itself is checked by the decoder's tests.
constexpr std::uint64_t kMaxPixels = 1u << 20;

// Width and height from the header chunk, when the bytes are long enough to hold it.
bool declares_small_image(std::span<const std::uint8_t> png) {
  if (png.size() < 24) return true;
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 |
           std::uint32_t{png[at + 3]};
  };
  return std::uint64_t{be32(16)} * be32(20) <= kMaxPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> png(data + 1, size - 1);
  if (!declares_small_image(png)) return 0;
  auto image = decode_png(png);
  if (!image) return 0;
  if (image->rgba.size() != std::size_t{image->width} * image->height * 4) std::abort();

  const std::uint8_t scale = (choice & 1) ? 2 : 1;
  const std::uint32_t count = (choice & 2) ? 2 : 1;
  const std::uint32_t rows = (choice & 4) ? 2 : 1;
  const std::uint32_t tile = 32u * scale;
  // cut_frames treats a cell outside the image as the caller's mistake; the pack checks first.
  if (image->width < count * tile || image->height < rows * tile) return 0;
  std::vector<PackSprite> sprites;
  cut_frames(sprites, *image, 0, 0, count, rows, scale);
  if (sprites.size() != std::size_t{count} * rows) std::abort();
  for (const PackSprite& sprite : sprites) {
    if (sprite.hi_res.has_value() != (scale == 2)) std::abort();
    (void)cut_sprite_tile(sprite, (choice & 8) != 0, 2, 128);
  }
  return 0;
}
