/*
 * Builds RGBA icon pixels on the CPU from sprite sheets. A thing's icon starts as a transparent
 * buffer onto which each layer's sprite picture is blended in turn. Layers without a picture are
 * skipped, and an icon that received no visible pixel is reported as none.
 */
#include "app/frame/thing_icons.hpp"

#include <algorithm>

namespace kavra::app {

void blend_over(std::uint8_t* dst, const std::uint8_t* src) {
  const std::uint32_t sa = src[3];
  if (sa == 0) return;
  if (sa == 255 || dst[3] == 0) {
    std::copy_n(src, 4, dst);
    return;
  }
  // The weights are alphas scaled by 255. Source alpha 128 over an opaque pixel gives w = 32640
  // and v = 32385, so colour 200 over 100 becomes 9766500 / 65025 = 150, with alpha 255.
  const std::uint32_t w = sa * 255;
  const std::uint32_t v = (255 - sa) * dst[3];
  for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>((src[c] * w + dst[c] * v) / (w + v));
  dst[3] = static_cast<std::uint8_t>((w + v) / 255);
}

std::optional<std::vector<std::uint8_t>> sprite_rgba(const assets::SpriteSheet& sheet, std::uint16_t sprite_id,
                                                     std::uint32_t edge) {
  if (const auto hi_res = sheet.hi_res_image(sprite_id); hi_res && sheet.hi_res_size(sprite_id) == edge) {
    return std::vector<std::uint8_t>(hi_res->begin(), hi_res->end());
  }
  if (edge != 32) return std::nullopt;
  auto pixels = sheet.decode_sprite(sprite_id);
  if (!pixels) return std::nullopt;
  return std::vector<std::uint8_t>(pixels->begin(), pixels->end());
}

std::optional<std::vector<std::uint8_t>> thing_icon_rgba(const assets::SpriteSheet& sheet,
                                                         const assets::ThingType& type, std::uint8_t frame,
                                                         std::uint32_t edge) {
  std::vector<std::uint8_t> out(std::size_t{edge} * edge * 4, 0);
  bool written = false;
  for (std::size_t layer = 0; layer < type.layers; ++layer) {
    // Layers run fastest, then patterns, then frames, in blocks of width × height. With 2 layers
    // and every other dimension 1, frame 3 layer 1 is entry 7.
    const std::size_t index =
        (std::size_t{frame} * type.pattern_x * type.pattern_y * type.pattern_z * type.layers + layer) * type.width *
        type.height;
    if (index >= type.sprite_ids().size() || type.sprite_ids()[index] == 0) continue;
    const auto pixels = sprite_rgba(sheet, type.sprite_ids()[index], edge);
    if (!pixels) continue;
    // Taking the smaller size keeps a picture of another length from running past either buffer.
    const std::size_t count = std::min(pixels->size(), out.size()) / 4;
    for (std::size_t p = 0; p < count; ++p) {
      const std::uint8_t* src = pixels->data() + p * 4;
      std::uint8_t* dst = out.data() + p * 4;
      if (src[3] == 0) continue;
      written = true;
      blend_over(dst, src);
    }
  }
  if (!written) return std::nullopt;
  return out;
}

}  // namespace kavra::app
